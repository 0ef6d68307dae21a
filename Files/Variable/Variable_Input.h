#pragma once
// The input variables of the global group: keyboard_key, keyboard_lastkey, keyboard_lastchar,
// keyboard_string, mouse_button, mouse_lastbutton (read and written) and mouse_x, mouse_y (read
// only). Their values live in the input layer (Files/IO/IO_Input.h).

#include "Files/Code/RuntimeHooks.h"

// The getter and setter (null: read-only) of an input variable; false for any other name.
bool Variable_InputAccessors(const char* name, BuiltinGetter* getter, BuiltinSetter* setter);
