#pragma once
// Registration of the input built-ins. They fall into blocks of two registration groups; start-up
// calls each block at its place in the group's order:
//
// "Interaction.." group, after the input dialogs:
//   1. Function_IO_RegisterInput          keyboard_get_numlock ... mouse_wheel_down
//   2. newer engine model: Function_KeyboardVirtual_Register (Function_Keyboard.h);
//      older model: the joystick built-ins instead
//   3. Function_IO_RegisterControl        keyboard_clear ... browser_input_capture
//      (the GPIO stubs follow)
//   4. newer engine model: Function_Gestures_Register (Function_Gestures.h), last in the group
// "Velunor.." group:
//   Function_VirtualKeys_Register (Function_VirtualKeys.h) among the display built-ins, and
//   Function_DeviceMouse_Register (Function_Mouse.h) with the names implemented elsewhere.

#include "Files/Code/Code_Function.h"

// io_clear: pumps window messages, then clears the keyboard string, every key and the mouse.
void F_IOClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// io_handle: pumps window messages.
void F_IOHandle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// browser_input_capture: nothing to capture outside a browser.
void F_BrowserInputCapture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

void Function_IO_RegisterInput();
void Function_IO_RegisterControl();
