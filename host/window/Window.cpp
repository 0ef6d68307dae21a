/*
 * Owns the program's single SDL window and turns SDL events into host messages. HostWindow_Pump
 * empties the SDL queue, lets the input translator or the window cases post messages, and then
 * delivers what was posted to the handler. The driver choice has to come before video starts, and
 * HostWindow_Create starts video itself when needed. The window, its cursors and its hand-made
 * full-screen state are globals that HostWindow_Destroy clears together. Queries made without a
 * window or without video give defaults.
 */
#include "host/window/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/input/Input.h"
#include "host/input/InputEvents.h"
#include "host/os/Log.h"
#include "host/process/StopSignals.h"

// Last: Xlib defines short names (None, Success) as macros.
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

// Null means that there is no window; the functions that act on the window check this first and
// then do nothing.
SDL_Window* g_window = nullptr;
// Filled on first use by HostWindow_SetCursor and freed with the window.
SDL_Cursor* g_cursors[15] = {};
std::vector<HostRect> g_displayOverride;
// Kept apart from the list, so that an empty override can stand for no displays at all.
bool g_displayOverridden = false;

// Where the window stood before full screen was made by hand (see HostWindow_SetFullscreen).
struct ManualFullscreen {
    bool active = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool bordered = true;
};
ManualFullscreen g_manualFullscreen;

#if defined(SDL_VIDEO_DRIVER_X11)
// True unless no window manager has announced itself on the display's root window.
bool WindowManagerAnnounced(Display* display) {
    // True asks only for an existing atom. None means that nobody on this X server has used the
    // name yet, so the property cannot be set either.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    // A missing property also gives Success, but with type None, so the type and the count have to
    // decide.
    const bool announced = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return announced;
}
#endif

// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

HostMessage Message(HostMessageKind kind) {
    HostMessage m;
    m.kind = kind;
    return m;
}

HostMessage SizeMessage(HostMessageKind kind) {
    HostMessage m = Message(kind);
    // The events for maximising and restoring carry no size, so the window is asked for it.
    HostWindow_ClientSize(&m.x, &m.y);
    return m;
}

// Window and application events; input events go through the input translator.
void Translate(const SDL_Event& event, bool* closeSeen) {
    std::vector<HostMessage> out;
    // The translator sees each event first, and one event may give several messages. An event it
    // takes never reaches the window cases below.
    if (HostInput_Translate(event, out)) {
        for (const HostMessage& m : out) HostWindow_Post(m);
        return;
    }
    if (event.type == SDL_QUIT) {
        // With a window, its close event already asked to close.
        if (!*closeSeen) HostWindow_Post(Message(HostMessageKind::Close));
        *closeSeen = true;
        return;
    }
    // Drops events for another window, and those still queued for a window that has been
    // destroyed.
    if (event.type != SDL_WINDOWEVENT || !g_window || event.window.windowID != SDL_GetWindowID(g_window)) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            HostWindow_Post(Message(HostMessageKind::Close));
            *closeSeen = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // Here the event itself brings the new width and height, so the window need not be
            // asked.
            HostMessage m = Message(HostMessageKind::Resized);
            m.x = event.window.data1;
            m.y = event.window.data2;
            HostWindow_Post(m);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: HostWindow_Post(Message(HostMessageKind::Minimised)); break;
        case SDL_WINDOWEVENT_MAXIMIZED: HostWindow_Post(SizeMessage(HostMessageKind::Maximised)); break;
        case SDL_WINDOWEVENT_RESTORED: HostWindow_Post(SizeMessage(HostMessageKind::Restored)); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: HostWindow_Post(Message(HostMessageKind::FocusGained)); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: HostWindow_Post(Message(HostMessageKind::FocusLost)); break;
        default: break;
    }
}

SDL_SystemCursor SystemCursor(int slot) {
    static const SDL_SystemCursor kSlots[15] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
        SDL_SYSTEM_CURSOR_ARROW,  // no up-arrow cursor in SDL
        SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_HAND,   SDL_SYSTEM_CURSOR_NO,        SDL_SYSTEM_CURSOR_WAITARROW,
        SDL_SYSTEM_CURSOR_ARROW,  // no help cursor in SDL
        SDL_SYSTEM_CURSOR_SIZEALL};
    // The caller has checked the range. The arrow in slot 1 is only a filler, because
    // HostWindow_SetCursor hides the pointer for that slot and returns before it gets here.
    return kSlots[slot];
}

}  // namespace

void HostWindow_ChooseDriver(bool headless) {
    // A driver already named in the environment wins, even an empty name. This must run before
    // video starts, since SDL picks its driver then.
    if (headless && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

bool HostWindow_OffscreenChosen() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "offscreen") == 0;
}

