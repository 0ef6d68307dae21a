// Calls and construction: running script and native functions, getters and setters, the
// Arguments object, new and instanceof.
#include <cstring>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Base/ProfileMarkers.h"
#include "Files/Object/Instance.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Internal.h"

// RunScript compares this count before and after a call to learn whether functions were made that
// may still hold the call's locals.
int64_t g_JSFunctionsMade = 0;

namespace {

CInstance* AsInstance(VLObjectBase* object) { return Routine_Self(object); }

// The status the call functions return: 2 while an exception is unwinding, otherwise 0. JS_Call
// adds 1 for a callee that is not a function.
int Status() { return JS_Unwinding() ? 2 : 0; }

// The function's "length" as a count (0 when absent or not a number).
int32_t DeclaredLength(CScriptRef* function) {
    // A fixed length of 0 or more wins over the "length" property, which is read just for a
    // negative one. Both ways end in the range 0 to 65535, which bounds the padding RunScript
    // allocates.
    if (function->fixedLength >= 0) return function->fixedLength > 65535 ? 65535 : function->fixedLength;
    ScriptValue length;
    JS_GetProperty(function, &length, "length");
    const uint32_t kind = length.Kind();
    double n = 0;
    if (kind == VALUE_REAL)
        n = length.real;
    else if (kind == VALUE_INT32)
        n = length.v32;
    else if (kind == VALUE_INT64)
        n = static_cast<double>(length.v64);
    // Written as a negated test so that NaN gives 0 too, as do zero and negative lengths.
    // Fractions are cut off: 2.9 gives 2.
    if (!(n > 0)) return 0;
    return n > 65535 ? 65535 : static_cast<int32_t>(n);
}

// Runs a script function's code unit for self with the arguments given, padded with undefined up
// to padTo.
void RunScript(CScriptRef* function, VLObjectBase* self, ScriptValue* result, int argc, ScriptValue* args,
               int32_t padTo) {
    CCode* code = function->code;
    VLObjectBase* locals = VM_CreateLocals(code->localsCount);
    // Held for the whole run, since the locals are reachable just from here until the code or a
    // function it makes refers to them.
    ContextStackScope keepLocals(locals);
    // The outer scope of the function's locals, which outer-local reads walk.
    if (function->scope.Kind() == VALUE_OBJECT && function->scope.obj) {
        locals->prototype = function->scope.obj;
        // The prototype is set by a plain pointer store, so the collector has to be told of the
        // new reference separately.
        GC_WriteBarrier(locals, locals->prototype);
    }

    std::vector<ScriptValue> padded;
    int count = argc;
    ScriptValue* passed = args;
    if (padTo > argc) {
        padded.resize(static_cast<size_t>(padTo));
        // Copied as raw bytes, so the padded cells share what the caller's values hold and
        // ownership stays with the caller. With one argument and padTo 3, cells 1 and 2 keep their
        // default value.
        for (int i = 0; i < argc; ++i) std::memcpy(static_cast<void*>(&padded[i]), &args[i], sizeof(ScriptValue));
        count = padTo;
        passed = padded.data();
    }
    if (code->codeFlags & kCodeFlagArguments) {
        ScriptValue arguments;
        // Built from the padded count, so a call with one argument to a function declaring three
        // sees an arguments length of 3.
        JS_CreateArgumentsObject(&arguments, function, count, passed, false);
        locals->AddValue("arguments", &arguments, 0);
    }
    const int64_t functionsBefore = g_JSFunctionsMade;
    // The self on top names the container of the stores the code makes, as for a native call.
    ContextStackScope container(self);
    {
        // Named by the code unit, as the interpreter's own script calls are.
        ProfileScope marker(kProfileCode, static_cast<uint32_t>(code->index));
        g_RuntimeHooks.executeCode(code, self, self, result, locals, count, passed);
    }
    // The padding holds borrowed values only: nothing to free. A call that made functions keeps
    // its locals, which those functions hold as their scope; the collector reclaims them later.
    if (!(code->codeFlags & (kCodeFlagArguments | kCodeFlagKeepLocals)) && g_JSFunctionsMade == functionsBefore) {
        // Leaving the object table takes it out of the root sets; one outside the table is taken
        // out here.
        if (locals->tableIndex < 0) GC_RemoveFromRootSets(locals);
        VLObjectBase_Free(locals, false);
    }
}

// Both parts are needed: a function with a script but no code unit is tried as a native one
// instead.
bool IsScriptFunction(const CScriptRef* function) { return function->script && function->code; }

// The routine of a "[[Call_Cpp_Builtin]]" property, or null.
void* VariableRoutine(CScriptRef* function) {
    ScriptValue held;
    JS_GetOwnProperty(function, &held, "[[Call_Cpp_Builtin]]");
    return held.Kind() == VALUE_PTR ? held.ptr : nullptr;
}

// The function half n of an accessor pair value, or null.
CScriptRef* PairFunction(const ScriptValue* pair, int32_t n) {
    // Half 0 is the getter and half 1 the setter. A missing half, or one that is not a function
    // object, gives null, and the callers treat that as no accessor.
    if (!JS_IsAccessorPair(pair)) return nullptr;
    const ScriptValue* half = JS_LookUpInternalSlot(pair->obj, n);
    if (!half || (half->Kind() != VALUE_ACCESSOR && half->Kind() != VALUE_OBJECT) || !half->obj) return nullptr;
    // The kind must be tested before the downcast, because a half may hold any object.
    if (half->obj->objectKind != OBJECT_KIND_SCRIPTREF) return nullptr;
    return static_cast<CScriptRef*>(half->obj);
}

}  // namespace

