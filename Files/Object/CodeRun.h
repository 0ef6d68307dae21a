#pragma once
// The one entry through which the runner runs a code unit for a self and an other instance,
// whatever the unit holds: a compiled function, bytecode for the interpreter or a constant value.

#include <cstdint>

class VLObjectBase;
struct CCode;
struct ScriptValue;

bool Code_Execute(VLObjectBase* self, VLObjectBase* other, CCode* code, ScriptValue* result, int32_t callFlags);
bool Code_ExecuteChecked(VLObjectBase* self, VLObjectBase* other, CCode* code, ScriptValue* result, int32_t callFlags);
bool Code_ExecuteOrError(VLObjectBase* self, VLObjectBase* other, CCode* code, ScriptValue* result, int32_t callFlags);
