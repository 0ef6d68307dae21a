#pragma once
// The game's display mode, which the drawing and the window share. A mode change's display reset
// is the front end's (GR_ResetDisplay, Files/Graphics/Function_Display.cpp calls it).

// The game data's display mode (default 3); window_set_caption changes the title only in modes 2
// and 3. Set by the game loading.
extern int g_GameDisplayMode;
