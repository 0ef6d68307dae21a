#pragma once
// The window's messages and their queue. The window's pump queues the window system's events here
// and the input layer its translated and synthesised input; the pump then delivers them in order.

#include <cstdint>

// What the window procedure receives. Key codes are Windows virtual-key numbers; mouse buttons are
// 1 left, 2 right, 3 middle; positions are client coordinates.
enum class HostMessageKind : uint8_t {
    Close,    // the user or the window manager asked to close the window
    Quit,     // posted by HostWindow_PostQuit; ends the pump at once
    Resized,  // the client size changed to (x, y)
    Minimised,
    Maximised,  // the client size is (x, y)
    Restored,   // the client size is (x, y)
    FocusGained,
    FocusLost,
    KeyDown,
    KeyUp,
    Char,  // one UTF-16 code unit of typed text (or a control character: 8, 9, 13, 27)
    MouseMove,
    MouseDown,
    MouseUp,
    MouseWheel,
    DeviceChange,  // a joystick or game controller was added or removed
};

struct HostMessage {
    HostMessageKind kind = HostMessageKind::Close;
    int32_t key = 0;        // KeyDown/KeyUp: virtual key
    bool repeat = false;    // KeyDown: auto-repeat (the key was already down)
    bool extended = false;  // KeyDown/KeyUp: right-hand Alt or Control, keypad Enter
    bool altHeld = false;   // KeyDown/KeyUp: Alt was held (a system key message)
    uint16_t unit = 0;      // Char
    int32_t button = 0;     // MouseDown/MouseUp
    int32_t x = 0, y = 0;   // mouse position, or the client size of a size message
    int32_t wheel = 0;      // MouseWheel: positive up, negative down
};

using HostMessageHandler = void (*)(const HostMessage& message);

// Queues a message that the next pump delivers after the events already waiting.
void HostWindow_Post(const HostMessage& message);
void HostWindow_PostQuit();
// Drops every queued message (used when a game life ends).
void HostWindow_DiscardMessages();
// The pump's delivery: hands every queued message to the handler in order. Returns true when a
// Quit message was reached: delivery stops there and leaves later messages queued.
bool HostWindow_DeliverQueued(HostMessageHandler handler);
