#pragma once
// Names of the misc group whose owners are the extension, window, process and clipboard built-ins.
// They hold their places in the function table with a body that leaves the result undefined until
// those owners bring the real ones.

#include "Files/Code/Code_Function.h"

// external_define … external_call8: registered only while extension calls are enabled.
extern const BuiltinTable MiscPending_ExternalBuiltins;
// window_handle, window_device.
extern const BuiltinTable MiscPending_WindowBuiltins;
// set_program_priority, set_application_title.
extern const BuiltinTable MiscPending_ProcessBuiltins;
// clipboard_has_text, clipboard_set_text, clipboard_get_text.
extern const BuiltinTable MiscPending_ClipboardBuiltins;
// extension_get_string.
extern const BuiltinTable MiscPending_ExtensionBuiltins;