bool HostWindow_InitVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // With no driver named and neither an X11 nor a Wayland display announced, there is no screen
    // to open, so the offscreen driver is asked for at once.
    if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    HostLog_Write("Video start failed (%s), using the offscreen driver\n", SDL_GetError());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void HostWindow_DesktopSize(int* width, int* height) {
    *width = 1024;
    *height = 768;
    SDL_DisplayMode mode;
    // The defaults stay unless video runs and SDL gives a mode with both sides above zero; width
    // and height are replaced together or not at all.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

// A null pointer goes back to SDL's displays, while a pointer to an empty list overrides them with
// none. The list is copied, so the caller need not keep it.
void HostWindow_OverrideDisplayBounds(const std::vector<HostRect>* rects) {
    g_displayOverride = rects ? *rects : std::vector<HostRect>{};
    g_displayOverridden = rects != nullptr;
}

std::vector<HostRect> HostWindow_DisplayBounds() {
    if (g_displayOverridden) return g_displayOverride;
    std::vector<HostRect> rects;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return rects;
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        // A display whose bounds cannot be read is left out, so a position in the result need not
        // equal SDL's display index.
        if (SDL_GetDisplayBounds(i, &r) == 0) rects.push_back({r.x, r.y, r.w, r.h});
    }
    return rects;
}

void HostWindow_DisplayDpi(float* x, float* y) {
    *x = *y = 96.0f;
    float d, h, v;
    // Both directions must be known: a zero in either leaves both at 96.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &d, &h, &v) == 0 && h > 0 && v > 0) {
        *x = h;
        *y = v;
    }
}

bool HostWindow_Create(const HostWindowDesc& desc) {
    // One window at a time: a second call fails until HostWindow_Destroy has run.
    if (g_window || !HostWindow_InitVideo()) return false;
    // The attributes must be set before SDL_CreateWindow, which chooses the window's pixel format
    // from the buffer, depth and stencil values. The version and profile take effect when a
    // context is made.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_window = SDL_CreateWindow(desc.title ? desc.title : "", desc.x, desc.y, desc.width, desc.height, flags);
    if (!g_window) {
        HostLog_Write("SDL_CreateWindow failed: %s\n", SDL_GetError());
        return false;
    }
    HostInput_StartText();
    return true;
}

void HostWindow_Destroy() {
    if (!g_window) return;
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    // The saved place belonged to the old window. If it stayed active, HostWindow_SetFullscreen
    // would treat the next window as already laid out by hand.
    g_manualFullscreen = ManualFullscreen{};
    for (SDL_Cursor*& c : g_cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
}

bool HostWindow_Exists() { return g_window != nullptr; }
void* HostWindow_Native() { return g_window; }

uint64_t HostWindow_X11Id() {
    if (!g_window) return 0;
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller has, so it must be
    // filled in before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(g_window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint64_t>(info.info.x11.window);
#endif
    // Also the answer for a window of another video system, which has no X11 id.
    return 0;
}

void HostWindow_SetTitle(const char* utf8) {
    if (g_window) SDL_SetWindowTitle(g_window, utf8 ? utf8 : "");
}

const char* HostWindow_Title() { return g_window ? SDL_GetWindowTitle(g_window) : ""; }

void HostWindow_ClientSize(int* width, int* height) {
    *width = *height = 0;
    if (g_window) SDL_GetWindowSize(g_window, width, height);
}

void HostWindow_SetClientSize(int width, int height) {
    // A width or height of zero or less leaves the window as it is.
    if (g_window && width > 0 && height > 0) SDL_SetWindowSize(g_window, width, height);
}

void HostWindow_Position(int* x, int* y) {
    *x = *y = 0;
    if (g_window) SDL_GetWindowPosition(g_window, x, y);
}

void HostWindow_SetPosition(int x, int y) {
    if (g_window) SDL_SetWindowPosition(g_window, x, y);
}

bool HostWindow_WindowManagerRuns() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    // Only X11 can give the answer no. Other drivers, and video that has not started, count as
    // having a manager, which leads HostWindow_SetFullscreen to SDL's own way.
    if (!driver || std::strcmp(driver, "x11") != 0) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (g_window && SDL_GetWindowWMInfo(g_window, &info) && info.subsystem == SDL_SYSWM_X11)
        return WindowManagerAnnounced(info.info.x11.display);
    // Before the window exists: a connection of its own for the question.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return true;
    const bool announced = WindowManagerAnnounced(display);
    XCloseDisplay(display);
    return announced;
#else
    return true;
#endif
}

