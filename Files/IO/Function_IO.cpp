#include "Files/IO/Function_IO.h"

#include "Files/IO/Function_Keyboard.h"
#include "Files/IO/Function_Mouse.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"

void F_IOClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    InputServices_PumpMessages();
    IO_Clear();
}

void F_IOHandle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { InputServices_PumpMessages(); }

void F_BrowserInputCapture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

constexpr BuiltinRow kIOInputBuiltins[] = {
    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
    {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
    {"keyboard_key_press", F_KeyboardKeyPress, 1},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_KeyboardCheck, 1},
    {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1},
    {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
    {"mouse_check_button", F_MouseCheckButton, 1},
    {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
    {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
};
const BuiltinTable IO_InputBuiltins = kIOInputBuiltins;

constexpr BuiltinRow kIOControlBuiltins[] = {
    {"keyboard_clear", F_KeyboardClear, 1},
    {"mouse_clear", F_MouseClear, 1},
    {"io_clear", F_IOClear, 0},
    {"io_handle", F_IOHandle, 0},
    {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0},
    {"keyboard_wait", F_KeyboardWait, 0},
    {"mouse_wait", F_MouseWait, 0},
    {"browser_input_capture", F_BrowserInputCapture, 1},
};
const BuiltinTable IO_ControlBuiltins = kIOControlBuiltins;
