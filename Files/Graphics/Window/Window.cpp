/*
 * Keeps the state of the game's one window and turns host messages into input events, resizes and
 * quit requests. The pump hands each message to Window_Proc, which passes input on to the sink and
 * only notes a new size. A countdown, ticked from outside, later lets Window_ApplyDisplayChange
 * set the window, the recorded sizes and the back buffer together. Window_Create must come first,
 * as it resets the shared state and records the thread that may pump messages.
 */
#include "Files/Graphics/Window/Window.h"

#include <algorithm>
#include <thread>

#include "Files/Base/Console.h"
#include "Files/Base/RunHooks.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "host/window/Window.h"

WindowSettings g_WindowSettings;
WindowState g_Window;
DisplayInfo g_DisplayInfo;
// The hooks and the entries of the input sink may stay null; each is tested before it is called.
void (*g_WindowPauseRequestHook)() = nullptr;
bool (*g_WindowLaunchedGameCloseHook)() = nullptr;
void (*g_WindowDeviceChangeHook)() = nullptr;
WindowInputSink g_WindowInput;
bool (*g_WindowDialogMessageHook)(const HostMessage& message) = nullptr;

namespace {

// The caption and frame heights that a decorated window adds below the desktop's height.
constexpr int kCaptionHeight = 23;
constexpr int kFrameHeight = 4;

std::thread::id g_mainThread;
bool g_mainThreadKnown = false;

// Until Window_Create has recorded a thread, every thread passes.
bool OnMainThread() { return !g_mainThreadKnown || std::this_thread::get_id() == g_mainThread; }

// A client size wider than the screen, or higher than the screen less the caption and frames of a
// decorated window, shrinks to it; with `keepProportions` the other side shrinks by the same ratio.
// Only a window manager decorates a window: without one (a bare X server) the whole height is usable.
void FitToScreen(int screenWidth, int screenHeight, bool borderless, bool keepProportions, int* width, int* height) {
    const bool decorated = !borderless && HostWindow_WindowManagerRuns();
    if (*width > screenWidth) {
        // The height is scaled before the width is overwritten, since the ratio needs the old
        // width.
        if (keepProportions) *height = int(float(*height) * (float(screenWidth) / float(*width)));
        *width = screenWidth;
    }
    // Checked after the width, and it can only shrink the width further, so the first limit still
    // holds. For 2560 x 1440 on a decorated 1920 x 1080 screen with proportions kept, the width
    // step gives 1920 x 1080; the usable height is 1080 - 31 = 1049, and the result is 1864 x
    // 1049.
    const int usableHeight = screenHeight - (decorated ? 2 * kFrameHeight + kCaptionHeight : 0);
    if (*height > usableHeight) {
        if (keepProportions) *width = int(float(*width) * (float(usableHeight) / float(*height)));
        *height = usableHeight;
    }
}

// A size message: the client area now has (width, height).
void OnSize(int width, int height) {
    // Sizes are ignored while full screen is wanted or the swap chain is being resized, as they
    // are not the user's choice of a window size.
    WindowState& w = g_Window;
    if (w.fullscreenWanted || w.swapChainResizing) return;
    // SDL reports the size the window was created or last set with as a change too; only a new
    // size is a resize.
    if (width == w.clientWidth && height == w.clientHeight) return;
    w.resized = true;
    // An empty client area is stored as -1, which makes Window_ApplyDisplayChange fall back to the
    // back buffer's size.
    w.pendingWidth = (width == 0 || height == 0) ? -1 : width;
    w.pendingHeight = (width == 0 || height == 0) ? -1 : height;
    // Each new size starts the count again, so a drag is applied once, on the tenth tick after its
    // last change.
    w.resizeCountdown = 10;
}

void OnFocusChange(bool gained) {
    WindowState& w = g_Window;
    w.focus = gained;
    // Keys held while the focus changes must not stay down.
    if (g_WindowInput.clearKeyboard) g_WindowInput.clearKeyboard();
    if (g_WindowInput.clearMouseDevice) g_WindowInput.clearMouseDevice(0);
    if (gained) {
        // Undoes the minimising done below when a full-screen window lost the focus.
        if (w.fullscreenWanted) HostWindow_Restore();
        if (w.fullscreenWanted && !w.fullscreenAchieved) {
            ReleaseConsole->Output("Trying to reset display as we're not in fullscreen\n");
            w.resizeCountdown = 10;
        }
    } else {
        if (g_WindowPauseRequestHook) g_WindowPauseRequestHook();
        if (w.fullscreenWanted) HostWindow_Minimise();
    }
}

// Alt and Control arrive as the generic key and then the left or right one; Shift as 16 only.
void SendKey(const HostMessage& m, bool down) {
    // For the right Alt key this sends 18 and then 165, for the left one 18 and then 164, so a
    // game can test for either form.
    auto send = [&](int key) {
        if (down)
            Window_KeyDown(key, m.repeat);
        else
            Window_KeyUp(key);
    };
    send(m.key);
    if (m.key == 18)
        send(m.extended ? 165 : 164);
    else if (m.key == 17)
        send(m.extended ? 163 : 162);
}

}  // namespace

