// The variable reflection built-ins ("Misc.." group): test for, read, write and list variables by
// name on the global object or on an instance. A built-in variable's name is looked up first, then
// the script variable names; the writing built-ins add a name that is new.

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Function_VariableReflection.h"
#include "Files/Variable/Variable_Globals.h"

namespace {

constexpr int32_t kNoIndex = static_cast<int32_t>(0x80000000u);
constexpr int32_t kGlobalTarget = -5;
// A name kind for Variable_GetName, separate in meaning from the target number above although both
// are -5.
constexpr int32_t kGlobalNames = -5;
constexpr int32_t kInstanceNames = -1;

// The id a name has on an object: a built-in's id, else 100000 + its slot; -1 when unknown.
int32_t ResolveId(VLObjectBase* object, const char* name, bool add) {
    // Built-in names win, so a script variable is not added under one of them, even with add set.
    int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) return builtin;
    int32_t slot = add ? Variable_FindOrAddName(object, name) : Variable_FindName(object, name);
    // Slot 3 becomes 100003, which keeps script variables clear of the built-in ids.
    return slot < 0 ? -1 : VARIABLE_SLOT_BASE + slot;
}

// Variable_InitBuiltins adds the per-instance names first, so their ids are those below the count;
// the id of score, for one, is not.
bool IsInstanceBuiltin(int32_t id) { return id >= 0 && id < Variable_InstanceBuiltinCount; }

// Reads a variable; true when the read succeeded with a set value.
bool ReadSet(VLObjectBase* object, int32_t id, ScriptValue* out) {
    // The caller frees out in both outcomes, since false can also follow a read that succeeded but
    // found an unset value.
    return Variable_GetValue(object, id, kNoIndex, out) && out->Kind() != VALUE_UNSET;
}

void UnsetToUndefined(ScriptValue& result) {
    if (result.Kind() == VALUE_UNSET) result = ScriptValue();
}

void F_VariableGlobalExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Bool(false);
    int32_t id = ResolveId(g_GlobalObject, VLGetString(args, 0), false);
    if (id < 0 || IsInstanceBuiltin(id) || !g_GlobalObject) return;
    ScriptValue value;
    result = ScriptValue::Bool(ReadSet(g_GlobalObject, id, &value));
    ScriptValue_Free(&value);
}

void F_VariableGlobalGet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t id = ResolveId(g_GlobalObject, VLGetString(args, 0), false);
    if (id < 0 || IsInstanceBuiltin(id)) return;
    // Ids below BUILTIN_VARIABLE_ID_END take the built-in path; the rest are 100000 + slot and go
    // to Variable_GlobalGet.
    if (id < BUILTIN_VARIABLE_ID_END)
        Variable_GetValue(g_GlobalObject, id, kNoIndex, &result);
    else
        Variable_GlobalGet(id, kNoIndex, &result);
    UnsetToUndefined(result);
}

void F_VariableGlobalSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = VLGetString(args, 0);
    int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) {
        // A per-instance name is dropped without a report, and the return keeps it from being
        // added as a script global.
        if (!IsInstanceBuiltin(builtin)) Variable_SetValue(g_GlobalObject, builtin, kNoIndex, &args[1]);
        return;
    }
    if (!g_GlobalObject) return;
    int32_t slot = Variable_FindOrAddName(g_GlobalObject, name);
    if (slot >= 0) Variable_GlobalSet(VARIABLE_SLOT_BASE + slot, kNoIndex, &args[1]);
}

void F_VariableInstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    result = ScriptValue::Bool(false);
    const char* name = VLGetString(args, 1);
    InstanceIterator it;
    it.Init(VLGetInt32(args, 0), self, other);
    // The target may denote several instances, as an object index does; the first live one that
    // has a set value settles the answer.
    for (CInstance* instance = it.Current(); instance; it.Next(), instance = it.Current()) {
        if (!instance->IsLive()) continue;
        int32_t id = ResolveId(instance, name, false);
        if (id < 0) continue;
        ScriptValue value;
        bool found = ReadSet(instance, id, &value);
        // Released on each round, found or not, and before the early return.
        ScriptValue_Free(&value);
        if (found) {
            result = ScriptValue::Bool(true);
            return;
        }
    }
}

