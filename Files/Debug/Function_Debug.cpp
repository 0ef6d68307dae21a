/*
 * Adapts three script builtins to the debugging aids and the overlay, and exports them as one
 * table whose rows pair a script name with its handler.
 */
#include "Files/Debug/Function_Debug.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Debug/DebugAids.h"
#include "Files/Debug/DebugOverlay.h"

namespace {

// The three leave the result as the caller prepared it.
void F_ShowDebugMessage(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Debug_ShowMessage(argc > 0 ? args[0] : ScriptValue::Undefined());
}

void F_ShowDebugOverlay(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Without an argument the frame rate is switched off; testing argc first keeps args[0] from
    // being read.
    DebugOverlay_SetFrameRateShown(argc > 0 && VLGetBool(args, 0));
}

void F_DebugEvent(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Debug_Event(argc > 0 ? VLGetString(args, 0) : "");
}

constexpr BuiltinRow kDebugBuiltins[] = {
    {"show_debug_message", F_ShowDebugMessage, 1},
    {"show_debug_overlay", F_ShowDebugOverlay, 1},
    {"debug_event", F_DebugEvent, 1},
};

}  // namespace

const BuiltinTable Debug_Builtins = kDebugBuiltins;