// Fits the wanted size to the desktop, fills the shared state and only then makes the window. On
// failure it logs and returns with the state already filled in, but no caption or cursor set.
void Window_Create(int width, int height) {
    g_mainThread = std::this_thread::get_id();
    g_mainThreadKnown = true;
    uint32_t flags = g_WindowSettings.headerFlags;
    const bool borderless = (flags & kWindowBorderless) != 0;
    const bool keepProportions = (flags & kWindowKeepProportions) != 0;
    HostWindow_InitVideo();
    int screenWidth, screenHeight;
    HostWindow_DesktopSize(&screenWidth, &screenHeight);
    FitToScreen(screenWidth, screenHeight, borderless, keepProportions, &width, &height);

    WindowState& w = g_Window;
    // Starts from a clean state, so no capture count, pending size or countdown survives from an
    // earlier window.
    w = WindowState{};
    w.clientWidth = w.windowWidth = width;
    w.clientHeight = w.windowHeight = height;
    w.sizeable = (flags & kWindowSizeable) != 0;
    w.borderless = borderless;
    bool fullscreen = (flags & kWindowStartFullscreen) != 0;
    if (fullscreen) {
        // The windowed size is kept for the first switch out of full screen, which would otherwise
        // have no size to go back to.
        w.rememberedWidth = width;
        w.rememberedHeight = height;
        w.fullscreenWanted = w.fullscreenAchieved = w.fullscreenApplied = true;
    }
    w.storedWidth = width;
    w.storedHeight = height;
    g_DisplayInfo.displayWidth = screenWidth;
    g_DisplayInfo.displayHeight = screenHeight;
    g_DisplayInfo.backBufferWidth = width;
    g_DisplayInfo.backBufferHeight = height;

    HostWindowDesc desc;
    desc.title = "";
    desc.x = (screenWidth - width) / 2;
    desc.y = (screenHeight - height) / 2;
    desc.width = width;
    desc.height = height;
    desc.resizable = w.sizeable;
    desc.borderless = borderless;
    desc.fullscreen = fullscreen;
    DebugConsole->Output("CreateWindowEx\n");
    if (!HostWindow_Create(desc)) {
        OutputConsole->Output("Failed to create mainwindow\n");
        return;
    }
    Window_SetCaption(g_WindowSettings.displayName.c_str());
    // The cursor shows only if both the header flag and the setting ask for it; otherwise the
    // state holds -1, and the host is given 1 in its place.
    if ((flags & kWindowShowCursor) && g_WindowSettings.showCursor) {
        w.currentCursor = 0;
        w.cursorCode = 0;
    } else {
        w.currentCursor = -1;
        w.cursorCode = -1;
    }
    HostWindow_SetCursor(w.currentCursor < 0 ? 1 : w.currentCursor);
}

void Window_Destroy() { HostWindow_Destroy(); }

