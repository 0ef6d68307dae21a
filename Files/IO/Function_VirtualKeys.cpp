/*
 * Lets scripts add, delete, show and hide virtual keys. Adding passes five integers to the key
 * table and returns a handle; the other three calls take that handle and reach the table only once
 * it has passed the range check.
 */
#include "Files/IO/Function_VirtualKeys.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/IO/IO_VirtualKeys.h"

namespace {

// A handle names a slot of the table (slot + 1); anything else is reported and ignored.
bool ValidHandle(int handle) {
    // Handles start at 1 for slot 0, so 0 is refused and the upper bound is inclusive. The check
    // covers the range only, not whether the slot holds a key.
    if (handle >= 1 && handle <= kVirtualKeyCount) return true;
    Error_Report("Illegal virtual key handle", false);
    return false;
}

}  // namespace

void F_VirtualKeyAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int handle = IO_VirtualKeyAdd(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3),
                                  VLGetInt32(args, 4));
    // The integer handle is stored as a real; VLGetInt32 turns it back in the later calls.
    Result_SetReal(result, handle);
}

// Leaves the result untouched, as show and hide do.
void F_VirtualKeyDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int handle = VLGetInt32(args, 0);
    if (ValidHandle(handle)) IO_VirtualKeyDelete(handle);
}

void F_VirtualKeyShow(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int handle = VLGetInt32(args, 0);
    if (ValidHandle(handle)) IO_VirtualKeyShow(handle);
}

void F_VirtualKeyHide(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int handle = VLGetInt32(args, 0);
    if (ValidHandle(handle)) IO_VirtualKeyHide(handle);
}

constexpr BuiltinRow kVirtualKeysBuiltins[] = {
    {"Velunor_AddVirtualKey", F_VirtualKeyAdd, 5},       {"virtual_key_add", F_VirtualKeyAdd, 5},
    {"Velunor_DeleteVirtualKey", F_VirtualKeyDelete, 1}, {"virtual_key_delete", F_VirtualKeyDelete, 1},
    {"Velunor_ShowVirtualKey", F_VirtualKeyShow, 1},     {"virtual_key_show", F_VirtualKeyShow, 1},
    {"Velunor_HideVirtualKey", F_VirtualKeyHide, 1},     {"virtual_key_hide", F_VirtualKeyHide, 1},
};
const BuiltinTable VirtualKeys_Builtins = kVirtualKeysBuiltins;
