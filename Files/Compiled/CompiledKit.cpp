/*
 * Gives compiled game code plain functions over the runner's variable access, function calls,
 * comparisons and link record. The variable helpers pass ARRAY_INDEX_NONE, so their accesses carry
 * no array index; reads return a value and writes pass the caller's value by address. A built-in
 * outside the load's bindings is reached in two steps: FindBuiltinOnce yields its index, which
 * CallIndex then takes with the arguments.
 */
#include "Files/Compiled/CompiledKit.h"

#include "Files/Support/Support_Math.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace compiled {

ScriptValue GetSlotOf(int32_t target, int32_t slot) {
    ScriptValue value;
    Variable_GetSlotFromTarget(target, slot, ARRAY_INDEX_NONE, &value);
    return value;
}

void SetSlotOn(int32_t target, int32_t slot, const ScriptValue& value) {
    Variable_SetSlotOnTarget(target, slot, ARRAY_INDEX_NONE, &value);
}

ScriptValue ReadVariable(CInstance* self, int32_t id) {
    ScriptValue value;
    Variable_GetValue(self, id, ARRAY_INDEX_NONE, &value);
    return value;
}

void WriteVariable(CInstance* self, int32_t id, const ScriptValue& value) {
    Variable_SetValue(self, id, ARRAY_INDEX_NONE, &value);
}

ScriptValue ReadVariableOf(int32_t target, int32_t id) {
    ScriptValue value;
    Variable_GetFromTarget(target, id, ARRAY_INDEX_NONE, &value);
    return value;
}

void WriteVariableOn(int32_t target, int32_t id, const ScriptValue& value) {
    Variable_SetOnTarget(target, id, ARRAY_INDEX_NONE, &value);
}

// The list's backing array lives only until the end of the caller's full expression, so the
// argument pointers must not be kept after that.
ScriptValue* CallIndex(CInstance* self, CInstance* other, int32_t index, ScriptValue* result,
                       std::initializer_list<ScriptValue*> args) {
    return Function_CallByIndex(self, other, result, static_cast<int>(args.size()), index,
                                const_cast<ScriptValue**>(args.begin()));
}

// A negative index means not found yet. A failed search puts -1 back, so if Error_Fatal returns,
// the next call searches again.
int32_t FindBuiltinOnce(CompiledBuiltinEntry& entry) {
    if (entry.index < 0 && !Function_Find(entry.name, &entry.index)) {
        entry.index = -1;
        Error_Fatal("Unable to find function %s", entry.name);
    }
    return entry.index;
}

ScriptValue& ArgumentAt(int argc, ScriptValue** args, int i) {
    if (i < argc && args) return *args[i];
    Error_Fatal("referencing argument index out of range %d", i);
    static ScriptValue missing;
    // Every miss shares this one object, so it is cleared each time to drop what an earlier caller
    // wrote through the reference.
    ScriptValue_Clear(&missing);
    return missing;
}

bool Equal(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, g_MathEpsilon, 0) == 0; }
bool Less(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, g_MathEpsilon, 1) < 0; }
bool Greater(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, g_MathEpsilon, 1) > 0; }

CompiledGameLink* LinkStore(CompiledGameLink* link, CompiledFunction* functions, intptr_t functionCount,
                            CompiledVariableEntry** variables, CompiledBuiltinEntry** builtins,
                            intptr_t gameVariableCount, intptr_t dataImageSize) {
    link->dataImage = nullptr;
    link->dataImageSize = dataImageSize;
    link->globalCount = gameVariableCount;
    link->instanceCount = gameVariableCount;
    link->functionCount = functionCount;
    link->variables = variables;
    link->builtins = builtins;
    link->functions = functions;
    // The address of the head is stored, not its present value, so later changes to the head show
    // through the record.
    link->callStackHead = &g_DebugStackHead;
    return link;
}

}  // namespace compiled
