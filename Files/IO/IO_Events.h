#pragma once
// Keyboard and mouse events: once per frame the input state becomes instance events.

constexpr int kEventMouse = 6;
constexpr int kEventKeyboard = 5;
constexpr int kEventKeyPress = 9;
constexpr int kEventKeyRelease = 10;
constexpr int kEventGesture = 13;

// Runs after the alarms: keyboard, key-press and key-release events of every key, then the no-key
// or any-key events.
void IO_KeyboardEvents();
// Runs after the joystick events, only while the window is visible: gestures, buttons, presses,
// releases, enter and leave, wheel.
void IO_MouseEvents();
void IO_MouseEventsIfVisible(bool windowVisible);

// One pass of (kind, sub-number) over every instance of the objects that have it.
void IO_EventToAll(int kind, int sub);
// As IO_EventToAll for a mouse sub-event, restricted to instances under the frame's mouse position.
void IO_MouseEventUnderCursor(int sub);
void IO_MouseEnterLeave();
