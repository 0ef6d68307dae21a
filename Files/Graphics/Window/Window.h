#pragma once
// The main window: its state, its creation, and the window procedure that turns host window
// messages into calls on the input layer and into pending size, focus and full-screen changes that
// the frame loop applies a few frames later.

#include <cstdint>
#include <string>
#include <vector>

struct HostMessage;

// Header flag bits that shape the window.
enum WindowHeaderFlags : uint32_t {
    kWindowStartFullscreen = 0x1,
    kWindowKeepProportions = 0x10,
    kWindowShowCursor = 0x20,
    kWindowSizeable = 0x40,
    kWindowBorderless = 0x4000,
};

// Filled by the game loading before the window is created.
struct WindowSettings {
    uint32_t headerFlags = 0;
    std::string displayName;
    bool showCursor = true;              // the show-cursor option
    bool allowFullscreenSwitch = false;  // the full-screen-switch option (Alt+Enter)
};

// The desktop and back buffer sizes: set when the window is made, kept by the graphics back end.
struct DisplayInfo {
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    int32_t displayWidth = 0, displayHeight = 0;
};
extern DisplayInfo g_DisplayInfo;

struct WindowState {
    bool focus = true;
    bool skipNextSize = true;
    bool resized = false;
    int32_t pendingWidth = -1, pendingHeight = -1;
    int32_t resizeCountdown = 0;
    bool fullscreenWanted = false;
    bool fullscreenAchieved = false;
    bool fullscreenApplied = false;  // what the host window is now
    int32_t rememberedWidth = -1, rememberedHeight = -1;
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t windowWidth = 0, windowHeight = 0;
    int32_t storedWidth = 0, storedHeight = 0;
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    int32_t captureCount = 0;
    bool swapChainResizing = false;  // set by the graphics back end while it resizes
    bool sizeable = false, borderless = false;
    int32_t cursorCode = 0;
    int32_t currentCursor = -1;  // cursor table slot shown over the client area, -1 none
    std::string caption;
    uint32_t colour = 0xFF000000u;
};

extern WindowSettings g_WindowSettings;
extern WindowState g_Window;

// Services of other parts of the runner that the window calls; each may stay null.
extern void (*g_WindowPauseRequestHook)();       // losing the focus requests the pause event
extern bool (*g_WindowLaunchedGameCloseHook)();  // true when closing ended a launched game
extern void (*g_WindowDeviceChangeHook)();       // gamepads and joysticks rescan
// Where the window's keyboard and mouse messages go: the input area's handlers, which its install
// fills (IO_InstallWindowInput). A message whose handler is unset is dropped.
struct WindowInputSink {
    void (*keyDown)(int key, bool repeat) = nullptr;
    void (*keyUp)(int key) = nullptr;
    void (*character)(int character) = nullptr;
    void (*mouseDown)(int button, int x, int y) = nullptr;
    void (*mouseUp)(int button, int x, int y) = nullptr;
    void (*mouseMove)(int x, int y) = nullptr;
    void (*wheelUp)() = nullptr;
    void (*wheelDown)() = nullptr;
    void (*clearKeyboard)() = nullptr;               // the focus changed: no key stays down
    void (*clearMouseDevice)(int device) = nullptr;  // nor a button of that mouse
};
extern WindowInputSink g_WindowInput;
// A dialog on screen while the game runs sees each message first; true when it took it.
extern bool (*g_WindowDialogMessageHook)(const HostMessage& message);

void Window_Create(int width, int height);
void Window_Destroy();
void Window_BringToFront();

// The window procedure and the message pump (main thread only). The pump returns true when the
// quit message arrived.
void Window_Proc(const HostMessage& message);
bool Window_PumpMessages();
// The game's message pump: delivers the window's messages; the quit message stops the main loop
// after the current turn.
void Window_ProcessMessages();
// Posts the quit message to the main window.
void Window_PostQuit();

void Window_KeyDown(int virtualKey, bool repeat);
void Window_KeyUp(int virtualKey);
void Window_MouseDown(int button, int x, int y);
void Window_MouseUp(int button, int x, int y);
void Window_MouseWheel(int delta);

// The frame loop's resize countdown: above 1 it counts down; at 1 the pending change is applied and
// the countdown becomes 0. Returns true in the frame that applied a change.
bool Window_TickResizeCountdown();
// Applies the pending size or the full-screen change to the host window.
void Window_ApplyDisplayChange();

// Window operations behind the window built-ins.
int Window_GetClientWidth();
int Window_GetClientHeight();
int Window_GetClientX();
int Window_GetClientY();
void Window_SetPosition(int x, int y);
void Window_SetSize(int width, int height);
void Window_SetRectangle(int x, int y, int width, int height);
void Window_Center();
bool Window_GetFullscreen();
void Window_SetFullscreen(bool on);
void Window_SetMinWidth(int value);
void Window_SetMinHeight(int value);
void Window_SetMaxWidth(int value);
void Window_SetMaxHeight(int value);
int Window_GetStoredWidth();
int Window_GetStoredHeight();
void Window_SetCaption(const char* text);
void Window_ApplyCaption();
const char* Window_GetCaption();
void Window_SetColour(int colour);
int Window_GetColour();
void Window_SetCursor(int code);
int Window_GetCursor();
int Window_CursorSlot(int code);  // the cursor-table slot of a code, -1 for codes only stored
void Window_SetMousePosition(int x, int y);
int Window_GetMouseX();
int Window_GetMouseY();
// For each display, 8 doubles: the overlap with (x1, y1, x2, y2) and the display's own rectangle.
int Window_GetVisibleRects(double x1, double y1, double x2, double y2, std::vector<double>& out);
bool Window_IsVisible();