bool JS_IsFunctionObject(const ScriptValue* value) {
    return value->Kind() == VALUE_OBJECT && value->obj && value->obj->objectKind == OBJECT_KIND_SCRIPTREF;
}

bool JS_IsCallable(const ScriptValue* value) {
    // The kinds are listed one by one so that a kind unknown here raises a fatal error instead of
    // passing as not callable.
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
        case VALUE_UNSET: return false;
        case VALUE_OBJECT: return JS_IsFunctionObject(value);
        default: Error_Fatal("unhandled type for JS_IsCallable %d", static_cast<int>(value->Kind())); return false;
    }
}

int JS_Call(VLObjectBase* self, ScriptValue* result, const ScriptValue* callee, int argc, ScriptValue* args) {
    // Status 1 means that nothing was called and result is as the caller left it.
    if (!JS_IsFunctionObject(callee)) return 1;
    return JS_CallFunction(self, result, static_cast<CScriptRef*>(callee->obj), argc, args);
}

JSBinding JS_BindingOf(CScriptRef* function) {
    JSBinding binding;
    // A function without a bound self is taken as unbound, and its "[[BoundArgs]]" is not looked
    // at.
    if (function->boundSelf.Kind() != VALUE_OBJECT || !function->boundSelf.obj) return binding;
    binding.self = function->boundSelf.obj;
    ScriptValue held;
    JS_GetOwnProperty(function, &held, "[[BoundArgs]]");
    if (held.Kind() != VALUE_OBJECT || !held.obj) return binding;
    VLObjectBase* store = JS_ElementStore(held.obj);
    const int32_t count = store ? store->slotCount : 0;
    binding.arguments.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const ScriptValue* cell = JS_ElementAt(store, static_cast<uint32_t>(i));
        // A missing or unset cell becomes undefined so that later bound arguments keep their
        // positions. JS_CallFunction frees these values after the call.
        binding.arguments.push_back(cell && cell->Kind() != VALUE_UNSET ? *cell : ScriptValue::Undefined());
    }
    return binding;
}

int JS_CallFunction(VLObjectBase* self, ScriptValue* result, CScriptRef* function, int argc, ScriptValue* args) {
    // No new call starts while an exception is on its way out, so native code that carries on
    // calling gets 2 back each time.
    if (JS_Unwinding()) return 2;
    ContextStackScope keepFunction(function);
    JSBinding binding = JS_BindingOf(function);
    if (binding.self) self = binding.self;
    // The bound arguments first, then the given ones (borrowed: the caller frees them).
    std::vector<ScriptValue>& passed = binding.arguments;
    const int32_t boundCount = static_cast<int32_t>(passed.size());
    if (boundCount > 0) {
        // With two bound arguments and three given ones the list grows to five: cells 0 and 1
        // stay, and the given ones fill cells 2 to 4.
        passed.resize(static_cast<size_t>(boundCount) + static_cast<size_t>(argc > 0 ? argc : 0));
        for (int i = 0; i < argc; ++i)
            std::memcpy(static_cast<void*>(&passed[static_cast<size_t>(boundCount + i)]), &args[i],
                        sizeof(ScriptValue));
        // From here on the joined list stands for the call's arguments, for script and native
        // functions alike.
        argc = static_cast<int>(passed.size());
        args = passed.data();
    }
    // A function with neither script code nor a native routine does nothing: result is left alone
    // and the status is the usual one.
    if (IsScriptFunction(function)) {
        // A bound function's "length" counts what is left after its bound arguments.
        RunScript(function, self, result, argc, args, boundCount + DeclaredLength(function));
    } else if (function->nativeFunction) {
        ContextStackScope keepSelf(self);
        function->nativeFunction(*result, AsInstance(self), AsInstance(self), argc, args);
    }
    // Frees just the bound values. Those behind them are byte copies of the caller's arguments,
    // which freeing here would release twice.
    for (int32_t i = 0; i < boundCount; ++i) ScriptValue_Free(&passed[static_cast<size_t>(i)]);
    return Status();
}

int JS_CallGetter(VLObjectBase* self, ScriptValue* result, const ScriptValue* pair) {
    // A value that is not an accessor pair leaves result untouched, while a pair without a getter
    // clears it.
    if (!JS_IsAccessorPair(pair)) return Status();
    CScriptRef* getter = PairFunction(pair, 0);
    if (!getter) {
        ScriptValue_Clear(result);
        return Status();
    }
    ContextStackScope keepFunction(getter);
    if (IsScriptFunction(getter)) {
        RunScript(getter, self, result, 0, nullptr, 0);
    } else if (getter->nativeFunction) {
        ContextStackScope keepSelf(self);
        getter->nativeFunction(*result, AsInstance(self), AsInstance(self), 0, nullptr);
    } else if (void* routine = VariableRoutine(getter)) {
        // The third sort of getter is a bare routine kept in a property. It has its own signature
        // and writes straight to result.
        reinterpret_cast<BuiltinGetter>(routine)(self, 0, result);
    }
    return Status();
}

