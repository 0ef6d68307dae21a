/*
 * Lets compiled game code call a built-in by its registry index and create the objects it needs.
 * Function_CallByIndex looks up the record, lays the arguments out as one contiguous array, clears
 * the result and runs the function while the shared current-built-in record and name point at it.
 * The object helpers allocate an object, and two of them also store it in a value. The table at
 * the end offers debug_get_callstack, which walks the debug frame chain.
 */
#include "Files/Code/CompiledInterface.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Files/Code/CodeSeams.h"
#include "Files/Base/DebugStack.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Base/ProfileMarkers.h"

const BuiltinFunction* g_CurrentBuiltin = nullptr;

namespace {

constexpr int kStackArguments = 32;

}  // namespace

ScriptValue* Function_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int argc, int32_t index,
                                  ScriptValue** args) {
    // Shallow copies: the caller keeps owning the argument values and frees them. Built-ins read
    // their arguments by position up to their registered count; bytecode may pass fewer, so the
    // positions past argc read as undefined (a type error in the fetchers, never memory past the
    // arguments).
    const BuiltinFunction* record = Function_Record(index);
    // A built-in registered with 3 arguments and called with 1 gets filled = 3: one copied value
    // and two undefined ones. With more arguments than registered, filled stays at argc.
    int filled = argc;
    if (record && record->argumentCount > argc) filled = record->argumentCount;
    // Raw bytes rather than ScriptValue objects, so no destructor runs on the shallow copies when
    // the call ends. More than 32 values go to the heap buffer instead.
    alignas(ScriptValue) unsigned char local[sizeof(ScriptValue) * kStackArguments];
    std::vector<unsigned char> spill;
    unsigned char* storage = local;
    if (filled > kStackArguments) {
        spill.resize(sizeof(ScriptValue) * static_cast<size_t>(filled));
        storage = spill.data();
    }
    auto* values = reinterpret_cast<ScriptValue*>(storage);
    for (int i = 0; i < argc; ++i) std::memcpy(static_cast<void*>(&values[i]), args[i], sizeof(ScriptValue));
    for (int i = argc; i < filled; ++i) new (&values[i]) ScriptValue();

    ScriptValue_Free(result);
    result->kind = VALUE_UNDEFINED;
    result->flags = 0;
    result->v64 = 0;

    // Built-ins nest: script_execute can run a script that calls another built-in. The outer
    // record and name are put back afterwards, so that later messages of the outer call name the
    // right function.
    const BuiltinFunction* saved = g_CurrentBuiltin;
    const char* savedName = Builtin_CurrentName();
    g_CurrentBuiltin = record;
    Builtin_SetCurrentName(record->name);
    {
        ProfileScope marker(kProfileBuiltin, static_cast<uint32_t>(index));
        // The function gets the real argc, not filled, so it can still tell how many arguments
        // were passed.
        record->function(*result, self, other, argc, values);
    }
    g_CurrentBuiltin = saved;
    Builtin_SetCurrentName(savedName);
    return result;
}

VLObjectBase* VM_CreateLocals(int32_t slotCount) {
    VLObjectBase* locals = VLObjectBase_Alloc(slotCount, VALUE_UNSET, false);
    locals->className = "Locals";
    locals->flags |= OBJECT_FLAG_SCOPE;
    locals->IndexSlots(slotCount);
    return locals;
}

VLObjectBase* ScriptValue_NewObject(ScriptValue* value) {
    VLObjectBase* object = VLObjectBase_Alloc(OBJECT_DEFAULT_SLOTS, VALUE_UNSET, false);
    value->kind = VALUE_OBJECT;
    value->flags = 0;
    value->obj = object;
    return object;
}

CScriptRef* ScriptValue_NewScriptRef(ScriptValue* value) {
    if (g_ObjectAllocationProbe) g_ObjectAllocationProbe();
    auto* reference = new CScriptRef();
    ObjectTable_Add(reference);
    reference->generation = 0;
    reference->touched = GC_CollectionNumber();
    GC_NoteNewObject(reference);
    value->kind = VALUE_OBJECT;
    value->flags = 0;
    value->obj = reference;
    return reference;
}

namespace {

void F_DebugGetCallstack(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    int count = DebugStack_Depth();
    ScriptValue_Free(&result);
    result.kind = VALUE_UNDEFINED;
    ScriptValue zero = ScriptValue::Real(0);
    // Writes count + 1 zeros, from the highest index down. The frames then overwrite the first
    // count entries, so the list ends with a 0: three frames give four elements.
    for (int i = count; i >= 0; --i) ScriptValue_SetElement(&result, &zero, i);
    int i = 0;
    for (const DebugStackFrame* frame = g_DebugStackHead; frame; frame = frame->previous, ++i) {
        std::string text = frame->name ? frame->name : "";
        // Frame lines count from 0 and are shown from 1, so a stored 11 reads ":12". A negative
        // line leaves only the name.
        if (frame->line >= 0) text += ":" + std::to_string(frame->line + 1);
        ScriptValue entry;
        ScriptValue_SetString(&entry, text.c_str());
        ScriptValue_SetElement(&result, &entry, i);
        ScriptValue_Free(&entry);
    }
}

}  // namespace

constexpr BuiltinRow kCompiledInterfaceBuiltins[] = {
    {"debug_get_callstack", F_DebugGetCallstack, 0},
};
const BuiltinTable CompiledInterface_Builtins = kCompiledInterfaceBuiltins;
