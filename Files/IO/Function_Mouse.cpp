/*
 * Answers scripts' questions about mouse buttons, the wheel and pointer positions. Each function
 * fetches its integer arguments, asks the input layer and stores the answer in the result, keeping
 * no state of its own. The mouse_ functions fix the device at 0, while the device_mouse_ ones take
 * it from the script. The two tables at the end tie script names to these functions.
 */
#include "Files/IO/Function_Mouse.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"

namespace {

constexpr int kMouse = 0;  // device 0 is the mouse

}  // namespace

void F_MouseCheckButton(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The button is argument 0 here; in the device form it moves to argument 1, behind the device.
    Result_SetBool(result, Mouse_CheckButton(kMouse, VLGetInt32(args, 0)));
}

void F_MouseCheckButtonPressed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Mouse_CheckButtonPressed(kMouse, VLGetInt32(args, 0)));
}

void F_MouseCheckButtonReleased(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Mouse_CheckButtonReleased(kMouse, VLGetInt32(args, 0)));
}

void F_MouseWheelUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Takes no arguments, so args is left unread, in line with the 0 in the table row.
    Result_SetBool(result, IO_WheelUp(kMouse));
}

void F_MouseWheelDown(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetBool(result, IO_WheelDown(kMouse));
}

void F_DeviceMouseCheckButton(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Mouse_CheckButton(VLGetInt32(args, 0), VLGetInt32(args, 1)));
}

void F_DeviceMouseCheckButtonPressed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Mouse_CheckButtonPressed(VLGetInt32(args, 0), VLGetInt32(args, 1)));
}

void F_DeviceMouseCheckButtonReleased(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Mouse_CheckButtonReleased(VLGetInt32(args, 0), VLGetInt32(args, 1)));
}

void F_DeviceMouseX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Positions go out as reals, unlike the button answers, which are booleans.
    Result_SetReal(result, IO_MouseX(VLGetInt32(args, 0)));
}

void F_DeviceMouseY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, IO_MouseY(VLGetInt32(args, 0)));
}

// The number in a row must cover the highest argument index its function reads: the button checks
// read args 0 and 1, hence 2. Both names of a pair share one function, so they cannot drift apart.
constexpr BuiltinRow kDeviceMouseBuiltins[] = {
    {"Velunor_MouseCheckButton", F_DeviceMouseCheckButton, 2},
    {"device_mouse_check_button", F_DeviceMouseCheckButton, 2},
    {"Velunor_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2},
    {"Velunor_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2},
    {"device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2},
    {"Velunor_MouseX", F_DeviceMouseX, 1},
    {"device_mouse_x", F_DeviceMouseX, 1},
    {"Velunor_MouseY", F_DeviceMouseY, 1},
    {"device_mouse_y", F_DeviceMouseY, 1},
};
// A const at namespace scope is local to its file by default; the extern declaration in the header
// makes this one visible elsewhere.
const BuiltinTable DeviceMouse_Builtins = kDeviceMouseBuiltins;

constexpr BuiltinRow kMouseBuiltins[] = {
    {"mouse_check_button", F_MouseCheckButton, 1},
    {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
    {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
};
const BuiltinTable Mouse_Builtins = kMouseBuiltins;
