#pragma once
// The host window: one SDL window created with SDL_WINDOW_OPENGL, and a message pump that turns SDL
// events into the runner's window messages. Nothing here exposes SDL: the native handle is an
// opaque pointer that only host/gpu looks into, to create its GL context on it.
//
// GL attributes: before creating the window this layer asks for an OpenGL 3.3 core context with
// double buffering, 24-bit depth and 8-bit stencil, so that host/gpu can create its context on it.
// When no display exists (neither DISPLAY nor WAYLAND_DISPLAY, and no SDL_VIDEODRIVER chosen), SDL's
// offscreen driver is used.

#include <cstdint>
#include <vector>

#include "host/messages/WindowMessages.h"

struct HostWindowDesc {
    const char* title = "";
    int x = 0, y = 0;  // client position on the desktop
    int width = 0, height = 0;
    bool resizable = false;
    bool borderless = false;
    bool fullscreen = false;
};

struct HostRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Under -headless no window may show: unless the environment names a video driver, the offscreen
// driver stands in for the display. Call before HostWindow_InitVideo.
void HostWindow_ChooseDriver(bool headless);
// True when the environment asks for the offscreen video driver: the device then draws off-screen on
// a context of its own rather than on the window.
bool HostWindow_OffscreenChosen();
// Starts SDL's video subsystem (once). False when no video driver, not even the offscreen one, starts.
bool HostWindow_InitVideo();
// Size of the primary display's desktop; 1024 x 768 when video is unavailable.
void HostWindow_DesktopSize(int* width, int* height);
// Bounds of every display, in order.
std::vector<HostRect> HostWindow_DisplayBounds();
// For tests: makes HostWindow_DisplayBounds report these displays; null restores the real ones.
void HostWindow_OverrideDisplayBounds(const std::vector<HostRect>* rects);
// Horizontal and vertical pixels per inch of the primary display (96 when unknown).
void HostWindow_DisplayDpi(float* x, float* y);

// Creates the window (one at a time); false with the window absent on failure.
bool HostWindow_Create(const HostWindowDesc& desc);
void HostWindow_Destroy();
bool HostWindow_Exists();
void* HostWindow_Native();  // opaque, for host/gpu; null without a window
// The X11 window id when the window runs on X11; 0 without a window or on another video driver.
uint64_t HostWindow_X11Id();

void HostWindow_SetTitle(const char* utf8);
const char* HostWindow_Title();  // "" without a window
void HostWindow_ClientSize(int* width, int* height);
void HostWindow_SetClientSize(int width, int height);
void HostWindow_Position(int* x, int* y);
void HostWindow_SetPosition(int x, int y);
// Full screen over the window's display. Without a window manager, which alone acts on SDL's
// request on X, the window is made borderless and laid over the display, and put back on leaving.
void HostWindow_SetFullscreen(bool on);
// False only on an X server where no window manager runs: nothing there draws a caption or frame
// around a window, or acts on a full-screen request.
bool HostWindow_WindowManagerRuns();
void HostWindow_SetBordered(bool bordered);
void HostWindow_SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);  // 0: none
void HostWindow_Minimise();
void HostWindow_Restore();
void HostWindow_Raise();
bool HostWindow_IsVisible();
bool HostWindow_HasFocus();
void HostWindow_CaptureMouse(bool on);
void HostWindow_WarpMouse(int x, int y);
// Cursor table slots: 0 arrow, 1 none, 2 cross, 3 I-beam, 4 size NE-SW, 5 size N-S, 6 size NW-SE,
// 7 size W-E, 8 up arrow, 9 wait, 10 hand, 11 no, 12 app starting, 13 help, 14 size all.
void HostWindow_SetCursor(int slot);

// Reads the window system's events into the queue (host/messages/WindowMessages.h), then delivers
// every waiting message to the handler. Returns true when a Quit message was reached: the
// pump stops there and leaves later messages queued.
bool HostWindow_Pump(HostMessageHandler handler);