// Without a window manager the full-screen request changes nothing but SDL's own record of the
// window, so the window is made borderless and laid over its display here, and put back on leaving.
void HostWindow_SetFullscreen(bool on) {
    if (!g_window) return;
    ManualFullscreen& manual = g_manualFullscreen;
    // Once the window is laid out by hand it must also be put back by hand, even if a manager has
    // started since; SDL's way would not bring back the saved border, size and place.
    if (!manual.active && HostWindow_WindowManagerRuns()) {
        SDL_SetWindowFullscreen(g_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // A window created full screen leaves SDL's full-screen state before it is sized by hand.
    if (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(g_window, 0);
    if (on && !manual.active) {
        SDL_Rect display;
        // Returns before anything is saved, so a failure leaves the manual state inactive. SDL
        // gives a negative index on error, which becomes display 0 here.
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(g_window), 0), &display) != 0) return;
        // Saved before the changes below, which would overwrite the values. A window of 800 by 600
        // at 100, 50 on a 1920 by 1080 display goes to 0, 0 with the display's size, and gets 800
        // by 600 at 100, 50 back on leaving.
        SDL_GetWindowPosition(g_window, &manual.x, &manual.y);
        SDL_GetWindowSize(g_window, &manual.width, &manual.height);
        manual.bordered = (SDL_GetWindowFlags(g_window) & SDL_WINDOW_BORDERLESS) == 0;
        manual.active = true;
        SDL_SetWindowBordered(g_window, SDL_FALSE);
        SDL_SetWindowPosition(g_window, display.x, display.y);
        SDL_SetWindowSize(g_window, display.w, display.h);
    } else if (!on && manual.active) {
        manual.active = false;
        SDL_SetWindowBordered(g_window, manual.bordered ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(g_window, manual.width, manual.height);
        SDL_SetWindowPosition(g_window, manual.x, manual.y);
    }
}

void HostWindow_SetBordered(bool bordered) {
    if (g_window) SDL_SetWindowBordered(g_window, bordered ? SDL_TRUE : SDL_FALSE);
}

void HostWindow_SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
    if (!g_window) return;
    // Zero or less means no limit on that side. Limits of 0, 0, 800, 0 give a minimum of 1 by 1
    // and a maximum of 800 by 16384.
    SDL_SetWindowMinimumSize(g_window, minWidth > 0 ? minWidth : 1, minHeight > 0 ? minHeight : 1);
    // SDL takes 0 as "no maximum" only when both are 0; a large number stands for no limit.
    SDL_SetWindowMaximumSize(g_window, maxWidth > 0 ? maxWidth : 16384, maxHeight > 0 ? maxHeight : 16384);
}

void HostWindow_Minimise() {
    if (g_window) SDL_MinimizeWindow(g_window);
}

void HostWindow_Restore() {
    if (g_window) SDL_RestoreWindow(g_window);
}

void HostWindow_Raise() {
    if (!g_window) return;
    // Shown first, because raising alone does not make a hidden window visible.
    SDL_ShowWindow(g_window);
    SDL_RaiseWindow(g_window);
}

bool HostWindow_IsVisible() { return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_SHOWN) != 0; }

bool HostWindow_HasFocus() { return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

void HostWindow_CaptureMouse(bool on) {
    if (g_window) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void HostWindow_WarpMouse(int x, int y) {
    if (g_window) SDL_WarpMouseInWindow(g_window, x, y);
}

void HostWindow_SetCursor(int slot) {
    // The range check guards both the cursor array and the slot table, which have 15 places each.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || slot < 0 || slot >= 15) return;
    if (slot == 1) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // A cursor that cannot be made leaves its place null: the former shape stays, and the next
    // call for this slot tries again.
    if (!g_cursors[slot]) g_cursors[slot] = SDL_CreateSystemCursor(SystemCursor(slot));
    if (g_cursors[slot]) SDL_SetCursor(g_cursors[slot]);
    // Brings the pointer back after slot 1 has hidden it.
    SDL_ShowCursor(SDL_ENABLE);
}

bool HostWindow_Pump(HostMessageHandler handler) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        bool closeSeen = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) Translate(event, &closeSeen);
        // A SIGINT or SIGTERM reaches the window as its close, once: a modal dialog open in it is
        // cancelled and the game ends as a close ends it (the stop's exit code still says why).
        static bool stopPosted = false;
        // A close or quit seen in this round already asks for the end, so no second one is posted.
        // The stop is marked as handled even then, and later rounds post nothing more for it.
        if (HostStop_Signal() != 0 && !stopPosted && !closeSeen) HostWindow_Post(Message(HostMessageKind::Close));
        if (HostStop_Signal() != 0) stopPosted = true;
    }
    // Runs without video too, so messages posted by other means are still delivered.
    return HostWindow_DeliverQueued(handler);
}