void Window_BringToFront() {
    if (HostWindow_Exists()) HostWindow_Raise();
}

bool Window_IsVisible() { return HostWindow_IsVisible(); }

void Window_KeyDown(int virtualKey, bool repeat) {
    if (g_WindowInput.keyDown) g_WindowInput.keyDown(virtualKey, repeat);
}
void Window_KeyUp(int virtualKey) {
    if (g_WindowInput.keyUp) g_WindowInput.keyUp(virtualKey);
}

void Window_MouseDown(int button, int x, int y) {
    // The mouse is captured on the first button down and released on the last one up, so a drag
    // with two buttons keeps it until both are up.
    if (g_Window.captureCount == 0) HostWindow_CaptureMouse(true);
    ++g_Window.captureCount;
    if (g_WindowInput.mouseDown) g_WindowInput.mouseDown(button, x, y);
}

void Window_MouseUp(int button, int x, int y) {
    int before = g_Window.captureCount--;
    // A button up without a counted button down would take the count to -1; it is put back to 0 so
    // that the next press captures again.
    if (before <= 1) {
        g_Window.captureCount = 0;
        HostWindow_CaptureMouse(false);
    }
    if (g_WindowInput.mouseUp) g_WindowInput.mouseUp(button, x, y);
}

void Window_MouseWheel(int delta) {
    if (delta > 0) {
        if (g_WindowInput.wheelUp) g_WindowInput.wheelUp();
    } else if (delta < 0) {
        if (g_WindowInput.wheelDown) g_WindowInput.wheelDown();
    }
}

// The dialog hook sees each message first and, by returning true, keeps it from everything below.
void Window_Proc(const HostMessage& m) {
    if (g_WindowDialogMessageHook && g_WindowDialogMessageHook(m)) return;
    switch (m.kind) {
        case HostMessageKind::Close:
            // A hook that returns true has dealt with the close request itself, and the program
            // goes on running.
            if (!g_WindowLaunchedGameCloseHook || !g_WindowLaunchedGameCloseHook()) HostWindow_PostQuit();
            break;
        case HostMessageKind::Quit: HostWindow_PostQuit(); break;
        case HostMessageKind::Resized:
        case HostMessageKind::Maximised:
        case HostMessageKind::Restored: OnSize(m.x, m.y); break;
        // Minimising schedules no resize, so the back buffer keeps its size.
        case HostMessageKind::Minimised: break;
        case HostMessageKind::FocusGained: OnFocusChange(true); break;
        case HostMessageKind::FocusLost: OnFocusChange(false); break;
        case HostMessageKind::KeyDown:
            // The key is passed on before the Alt+Enter test, so the game sees Enter even when it
            // switches full screen.
            SendKey(m, true);
            // Alt+Enter switches full screen when the game allows it.
            if (m.key == 13 && m.altHeld && !m.repeat && g_WindowSettings.allowFullscreenSwitch)
                Window_SetFullscreen(!g_Window.fullscreenWanted);
            break;
        case HostMessageKind::KeyUp: SendKey(m, false); break;
        case HostMessageKind::Char:
            if (g_WindowInput.character) g_WindowInput.character(m.unit);
            break;
        case HostMessageKind::MouseMove:
            if (g_WindowInput.mouseMove) g_WindowInput.mouseMove(m.x, m.y);
            break;
        case HostMessageKind::MouseDown: Window_MouseDown(m.button, m.x, m.y); break;
        case HostMessageKind::MouseUp: Window_MouseUp(m.button, m.x, m.y); break;
        case HostMessageKind::MouseWheel: Window_MouseWheel(m.wheel); break;
        case HostMessageKind::DeviceChange:
            if (g_WindowDeviceChangeHook) g_WindowDeviceChangeHook();
            break;
    }
}

bool Window_PumpMessages() {
    // Other threads handle no messages and get false, the same answer as when no quit has arrived.
    if (!OnMainThread()) return false;
    return HostWindow_Pump(Window_Proc);
}

