#pragma once
// Names of the misc group whose owners are the window, process and clipboard built-ins.
// They hold their places in the function table with a body that leaves the result undefined until
// those owners bring the real ones.

#include "Files/Code/Code_Function.h"

// window_handle, window_device.
extern const BuiltinTable MiscPending_WindowBuiltins;
// set_program_priority, set_application_title.
extern const BuiltinTable MiscPending_ProcessBuiltins;
// clipboard_has_text, clipboard_set_text, clipboard_get_text.
extern const BuiltinTable MiscPending_ClipboardBuiltins;
