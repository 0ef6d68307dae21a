#pragma once
// The mouse built-ins: buttons and wheel of the frame for the mouse (device 0) and for any pointer
// device and the device positions in room coordinates. The mouse_ names are rows of Mouse_Builtins
// in the "Interaction.." group; the device_mouse_ names and their Velunor_ aliases rows of
// DeviceMouse_Builtins in the "Velunor.." group.

#include "Files/Code/Code_Function.h"

// mouse_check_button … mouse_wheel_down.
extern const BuiltinTable Mouse_Builtins;

void F_MouseCheckButton(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MouseCheckButtonPressed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MouseCheckButtonReleased(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MouseWheelUp(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MouseWheelDown(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

void F_DeviceMouseCheckButton(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DeviceMouseCheckButtonPressed(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                     ScriptValue* args);
void F_DeviceMouseCheckButtonReleased(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                      ScriptValue* args);
void F_DeviceMouseX(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DeviceMouseY(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Velunor_MouseCheckButton and device_mouse_check_button, the pressed and released pairs, then
// Velunor_MouseX / device_mouse_x and Velunor_MouseY / device_mouse_y.
extern const BuiltinTable DeviceMouse_Builtins;
