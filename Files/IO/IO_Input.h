#pragma once
// Keyboard and mouse state. Window messages write only the pending state; once per frame IO_Update
// turns it into the state that scripts read, so a frame sees one unchanging picture of the input.

#include <cstdint>
#include <string>

#include "Files/Base/InputState.h"

struct PendingInput {
    int32_t lastChar;
    int32_t lastKey;
    int32_t currentKey;
    int32_t previousKey;
    uint32_t keyboardString[kIOStringCapacity];
    uint8_t keyDown[kIOKeyCount];
    uint8_t keyReleased[kIOKeyCount];
    uint8_t keyPressed[kIOKeyCount];
    int32_t lastButton;
    int32_t button;
    uint8_t buttonDown[kIOButtonCount];
    uint8_t buttonReleased[kIOButtonCount];
    uint8_t buttonPressed[kIOButtonCount];
    uint8_t wheelUp, wheelDown;
    int32_t mouseX, mouseY;
    bool firstUse;
};

struct TouchPoint {
    bool active;
    int32_t x, y;
};

extern PendingInput g_PendingInput;
extern int32_t g_KeyboardStringLength;            // shared by both copies of the string
extern TouchPoint g_TouchMessage[kIOTouchCount];  // fed by the window messages
extern TouchPoint g_TouchCurrent[kIOTouchCount];  // read by the virtual keys

// Message side (the window procedure). Positions are window client coordinates.
void IO_OnKeyDown(int key, bool repeat);
void IO_OnKeyUp(int key);
void IO_OnChar(int character);
void IO_OnMouseDown(int button, int x, int y);
void IO_OnMouseUp(int button, int x, int y);
void IO_OnMouseMove(int x, int y);
void IO_OnWheelUp();
void IO_OnWheelDown();

// Frame side. IO_Init is false when the command line asked to record or play back input and the
// file could not be opened (or, for playback, is not a recording): the game must not start.
bool IO_Init();
void IO_Update();
void IO_UpdateKeyboardMouse();
void IO_End();
// Each main-loop turn copies the message-side touch table over the current one.
void IO_CopyTouchTable();

// Queries; 0 for an argument out of range.
bool IO_KeyDown(int key);
bool IO_KeyPressed(int key);
bool IO_KeyReleased(int key);
int IO_CurrentKey();
int IO_LastKey();
int IO_LastChar();
bool IO_MouseButtonDown(int button, int device);
bool IO_MouseButtonPressed(int button, int device);
bool IO_MouseButtonReleased(int button, int device);
int IO_MouseButtonCurrent(int device);
int IO_MouseLastButton(int device);
bool IO_WheelUp(int device);
bool IO_WheelDown(int device);
int IO_GetKeyMap(int key);
std::string IO_GetKeyboardString();
// keyboard_lastchar: the last character as a one-character UTF-8 string ("" for none).
std::string IO_LastCharString();

// The queries behind keyboard_check, keyboard_check_pressed and keyboard_check_released:
// 0 (vk_nokey) is true when no key qualifies, 1 (vk_anykey) when any does.
bool Keyboard_Check(int key);
bool Keyboard_CheckPressed(int key);
bool Keyboard_CheckReleased(int key);
// The queries behind mouse_check_button* and device_mouse_check_button*: 0 (mb_none) is true when
// no button qualifies, -1 (mb_any) when any does.
bool Mouse_CheckButton(int device, int button);
bool Mouse_CheckButtonPressed(int device, int button);
bool Mouse_CheckButtonReleased(int device, int button);

// Setters and clears.
void IO_SetCurrentKey(int value);
void IO_SetLastKey(int value);
void IO_SetLastChar(int byte);
void IO_SetKeyboardString(const char* utf8);
void IO_SetMouseButtonCurrent(int button, int device);
void IO_SetMouseLastButton(int button, int device);
void IO_SetKeyMap(int key, int value);
void IO_ResetKeyMap();
void IO_ClearKey(int key);
void IO_ClearKeyboard();
void IO_ClearMouseButton(int button, int device);
void IO_ClearMouseDevice(int device);
// Points the window's input messages at the handlers above (start-up, through the module).
void IO_InstallWindowInput();
void IO_Clear();

// keyboard_wait and mouse_wait: pump messages until a key (button) goes down, sleeping 50 ms
// between polls.
void IO_KeyboardWait();
void IO_MouseWait();

// device_mouse_dbclick_enable: stored, read by nothing else.
extern bool g_IODoubleClickEnabled;
