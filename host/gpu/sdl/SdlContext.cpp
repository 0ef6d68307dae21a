// The GL context of an SDL window, the attributes and flags the window needs for it, and the shown
// window that tests draw through.

#include <SDL2/SDL.h>

#include <cstdlib>

#include "host/gpu/ContextDriver.h"
#include "host/gpu/GpuWindow.h"

namespace host::gpu {

void GpuWindow_PrepareAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

uint32_t GpuWindow_CreateFlags() { return SDL_WINDOW_OPENGL; }

// The display connection opens with the first window and stays open for the rest of the process: a
// program that opens and closes many windows would otherwise reconnect each time, and the GL
// library keeps per-connection state that does not always survive a reconnection.
void* GpuWindow_OpenOnDisplay(int width, int height) {
    static bool s_videoStarted = false;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    if (!s_videoStarted) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        s_videoStarted = true;
    }
    GpuWindow_PrepareAttributes();
    return SDL_CreateWindow("gpu test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            GpuWindow_CreateFlags() | SDL_WINDOW_SHOWN);
}

void GpuWindow_CloseOnDisplay(void* window) {
    if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

bool Create(void* nativeWindow, bool, std::string* failure) {
    SDL_Window* window = static_cast<SDL_Window*>(nativeWindow);
    GpuWindow_PrepareAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        *failure = SDL_GetError();
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        *failure = SDL_GetError();
        SDL_GL_DeleteContext(context);
        return false;
    }
    g_window = window;
    g_context = context;
    return true;
}

void Destroy() {
    if (g_context) {
        SDL_GL_MakeCurrent(g_window, nullptr);
        SDL_GL_DeleteContext(g_context);
    }
    g_context = nullptr;
    g_window = nullptr;
}

void DrawableSize(int* width, int* height) { SDL_GL_GetDrawableSize(g_window, width, height); }
void SetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }
void Swap() { SDL_GL_SwapWindow(g_window); }

}  // namespace

const ContextDriver kWindowContextDriver = {
    .name = "sdl-window",
    .create = Create,
    .destroy = Destroy,
    .drawableSize = DrawableSize,
    .setSwapInterval = SetSwapInterval,
    .swap = Swap,
};

}  // namespace host::gpu
