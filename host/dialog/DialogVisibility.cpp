/*
 * Judges visibility from the running video driver, or from SDL_VIDEODRIVER before video starts,
 * and then from the display variables.
 */
#include "host/dialog/DialogVisibility.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

bool HostDialog_PlayerCanSee() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}
