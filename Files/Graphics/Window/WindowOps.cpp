// Window operations behind the window built-ins: size, position, full screen, caption, colour,
// cursor and displays.
#include <algorithm>

#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Base/InputState.h"
#include "host/window/Window.h"

namespace {

// Sends all four limits in one host call, so a setter that changes one stores it first and the
// other three go along unchanged.
void ApplySizeLimits() {
    const WindowState& w = g_Window;
    HostWindow_SetSizeLimits(w.minWidth, w.minHeight, w.maxWidth, w.maxHeight);
}

}  // namespace

// Without a host window (a headless runner) the size last recorded stands for the client area.
int Window_GetClientWidth() {
    if (!HostWindow_Exists()) return g_Window.clientWidth;
    int width, height;
    HostWindow_ClientSize(&width, &height);
    return width;
}

int Window_GetClientHeight() {
    if (!HostWindow_Exists()) return g_Window.clientHeight;
    int width, height;
    HostWindow_ClientSize(&width, &height);
    return height;
}

int Window_GetClientX() {
    int x, y;
    HostWindow_Position(&x, &y);
    return x;
}

int Window_GetClientY() {
    int x, y;
    HostWindow_Position(&x, &y);
    return y;
}

// The host places the client area itself, so no frame arithmetic is needed.
void Window_SetPosition(int x, int y) {
    // The test is on the wanted state, not the achieved one, so moves are ignored from the moment
    // full screen is requested. An ignored position is not kept for later.
    if (g_Window.fullscreenWanted) return;
    HostWindow_SetPosition(x, y);
}

void Window_SetSize(int width, int height) {
    // Returning before the pending fields are written leaves an earlier valid request in place.
    if (width < 1 || height < 1) return;
    WindowState& w = g_Window;
    w.pendingWidth = width;
    w.pendingHeight = height;
    bool differs = width != Window_GetClientWidth() || height != Window_GetClientHeight();
    // The size is pending even when it equals the current one; only the countdown depends on a
    // difference. A running countdown of 2 to 10 starts again at 10, so a burst of requests is
    // applied once, with the last size. A countdown of 1 is left alone, because a change due on
    // the next tick must not be put off.
    if (differs && !w.fullscreenWanted && w.resizeCountdown <= 10 && w.resizeCountdown != 1) w.resizeCountdown = 10;
}

// The position goes to the host within this call, while the size only becomes pending and waits
// for the countdown.
void Window_SetRectangle(int x, int y, int width, int height) {
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    g_Window.resized = true;
}

void Window_Center() {
    if (g_Window.fullscreenWanted) return;
    int screenWidth = g_DisplayInfo.displayWidth, screenHeight = g_DisplayInfo.displayHeight;
    // One missing dimension is enough to replace both with the host's answer.
    if (screenWidth <= 0 || screenHeight <= 0) HostWindow_DesktopSize(&screenWidth, &screenHeight);
    // Uses the current client size, not a pending one: 640x480 on a 1920x1080 desktop lands at
    // (640, 300).
    HostWindow_SetPosition((screenWidth - Window_GetClientWidth()) / 2, (screenHeight - Window_GetClientHeight()) / 2);
}

bool Window_GetFullscreen() { return g_Window.fullscreenWanted; }

void Window_SetFullscreen(bool on) {
    WindowState& w = g_Window;
    // A repeated request must not arm the countdown again.
    if (on == w.fullscreenWanted) return;
    if (on) {
        // Recorded only on the way in, so the windowed size is still known when full screen is
        // left.
        w.rememberedWidth = g_DisplayInfo.backBufferWidth;
        w.rememberedHeight = g_DisplayInfo.backBufferHeight;
    }
    w.fullscreenWanted = w.fullscreenAchieved = on;
    // Replaces any running resize countdown, so the switch happens on the next tick.
    w.resizeCountdown = 1;
}

