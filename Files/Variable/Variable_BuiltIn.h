#pragma once
// The built-in variable registry: fills the built-in variables' table (Files/Code/
// BuiltinVariableTable.h) in its fixed order, and reads and writes variables of other targets. A
// variable's id is its position in the table; compiled code resolves names to ids once and then
// reads and writes through Variable_GetValue and Variable_SetValue.

#include <cstdint>
#include <span>

#include "Files/Base/AreaModule.h"
#include "Files/Code/BuiltinVariableTable.h"

class VLObjectBase;
class CInstance;
struct ScriptValue;

// The per-instance group ends here: ids below belong to instances, ids from here up are global.
extern int32_t Variable_InstanceBuiltinCount;
// Set after a target lookup that found no instance.
extern uint8_t Variable_TargetNotFound;

// Fills the table in its fixed order: the per-instance group, then the global group with the
// platform's six at its end. Each name takes its getter and setter from the first of the modules'
// variable rows that names it; a name no row names stays a placeholder that reads undefined and
// refuses writes, keeping its id in place. Start-up passes Runner_Modules().
void Variable_InitBuiltins(std::span<const AreaModule* const> modules);
// Empties the table and the global variables' flags.
void Variable_FreeBuiltins();

// Targets: -3 all, 0..99999 an object index (with descendants), 100000 and up an instance id.
bool Variable_TryGetFromTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out);
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const ScriptValue* value);
bool Variable_GetSlotFromTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out);
bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, const ScriptValue* value);
const char* Variable_TargetObjectName(int32_t target);

// The conversions every setter shares.
double Variable_RealOf(const ScriptValue* value);
// Rounded half to even; NaN, infinities and values outside int32 give 0.
int32_t Variable_RoundedInt(const ScriptValue* value);
int32_t Variable_RoundedSingle(const ScriptValue* value);
bool Variable_Flag(const ScriptValue* value);
float Variable_FloatField(const ScriptValue* value);
int32_t Variable_ClampElement(int32_t arrayIndex, int32_t lastElement);
