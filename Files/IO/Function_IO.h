#pragma once
// The tables of the input built-ins. They fall into blocks of two registration groups, each table
// listed at its place in the group's order:
//
// "Interaction.." group, after the input dialogs:
//   1. Keyboard_Builtins (Function_Keyboard.h)   keyboard_get_numlock ... keyboard_check_direct
//      Mouse_Builtins (Function_Mouse.h)         mouse_check_button ... mouse_wheel_down
//   2. newer engine model: KeyboardVirtual_Builtins (Function_Keyboard.h);
//      older model: the joystick built-ins instead
//   3. IO_ControlBuiltins                 keyboard_clear ... browser_input_capture
//      (the GPIO stubs follow)
//   4. newer engine model: Gestures_Builtins (Function_Gestures.h), last in the group
// "Velunor.." group:
//   VirtualKeys_Builtins (Function_VirtualKeys.h) among the display built-ins, and
//   DeviceMouse_Builtins (Function_Mouse.h) with the names implemented elsewhere.

#include "Files/Code/Code_Function.h"

// io_clear: pumps window messages, then clears the keyboard string, every key and the mouse.
void F_IOClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// io_handle: pumps window messages.
void F_IOHandle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// browser_input_capture: nothing to capture outside a browser.
void F_BrowserInputCapture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The clears and waits of the keyboard and the mouse, and the double-click switch (read only when
// an argument is given).
void F_KeyboardClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MouseClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DeviceMouseDbclickEnable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardWait(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MouseWait(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The input control run of the "Interaction.." group (after the virtual keyboard built-ins):
// keyboard_clear … browser_input_capture.
extern const BuiltinTable IO_ControlBuiltins;