// Returns true only on the tick that applied the change. With the countdown at 0 it does nothing.
bool Window_TickResizeCountdown() {
    WindowState& w = g_Window;
    if (w.resizeCountdown > 1) {
        --w.resizeCountdown;
        return false;
    }
    if (w.resizeCountdown != 1) return false;
    Window_ApplyDisplayChange();
    // Cleared after the change is applied, so a countdown started again during it is dropped.
    w.resizeCountdown = 0;
    return true;
}

// Picks the size in order: the remembered windowed size when leaving full screen, then the pending
// size, then the back buffer's, then the client area's. Full screen overrides them all with the
// display's size.
void Window_ApplyDisplayChange() {
    WindowState& w = g_Window;
    int width = w.pendingWidth, height = w.pendingHeight;
    bool leavingFullscreen = w.fullscreenApplied && !w.fullscreenWanted;
    if (leavingFullscreen && w.rememberedWidth > 0 && w.rememberedHeight > 0) {
        width = w.rememberedWidth;
        height = w.rememberedHeight;
        // The remembered size is used up here, so a later change cannot bring it back.
        w.rememberedWidth = w.rememberedHeight = -1;
    }
    if (width <= 0 || height <= 0) {
        width = g_DisplayInfo.backBufferWidth > 0 ? g_DisplayInfo.backBufferWidth : w.clientWidth;
        height = g_DisplayInfo.backBufferHeight > 0 ? g_DisplayInfo.backBufferHeight : w.clientHeight;
    }
    // fullscreenApplied records what the host was last told, so the host is called only when the
    // mode really changes.
    if (w.fullscreenWanted != w.fullscreenApplied) {
        HostWindow_SetFullscreen(w.fullscreenWanted);
        w.fullscreenApplied = w.fullscreenWanted;
    }
    if (w.fullscreenWanted) {
        width = g_DisplayInfo.displayWidth;
        height = g_DisplayInfo.displayHeight;
    } else {
        // A size asked for later fits the screen as the size at creation does (the offscreen
        // driver's desktop is nominal: nothing there can hang off it).
        if (HostWindow_Exists() && !HostWindow_OffscreenChosen()) {
            int screenWidth, screenHeight;
            HostWindow_DesktopSize(&screenWidth, &screenHeight);
            FitToScreen(screenWidth, screenHeight, w.borderless,
                        (g_WindowSettings.headerFlags & kWindowKeepProportions) != 0, &width, &height);
        }
        // Nor can the back buffer be larger than the device's largest target, on any screen.
        const int largest = GR_D3D_GetMaxTextureSize();
        width = std::min(width, largest);
        height = std::min(height, largest);
        // Set only after both limits, so the window, the recorded sizes and the back buffer all
        // get the same final numbers.
        HostWindow_SetClientSize(width, height);
    }
    // Once recorded, a size message that merely echoes these numbers is dropped by OnSize and
    // starts no new countdown.
    w.clientWidth = w.windowWidth = width;
    w.clientHeight = w.windowHeight = height;
    w.storedWidth = width;
    w.storedHeight = height;
    g_DisplayInfo.backBufferWidth = width;
    g_DisplayInfo.backBufferHeight = height;
    GR_D3D_FollowWindow(width, height, w.fullscreenWanted);  // the back buffer follows
    // A size that came from the user stays where the user put the window.
    if (!w.resized && !w.fullscreenWanted) {
        DebugConsole->Output("Resizing window...\n");
        Window_Center();
    }
    // The request is finished: the next change counts as the user's, and has a size of its own,
    // only if OnSize says so again.
    w.resized = false;
    w.pendingWidth = w.pendingHeight = -1;
}

void Window_ProcessMessages() {
    // True from the pump means quit. Both flags are set, so the run loop stops and the reason for
    // it can be told.
    if (Window_PumpMessages()) {
        g_RunState.running = false;
        g_RunState.quitReceived = true;
    }
}

void Window_PostQuit() { HostWindow_PostQuit(); }
