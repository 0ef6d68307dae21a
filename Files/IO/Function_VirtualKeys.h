#pragma once
// The virtual-key built-ins over the table of Files/IO/IO_VirtualKeys.h. Scripts hold a key as
// its slot + 1; a handle outside 1..128 is reported as "Illegal virtual key handle".

#include "Files/Code/Code_Function.h"

void F_VirtualKeyAdd(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VirtualKeyDelete(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VirtualKeyShow(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_VirtualKeyHide(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Velunor_AddVirtualKey / virtual_key_add, then the delete, show and hide pairs. The "Velunor.."
// group lists it among its display built-ins, after display_get_dpi_y.
extern const BuiltinTable VirtualKeys_Builtins;
