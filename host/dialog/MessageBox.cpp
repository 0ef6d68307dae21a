#include "host/dialog/MessageBox.h"

#include "host/dialog/Dialogs.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

// A box is shown only where a player can see it: never while the runner draws off-screen (SDL's
// offscreen or dummy video driver), and never without a display to open it on.
bool HostDialog_PlayerCanSee() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

int HostDialog_MessageBox(const char* caption, const char* text) {
    // Without a visible display the answer is the one a user who does not answer gives.
    if (HostDialog_PlayerCanSee()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "", nullptr);
    }
    return 1;
}