void Window_SetMinWidth(int v) {
    g_Window.minWidth = v;
    ApplySizeLimits();
}
void Window_SetMinHeight(int v) {
    g_Window.minHeight = v;
    ApplySizeLimits();
}
void Window_SetMaxWidth(int v) {
    g_Window.maxWidth = v;
    ApplySizeLimits();
}
void Window_SetMaxHeight(int v) {
    g_Window.maxHeight = v;
    ApplySizeLimits();
}
int Window_GetStoredWidth() { return g_Window.storedWidth; }
int Window_GetStoredHeight() { return g_Window.storedHeight; }

void Window_SetCaption(const char* text) {
    // A null text becomes an empty caption. The pointer from Window_GetCaption points into this
    // string, so it must not be kept across a caption change.
    g_Window.caption = text ? text : "";
    Window_ApplyCaption();
}

void Window_ApplyCaption() { HostWindow_SetTitle(g_Window.caption.c_str()); }
const char* Window_GetCaption() { return g_Window.caption.c_str(); }

// The top byte is forced to 0xFF here and masked off by the getter: 0x12345678 is stored as
// 0xFF345678 and read back as 0x345678.
void Window_SetColour(int colour) { g_Window.colour = (uint32_t(colour) & 0xFFFFFFu) | 0xFF000000u; }
int Window_GetColour() { return int(g_Window.colour & 0xFFFFFFu); }

int Window_CursorSlot(int code) {
    // Codes outside -22 to 0 leave here, which keeps the default case below for the in-range codes
    // without a case of their own.
    if (code > 0 || code < -22) return -1;
    switch (code) {
        case 0:
        case -2: return 0;
        case -1:
        case -5: return 1;
        case -3: return 2;
        case -4: return 3;
        case -6: return 4;
        case -7: return 5;
        case -8: return 6;
        case -9: return 7;
        case -10: return 8;
        case -11: return 9;
        case -12:
        case -21: return 10;
        case -19: return 12;
        case -20: return 13;
        case -22: return 14;
        default: return 11;  // -13 .. -18
    }
}

void Window_SetCursor(int code) {
    // Stored before the slot is checked, so the getter returns the code even when the shown cursor
    // does not change.
    g_Window.cursorCode = code;
    int slot = Window_CursorSlot(code);
    if (slot < 0 || !g_WindowSettings.showCursor) return;
    g_Window.currentCursor = slot;
    HostWindow_SetCursor(slot);
}

int Window_GetCursor() { return g_Window.cursorCode; }

void Window_SetMousePosition(int x, int y) {
    if (!g_Window.focus) return;
    HostWindow_WarpMouse(x, y);
}

int Window_GetMouseX() { return g_Input.deviceX[0]; }
int Window_GetMouseY() { return g_Input.deviceY[0]; }

int Window_GetVisibleRects(double x1, double y1, double x2, double y2, std::vector<double>& out) {
    std::vector<HostRect> displays = HostWindow_DisplayBounds();
    // Clears what the caller had in the vector; a display that the rectangle misses keeps zeros in
    // its first four values.
    out.assign(displays.size() * 8, 0.0);
    for (size_t i = 0; i < displays.size(); ++i) {
        double left = displays[i].x, top = displays[i].y;
        double right = left + displays[i].width, bottom = top + displays[i].height;
        double* group = &out[i * 8];
        group[4] = left;
        group[5] = top;
        group[6] = right;
        group[7] = bottom;
        // The comparisons are strict, so touching edges do not overlap. For a display from (0, 0)
        // to (1920, 1080), the rectangle (1800, 100, 2000, 200) gives the overlap (1800, 100,
        // 1920, 200).
        if (x2 > left && x1 < right && y2 > top && y1 < bottom) {
            group[0] = std::max(x1, left);
            group[1] = std::max(y1, top);
            group[2] = std::min(x2, right);
            group[3] = std::min(y2, bottom);
        }
    }
    // Counts displays, not doubles: the vector holds eight times as many values.
    return int(displays.size());
}
