#pragma once
// The misc group's window, process and clipboard built-ins: the window's id and title, the
// program's scheduling priority, and the system clipboard's text.

#include "Files/Code/Code_Function.h"

// window_handle, window_device: ids, never addresses.
extern const BuiltinTable System_WindowBuiltins;
// set_program_priority, set_application_title.
extern const BuiltinTable System_ProcessBuiltins;
// clipboard_has_text, clipboard_set_text, clipboard_get_text.
extern const BuiltinTable System_ClipboardBuiltins;

// The nice value of a script priority -3 … 3 (idle … real time); anything else is normal (0).
int System_NiceOfPriority(int priority);
