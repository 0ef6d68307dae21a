/*
 * Opens and closes a shown X11 window for tests, where each successful open holds one reference on
 * SDL's video subsystem that closing the same window gives back.
 */
#include "host/gpu/GpuTestWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "host/gpu/GpuWindow.h"

namespace host::gpu {

void* GpuTest_OpenWindow(int width, int height) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    GpuWindow_PrepareAttributes();
    SDL_Window* window = SDL_CreateWindow("gpu test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          GpuWindow_CreateFlags() | SDL_WINDOW_SHOWN);
    // The caller gets null and closing null does nothing, so the reference taken above has to be
    // dropped here.
    if (!window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return window;
}

void GpuTest_CloseWindow(void* window) {
    if (!window) return;
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* GpuTest_VideoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "none";
}

}  // namespace host::gpu
