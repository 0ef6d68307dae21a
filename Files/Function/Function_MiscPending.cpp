#include "Files/Function/Function_MiscPending.h"

namespace {

// The result stays as the caller made it: undefined.
void F_Pending(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

constexpr BuiltinRow kWindowBuiltins[] = {
    {"window_handle", F_Pending, 0},
    {"window_device", F_Pending, 0},
};

constexpr BuiltinRow kProcessBuiltins[] = {
    {"set_program_priority", F_Pending, 1},
    {"set_application_title", F_Pending, 1},
};

constexpr BuiltinRow kClipboardBuiltins[] = {
    {"clipboard_has_text", F_Pending, 0},
    {"clipboard_set_text", F_Pending, 1},
    {"clipboard_get_text", F_Pending, 0},
};

}  // namespace

const BuiltinTable MiscPending_WindowBuiltins = kWindowBuiltins;
const BuiltinTable MiscPending_ProcessBuiltins = kProcessBuiltins;
const BuiltinTable MiscPending_ClipboardBuiltins = kClipboardBuiltins;
