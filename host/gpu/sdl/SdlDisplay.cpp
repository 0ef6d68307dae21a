// The display and window queries of the back end's display code, answered by SDL for the window the
// device draws into (display 0 without one).

#include <SDL2/SDL.h>

#include "host/gpu/GLInternal.h"

namespace host::gpu {

namespace {

// Asked of the device on each call, so the answers follow whichever window it has at the time.
SDL_Window* SdlWindow() { return static_cast<SDL_Window*>(Device().window); }

// SDL reports an error as a negative index, which falls back to display 0.
int DisplayIndex() {
    int index = SdlWindow() ? SDL_GetWindowDisplayIndex(SdlWindow()) : 0;
    return index < 0 ? 0 : index;
}

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

// The mode is written only on success.
bool GetDisplayMode(DisplayMode* mode) {
    if (!VideoUp()) return false;
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(DisplayIndex(), &m) != 0) return false;
    mode->width = m.w;
    mode->height = m.h;
    // Counts storage, not colour bits: a format with 24 colour bits held in 4 bytes gives 32.
    mode->bitsPerPixel = SDL_BYTESPERPIXEL(m.format) * 8;
    mode->refreshRate = m.refresh_rate;
    return true;
}

bool GetDisplayBounds(int* width, int* height) {
    if (!VideoUp()) return false;
    SDL_Rect r;
    if (SDL_GetDisplayBounds(DisplayIndex(), &r) != 0) return false;
    *width = r.x + r.w;
    *height = r.y + r.h;
    return true;
}

// A value of zero or less matches anything, so 1920, 1080, 0, 0 asks for that size at whatever
// rate and depth.
bool HasDisplayMode(int width, int height, int refreshRate, int bitsPerPixel) {
    if (!VideoUp()) return false;
    int display = DisplayIndex();
    // An error gives a negative count; the loop then does not run and the answer is false.
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        if (width > 0 && m.w != width) continue;
        if (height > 0 && m.h != height) continue;
        if (refreshRate > 0 && m.refresh_rate != refreshRate) continue;
        if (bitsPerPixel > 0 && static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8 != bitsPerPixel) continue;
        return true;
    }
    return false;
}

// Desktop fullscreen covers the screen at its current mode, without a mode switch.
bool SetWindowFullscreen(bool on) {
    if (!SdlWindow()) return false;
    return SDL_SetWindowFullscreen(SdlWindow(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool IsWindowFullscreen() {
    // SDL's desktop flag contains the plain fullscreen bit, so either kind counts.
    return SdlWindow() && (SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SetWindowBordered(bool bordered) {
    if (SdlWindow()) SDL_SetWindowBordered(SdlWindow(), bordered ? SDL_TRUE : SDL_FALSE);
}

void SetWindowClientSize(int width, int height) {
    if (SdlWindow()) SDL_SetWindowSize(SdlWindow(), width, height);
}

void CentreWindow() {
    if (SdlWindow()) {
        // The macro packs the display index into a special coordinate, so the same value serves
        // for x and y and keeps the window on its display.
        int centred = SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayIndex());
        SDL_SetWindowPosition(SdlWindow(), centred, centred);
    }
}

bool GetWindowPosition(int* x, int* y) {
    if (!SdlWindow()) return false;
    SDL_GetWindowPosition(SdlWindow(), x, y);
    return true;
}

void SetWindowPosition(int x, int y) {
    if (SdlWindow()) SDL_SetWindowPosition(SdlWindow(), x, y);
}

// Without the window check, no window and no focus would compare equal as two nulls.
bool WindowHasFocus() { return SdlWindow() && SDL_GetKeyboardFocus() == SdlWindow(); }

// Gives 0, 0 while the video subsystem is down.
void GetGlobalMouse(int* x, int* y) {
    *x = 0;
    *y = 0;
    if (VideoUp()) SDL_GetGlobalMouseState(x, y);
}

void WarpGlobalMouse(int x, int y) {
    if (VideoUp()) SDL_WarpMouseGlobal(x, y);
}

}  // namespace host::gpu