void F_VariableInstanceGet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t target = VLGetInt32(args, 0);
    // Numbers below INSTANCE_ID_BASE, such as object index 0, find no instance here and read as
    // undefined.
    CInstance* instance = target >= INSTANCE_ID_BASE ? Instance_FindById(target) : nullptr;
    if (instance) {
        int32_t id = ResolveId(instance, VLGetString(args, 1), false);
        if (id >= 0) Variable_GetValue(instance, id, kNoIndex, &result);
    }
    UnsetToUndefined(result);
}

void F_VariableInstanceSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t target = VLGetInt32(args, 0);
    CInstance* instance = target >= INSTANCE_ID_BASE ? Instance_FindById(target) : nullptr;
    // Leaving here, before ResolveId with add set, means a write to a missing instance registers
    // no name.
    if (!instance) return;
    int32_t id = ResolveId(instance, VLGetString(args, 1), true);
    if (id >= 0) Variable_SetValue(instance, id, kNoIndex, &args[2]);
}

// -5 selects the global object with global names, an id the instance with instance names.
VLObjectBase* SelectObject(int32_t target, int32_t* nameKind) {
    if (target == kGlobalTarget) {
        *nameKind = kGlobalNames;
        return g_GlobalObject;
    }
    *nameKind = kInstanceNames;
    // Negative targets other than -5 give null, which the callers below answer with an empty array
    // or a count of -1.
    return target >= 0 ? Instance_FindById(target) : nullptr;
}

void F_VariableInstanceGetNames(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t kind = 0;
    VLObjectBase* object = SelectObject(VLGetInt32(args, 0), &kind);
    int32_t count = object && object->variables ? static_cast<int32_t>(object->variables->size()) : 0;
    // The array is made before the count is tested, so a missing object still yields an empty
    // array.
    ScriptValue_MakeRealArray(&result, 0, nullptr);
    if (count == 0) return;
    int32_t i = 0;
    for (const auto& entry : *object->variables) {
        ScriptValue name;
        // The key of an entry is the bare slot while Variable_GetName takes the id, so slot 0 is
        // asked for as 100000.
        ScriptValue_SetString(&name, Variable_GetName(nullptr, kind, VARIABLE_SLOT_BASE + entry.first));
        ScriptValue_SetElement(&result, &name, i++);
        ScriptValue_Free(&name);
    }
}

void F_VariableInstanceNamesCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t kind = 0;
    VLObjectBase* object = SelectObject(VLGetInt32(args, 0), &kind);
    // -1 means no object or no variable storage; storage that exists but is empty gives 0.
    Result_SetReal(result, object && object->variables ? static_cast<double>(object->variables->size()) : -1.0);
}

}  // namespace

// The last number is the argument count and must cover the highest args index the function reads:
// variable_instance_set reads args[2] and has 3.
constexpr BuiltinRow kVariableReflectionBuiltins[] = {
    {"variable_global_exists", F_VariableGlobalExists, 1},
    {"variable_global_get", F_VariableGlobalGet, 1},
    {"variable_global_set", F_VariableGlobalSet, 2},
    {"variable_instance_exists", F_VariableInstanceExists, 2},
    {"variable_instance_get", F_VariableInstanceGet, 2},
    {"variable_instance_set", F_VariableInstanceSet, 3},
    {"variable_instance_get_names", F_VariableInstanceGetNames, 1},
    {"variable_instance_names_count", F_VariableInstanceNamesCount, 1},
};
const BuiltinTable VariableReflection_Builtins = kVariableReflectionBuiltins;
