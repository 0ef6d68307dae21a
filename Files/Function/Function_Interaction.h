#pragma once
// The interaction group's own built-ins: splash and legacy shows (stored settings only), message
// and question dialogs, high scores and draw_highscore, the legacy message styling stubs, menus and
// input dialogs. The keyboard, mouse, joystick and gesture tables of the IO area follow them in the
// group.

#include <cstdint>
#include <string>

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Interaction_Builtins;

// Takes the runner's caption as the title of the question, input and asynchronous dialogs; the
// group's registration step.
void Interaction_SetDialogCaption();

// The high-score table in the box: ten rows (y2 - y1) / 10 apart, names from the left edge, scores
// ending at the right edge.
void Interaction_DrawHighscore(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Splash settings kept for games that set them; nothing is shown on this platform.
struct SplashSettings {
    std::string caption;
    bool fullScreen = false, mainWindow = true, border = true, top = false, interrupt = false;
    bool cursor = true, adapt = true, stopKey = true, stopMouse = true;
    double scale = 0;
    int32_t width = 0, height = 0, colour = 0;
};
extern SplashSettings g_SplashSettings;
const std::string& Interaction_DialogCaption();

void Interaction_Reset();
