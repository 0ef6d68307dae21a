/*
 * Key questions from scripts take two routes. The ordinary checks and the key map go to the input
 * layer, whose states change from frame to frame, while the direct check and Num Lock ask the host
 * at the moment of the call. A synthesised key crosses both: it is handed to the host and becomes
 * visible to the ordinary checks only after a pump and a frame.
 */
#include "Files/IO/Function_Keyboard.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"
#include "host/input/Input.h"

namespace {

// The result stays as the caller passed it, so even the status and height queries answer no
// number.
void F_KeyboardVirtualNothing(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

}  // namespace

void F_KeyboardCheck(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Keyboard_Check(VLGetInt32(args, 0)));
}

void F_KeyboardCheckPressed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Keyboard_CheckPressed(VLGetInt32(args, 0)));
}

void F_KeyboardCheckReleased(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Keyboard_CheckReleased(VLGetInt32(args, 0)));
}

void F_KeyboardCheckDirect(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int key = VLGetInt32(args, 0);
    // The range is tested first, so the host is asked only about codes from 0 to kIOKeyCount - 1,
    // and others read as not down.
    Result_SetBool(result, key >= 0 && key < kIOKeyCount && HostInput_IsKeyDown(key));
}

void F_KeyboardGetMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // A key without a mapping answers its own code. After 37 is mapped to 65, asking for 37 gives
    // 65, while 300, outside the key range, gives 300.
    Result_SetReal(result, IO_GetKeyMap(VLGetInt32(args, 0)));
}

void F_KeyboardSetMap(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The first argument is the incoming key and the second the code it will count as. The checks
    // then find the press only under the second.
    IO_SetKeyMap(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

void F_KeyboardUnsetMap(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { IO_ResetKeyMap(); }

void F_KeyboardGetNumlock(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetBool(result, HostInput_NumLockOn());
}

void F_KeyboardSetNumlock(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    bool on = VLGetBool(args, 0);
    // The host is asked to act only on a real change, so repeating a call with the same value does
    // nothing.
    if (HostInput_NumLockOn() != on) HostInput_SetNumLock(on);
}

// Synthesised keys arrive as window messages, so they pass through the key map and show in the
// next frame like a real key.
void F_KeyboardKeyPress(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    HostInput_SynthesiseKey(VLGetInt32(args, 0), true);
}

// A press made by keyboard_key_press needs this counterpart, since each of the two calls sends
// only its own half of the stroke.
void F_KeyboardKeyRelease(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    HostInput_SynthesiseKey(VLGetInt32(args, 0), false);
}

constexpr BuiltinRow kKeyboardVirtualBuiltins[] = {
    {"keyboard_virtual_show", F_KeyboardVirtualNothing, 4},
    {"keyboard_virtual_hide", F_KeyboardVirtualNothing, 0},
    {"keyboard_virtual_status", F_KeyboardVirtualNothing, 0},
    {"keyboard_virtual_height", F_KeyboardVirtualNothing, 0},
};
const BuiltinTable KeyboardVirtual_Builtins = kKeyboardVirtualBuiltins;

constexpr BuiltinRow kKeyboardBuiltins[] = {
    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
    {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
    {"keyboard_key_press", F_KeyboardKeyPress, 1},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_KeyboardCheck, 1},
    {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1},
    {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
};
const BuiltinTable Keyboard_Builtins = kKeyboardBuiltins;
