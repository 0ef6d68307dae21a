#pragma once
// The display settings the drawing and the window share: what follows a display mode change, and
// the game's display mode.

// The display reset that follows every mode change, successful or not: frees every surface, lets
// the back end apply the display mode and, when it did, clears the render target. The graphics
// front end installs its own; the default resets the back end only.
extern void (*g_DisplayResetHook)();

// The game data's display mode (default 3); window_set_caption changes the title only in modes 2
// and 3. Set by the game loading.
extern int g_GameDisplayMode;
