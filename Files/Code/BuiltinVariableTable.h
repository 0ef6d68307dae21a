#pragma once
// The built-in variables' table: one entry per variable the runner provides (x, room, argument0,
// current_time ...), a variable's id being its position. Values, names and new instances read it
// here; the variable area (Files/Variable/Variable_BuiltIn.h) fills it in its fixed order from the
// areas' variable rows.

#include <cstdint>

#include "Files/Base/AreaModule.h"

class VLObjectBase;
struct ScriptValue;

constexpr int32_t BUILTIN_VARIABLE_LIMIT = 500;
constexpr int32_t BUILTIN_VARIABLE_ID_END = 10000;  // ids from here up to 99999 name nothing

struct BuiltinVariable {
    char* name;  // owned copy
    BuiltinGetter getter;
    BuiltinSetter setter;  // null: read-only
    uint8_t canSet;
};

// Appends an entry; past the limit it reports the fault on the console and adds nothing.
void Variable_AddBuiltin(const char* name, BuiltinGetter getter, BuiltinSetter setter);
// Frees every entry and the name index: the table is empty.
void Variable_ClearBuiltins();
int32_t Variable_FindBuiltin(const char* name);
const char* Variable_BuiltinName(int32_t id);
int32_t Variable_BuiltinCount();
const BuiltinVariable& Variable_BuiltinEntry(int32_t id);
// The name index (for its capacity and count).
int32_t Variable_BuiltinIndexCapacity();
// True for the names of the built-in variables that stand on the global object rather than on
// each instance of the object model.
bool Variable_IsGlobalBuiltIn(const char* name);

// Reads and writes built-in id (below BUILTIN_VARIABLE_ID_END) through its entry, and a script
// variable kept in an object's slots (id 100000 + slot) through the object.
bool Variable_GetValue(VLObjectBase* self, int32_t id, int32_t arrayIndex, ScriptValue* out);
bool Variable_SetValue(VLObjectBase* self, int32_t id, int32_t arrayIndex, const ScriptValue* value);