int JS_CallSetter(VLObjectBase* self, const ScriptValue* value, const ScriptValue* pair) {
    CScriptRef* setter = PairFunction(pair, 1);
    // Assigning to a property that has no setter is silently ignored.
    if (!setter) return Status();
    ContextStackScope keepFunction(setter);
    // The setter gets a copy of the value, which is freed below together with whatever the setter
    // returned. The built-in routine is handed the original.
    ScriptValue argument = *value;
    ScriptValue discarded;
    if (IsScriptFunction(setter)) {
        RunScript(setter, self, &discarded, 1, &argument, 0);
    } else if (setter->nativeFunction) {
        ContextStackScope keepSelf(self);
        setter->nativeFunction(discarded, AsInstance(self), AsInstance(self), 1, &argument);
    } else if (void* routine = VariableRoutine(setter)) {
        reinterpret_cast<BuiltinSetter>(routine)(self, 0, value);
    }
    ScriptValue_Free(&discarded);
    ScriptValue_Free(&argument);
    return Status();
}

void JS_CreateArgumentsObject(ScriptValue* result, CScriptRef* function, int argc, ScriptValue* args, bool strict) {
    VLObjectBase* arguments = JS_MakePlainObject(result);
    ContextStackScope keep(arguments);
    // Property look-ups on this object go through its own routine in place of the one plain
    // objects use.
    arguments->getOwnProperty = reinterpret_cast<ObjectPropertyRoutine>(&JS_Arguments_GetOwnProperty);
    arguments->className = "Arguments";
    ScriptValue count = ScriptValue::Real(argc);
    JS_DefineValue(arguments, "length", &count, PROP_CONFIGURABLE | PROP_WRITABLE);
    const int32_t length = DeclaredLength(function);
    // The store covers the declared length even when fewer arguments came. With a length of 3 and
    // one argument it has three cells, of which 1 and 2 keep the undefined they were allocated
    // with.
    const int32_t size = length > argc ? length : argc;
    VLObjectBase* store = VLObjectBase_Alloc(size, VALUE_UNDEFINED, false);
    ScriptValue storeValue = JS_ObjectValue(store);
    JS_SetInternalSlot(arguments, JS_InternalSlot_Elements, &storeValue, 0);
    for (int i = argc - 1; i >= 0; --i) {
        ScriptValue* cell = store->FindOrAllocSlot(i);
        // Puts the store on top of the context stack as the container of the value written next.
        ContextStackScope container(store);
        *cell = args[i];
        cell->flags = PROP_ATTRIBUTES;
    }
    // A strict arguments object goes without "callee".
    if (!strict) {
        ScriptValue callee = JS_ObjectValue(function);
        JS_DefineValue(arguments, "callee", &callee, PROP_CONFIGURABLE | PROP_WRITABLE);
    }
}

void JS_ScriptFunction_Construct(ScriptValue& result, CInstance* functionAsSelf, CInstance*, int argc,
                                 ScriptValue* args) {
    // The new object is in result before the constructor runs, and the constructor's own return
    // value goes to a separate value that is dropped. So new gives this object whatever the
    // constructor returns.
    VLObjectBase* made = JS_MakePlainObject(&result);
    ContextStackScope keep(made);
    ScriptValue function = JS_ObjectValue(static_cast<VLObjectBase*>(functionAsSelf));
    if (!JS_IsFunctionObject(&function)) return;
    auto* constructor = static_cast<CScriptRef*>(function.obj);
    // The prototype may be null when the constructor's slot holds no object; the made object then
    // has none.
    made->prototype = JS_InternalObject(constructor, JS_InternalSlot_Prototype);
    GC_WriteBarrier(made, made->prototype);
    // Without a script there is no body to run, and the result stays an empty object with its
    // prototype set.
    if (!constructor->script) return;
    ScriptValue discarded;
    JS_CallFunction(made, &discarded, constructor, argc, args);
    ScriptValue_Free(&discarded);
}

// Returns 1 for an instance, 0 for none and 2 when the function has no prototype object to compare
// with. The value is tested first, so a number gives 0 even for a function without a prototype.
int JS_ScriptFunction_HasInstance(CScriptRef* function, const ScriptValue* value) {
    if (value->Kind() != VALUE_OBJECT || !value->obj) return 0;
    VLObjectBase* prototype = JS_InternalObject(function, JS_InternalSlot_Prototype);
    if (!prototype) return 2;
    // Starts at the value's prototype and not at the value, so a prototype object does not count
    // as an instance through itself.
    for (VLObjectBase* at = value->obj->prototype; at; at = at->prototype) {
        if (at == prototype) return 1;
    }
    return 0;
}

void JS_EmptyFunction(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

void JS_ThrowTypeErrorFunction(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowTypeError("NoMessage");
}
