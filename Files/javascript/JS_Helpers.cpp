// Shared pieces of the object model: native function objects, accessor pairs over built-in
// variables, SameValue and ToBoolean.
#include <cmath>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/javascript/JS_Object.h"

namespace {

// Builds the native function objects and accessor pairs that scripts see, and answers a few value
// questions for the rest of the object model. Both function makers start from the same bare
// function with its instance test set, then record the routine to run in different places. The
// pair builders call them and store the results in the pair's two internal slots. Objects under
// construction are held by a ContextStackScope, because later steps allocate. The comparison,
// truth and separator tests at the end share no state with this.
CScriptRef* NewFunctionObject(ScriptValue* value) {
    CScriptRef* function = ScriptValue_NewScriptRef(value);
    function->hasInstance = JS_ScriptFunction_HasInstance;
    return function;
}

}  // namespace

// Leaves construct alone, so a caller that wants a constructor sets it afterwards, as
// JS_InitNumber does. g_JSPrototypes.function is read here, so it has to be set up before the
// first call.
CScriptRef* JS_NewNativeFunction(TRoutine entry, int32_t length) {
    ScriptValue value;
    CScriptRef* function = NewFunctionObject(&value);
    // The scope ends on return; the caller must make the function reachable before it allocates
    // again.
    ContextStackScope keep(function);
    function->prototype = g_JSPrototypes.function;
    GC_WriteBarrier(function, function->prototype);
    JS_SetOrdinary(function, "Function");
    function->nativeFunction = entry;
    ScriptValue count = ScriptValue::Real(length);
    JS_DefineValue(function, "length", &count, 0);
    return function;
}

// Unlike JS_NewNativeFunction, this keeps the routine as a pointer property instead of in
// nativeFunction, and sets neither class name nor prototype itself.
CScriptRef* JS_NewVariableAccessorFunction(void* routine, int32_t length) {
    ScriptValue value;
    CScriptRef* function = NewFunctionObject(&value);
    ContextStackScope keep(function);
    function->construct = JS_ConstructPlainObject;
    ScriptValue count = ScriptValue::Real(length);
    function->AddValue("length", &count, 0);
    function->AddPtr("[[Call_Cpp_Builtin]]", routine, 0);
    return function;
}

namespace {
// A new accessor pair: two unset halves, then the functions made by make (each kept reachable).
template <typename Make>
VLObjectBase* PairOf(bool hasGetter, bool hasSetter, Make make) {
    VLObjectBase* pair = JS_NewAccessorPair(nullptr, nullptr);
    ContextStackScope keep(pair);
    for (int32_t n = 0; n < 2; ++n) {
        if (!(n == 0 ? hasGetter : hasSetter)) continue;
        ScriptValue half;
        half.kind = VALUE_ACCESSOR;
        // The half goes straight into the rooted pair, so the getter stays reachable while the
        // setter is being made.
        half.obj = make(n);
        *JS_InternalSlot(pair, n) = half;
        GC_WriteBarrier(pair, half.obj);
    }
    return pair;
}
}  // namespace

// A null routine leaves its half unset: a getter with no setter gives a pair whose slot 1 is
// empty.
VLObjectBase* JS_CreateAccessor(BuiltinGetter getter, BuiltinSetter setter) {
    return PairOf(getter != nullptr, setter != nullptr, [&](int32_t n) -> VLObjectBase* {
        return n == 0 ? JS_NewVariableAccessorFunction(reinterpret_cast<void*>(getter), 0)
                      : JS_NewVariableAccessorFunction(reinterpret_cast<void*>(setter), 1);
    });
}

// Both halves are made without a null check, so both routines are expected.
VLObjectBase* JS_CreateNativeAccessor(TRoutine getter, TRoutine setter) {
    return PairOf(true, true,
                  [&](int32_t n) -> VLObjectBase* { return JS_NewNativeFunction(n == 0 ? getter : setter, 0); });
}

void JS_ConstructPlainObject(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_Clear(&result);
    JS_MakePlainObject(&result);
}

bool JS_SameValue(const ScriptValue* a, const ScriptValue* b) {
    const uint32_t kind = a->Kind();
    // Kinds must match exactly, so a real 1 and an int32 1 differ.
    if (kind != b->Kind() || kind > VALUE_NULL) return false;
    switch (kind) {
        case VALUE_REAL: return a->real == b->real;
        case VALUE_INT32: return a->v32 == b->v32;
        case VALUE_INT64: return a->v64 == b->v64;
        case VALUE_STRING: {
            const char* x = ScriptValue_GetCString(a);
            const char* y = ScriptValue_GetCString(b);
            // A null text compares as an empty one.
            return std::strcmp(x ? x : "", y ? y : "") == 0;
        }
        case VALUE_UNDEFINED:
        case VALUE_NULL: return true;
        case VALUE_OBJECT: return a->obj == b->obj;
        default: return false;
    }
}

bool JS_ToBoolean(const ScriptValue* value) {
    switch (value->Kind()) {
        // Zero of either sign and NaN are false.
        case VALUE_REAL: return !(value->real == 0.0 || std::isnan(value->real));
        case VALUE_INT32: return value->v32 != 0;
        case VALUE_INT64: return value->v64 != 0;
        case VALUE_STRING: {
            const char* text = ScriptValue_GetCString(value);
            // Only the length matters: "0" is true, "" is false.
            return text && *text;
        }
        case VALUE_UNDEFINED:
        case VALUE_NULL: return false;
        case VALUE_OBJECT: return true;
        case VALUE_BOOL: return value->real != 0.0;
        default: Error_Fatal("unhandled type (%d) for JS_ToBoolean", static_cast<int>(value->Kind())); return false;
    }
}

// Returns the index just past the separator when it stands at q, otherwise -1. With "a,b", q = 1
// and ",", the result is 2. An empty separator matches at q itself.
int32_t JS_SplitMatchString(const char* text, int32_t q, const char* separator) {
    if (!text || !separator || q < 0) return -1;
    const size_t r = std::strlen(separator);
    // Keeps memcmp inside text; the cast is sound because a negative q has already returned.
    if (static_cast<size_t>(q) + r > std::strlen(text)) return -1;
    return std::memcmp(text + q, separator, r) == 0 ? q + static_cast<int32_t>(r) : -1;
}
