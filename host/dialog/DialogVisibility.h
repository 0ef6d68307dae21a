#pragma once
// Whether a player can see a dialog: never while the runner draws off-screen (SDL's offscreen or
// dummy video driver), and never without a display to open it on.
bool HostDialog_PlayerCanSee();
