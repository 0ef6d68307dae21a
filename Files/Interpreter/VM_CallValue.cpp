// callv: the call of a function value. The stack holds, from the top, the callee, the self value
// and the arguments (argument 0 first). A script function runs as a nested call of the same
// execution with its own locals (whose outer scope is the function's scope); a built-in is called
// at once. A bound function brings its own self and puts its bound arguments first.
// The interpreter declares this entry (VM_Exec.h); the object model, whose functions it calls,
// defines it.

#include <cstring>
#include <vector>

#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Base/DebugSwitches.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"

using namespace vm;

namespace {

constexpr int32_t kCell = sizeof(ScriptValue);
constexpr int32_t kCodeFlagNoLocals = 4;
// The most arguments a call is padded to (a declared "length" beyond it counts as this).
constexpr int32_t kMostPadding = 65535;

// The function's declared argument count ("length"), 0 when it is no number.
int32_t DeclaredLength(CScriptRef* function) {
    ScriptValue length;
    JS_GetProperty(function, &length, "length");
    double n = 0;
    if (length.Kind() == VALUE_REAL) n = length.real;
    if (length.Kind() == VALUE_INT32) n = length.v32;
    if (length.Kind() == VALUE_INT64) n = static_cast<double>(length.v64);
    if (!(n > 0)) return 0;
    return n > kMostPadding ? kMostPadding : static_cast<int32_t>(n);
}

// The self object of the call: the self value as it is when it is an object; a number, text or
// bool wrapped (the wrapper in *wrapped). Null when it names no object: a pointer is never taken
// for one, since nothing says what it points at.
VLObjectBase* SelfObject(const ScriptValue* value, ScriptValue* wrapped) {
    const uint32_t kind = value->Kind();
    if (kind == VALUE_OBJECT) return value->obj;
    const bool primitive =
        kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_STRING || kind == VALUE_BOOL;
    if (!primitive || F_JS_ToObject(wrapped, value) != CONV_DONE || wrapped->Kind() != VALUE_OBJECT) return nullptr;
    return wrapped->obj;
}

// Grows the stack until `bytes` more fit below the top (and the usual room beyond them).
uint8_t* MakeRoom(uint8_t* sp, int64_t bytes, VMCallFrame* frame) {
    constexpr int64_t kLowWater = 1024;
    while (sp - frame->stackBlock < bytes + kLowWater) {
        // Asking for room at the block's start always grows the block; the stack moves with it.
        uint8_t* start = frame->stackBlock;
        sp += VM_EnsureStack(start, frame) - start;
    }
    return sp;
}

// Replaces the callee and self cells at sp and the argc arguments below them by the call's
// arguments: the bound ones first, then the given ones, then undefined up to `count`. Returns the
// new top (argument 0).
uint8_t* LayOutArguments(uint8_t* sp, int32_t argc, std::vector<ScriptValue>& bound, int32_t count,
                         VMCallFrame* frame) {
    const int64_t grown = kCell * (static_cast<int64_t>(count) - argc - 2);
    if (grown > 0) sp = MakeRoom(sp, grown, frame);
    uint8_t* end = sp + kCell * (2 + static_cast<int64_t>(argc));
    std::vector<uint8_t> given(static_cast<size_t>(kCell) * static_cast<size_t>(argc));
    if (argc > 0) std::memcpy(given.data(), sp + 2 * kCell, given.size());
    uint8_t* top = end - kCell * static_cast<int64_t>(count);
    const int32_t boundCount = static_cast<int32_t>(bound.size());
    for (int32_t i = 0; i < boundCount; ++i) {
        StoreValue(top + kCell * i, bound[static_cast<size_t>(i)]);
        ScriptValue_InitUnset(&bound[static_cast<size_t>(i)]);  // the cell holds the references now
    }
    if (argc > 0) std::memcpy(top + kCell * boundCount, given.data(), given.size());
    for (int32_t i = 0; i < argc; ++i) MarkCell(top + kCell * (boundCount + i), kCell, kSlotValue);
    for (int32_t i = boundCount + argc; i < count; ++i) StoreValue(top + kCell * i, ScriptValue::Undefined());
    return top;
}

uint8_t* CallScriptFunction(CScriptRef* function, VLObjectBase* self, int32_t argc, uint8_t* sp, VMCallFrame* frame) {
    CCode* code = function->code;
    const int32_t depth = frame->callDepth;
    uint8_t* top = VM_CallCode(code, argc, sp, frame);
    if (frame->callDepth == depth) return top;  // no bytecode: nothing ran
    frame->self = self;
    // The locals are made now only when the call sets them up; otherwise on the first store.
    const bool hasScope = function->scope.Kind() == VALUE_OBJECT && function->scope.obj;
    const bool setUp = hasScope || (code->codeFlags & (kCodeFlagArguments | kCodeFlagKeepLocals));
    VLObjectBase* locals = setUp ? VM_FrameLocals(frame) : nullptr;
    if (locals && !(code->codeFlags & kCodeFlagNoLocals)) {
        // The function's scope is the outer scope its code reads outer locals and arguments from.
        if (hasScope) {
            locals->prototype = function->scope.obj;
            GC_WriteBarrier(locals, locals->prototype);
        }
        if (code->codeFlags & kCodeFlagArguments) {
            ContextStackScope keepLocals(locals);
            ScriptValue arguments;
            JS_CreateArgumentsObject(&arguments, function, frame->argumentCount, frame->arguments, false);
            locals->AddValue("arguments", &arguments, 0);
        }
        // Locals that outlive the call are left to the collector.
        if (code->codeFlags & kCodeFlagKeepLocals) frame->localsOwnedByCaller = true;
    }
    return top;
}

uint8_t* CallNative(CScriptRef* function, VLObjectBase* self, int32_t argc, uint8_t* sp, VMCallFrame* frame) {
    // The built-in gets aligned copies of the argument cells; the cells keep the references.
    std::vector<ScriptValue> copies(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i)
        std::memcpy(static_cast<void*>(&copies[static_cast<size_t>(i)]), sp + kCell * i, sizeof(ScriptValue));
    ScriptValue result;
    const bool collector = GC_IsEnabled();
    if (collector) ContextStack_Push(nullptr);
    function->nativeFunction(result, Routine_Self(self), Routine_Self(frame->other), argc, copies.data());
    if (collector && ContextStack_Count() > 0) ContextStack_Drop();
    g_VMCurrentFrame = frame;
    for (auto& copy : copies) ScriptValue_InitUnset(&copy);
    if (JS_Unwinding()) {
        // The arguments stay for the exception's handler search.
        ScriptValue_Free(&result);
        return sp;
    }
    for (int32_t i = 0; i < argc; ++i) FreeCell(sp + kCell * i);
    return PushValue(sp + kCell * static_cast<int64_t>(argc), result);
}

}  // namespace

uint8_t* VM_CallFunctionValue(int32_t argc, uint8_t* sp, VMCallFrame* frame) {
    if (!AreValueCells(sp + 2 * kCell, argc)) return sp;
    const ScriptValue callee = LoadValue(sp);
    if (frame->aborted) return sp;
    if (!JS_IsFunctionObject(&callee)) {
        if (callee.Kind() == VALUE_UNSET) {
            JS_ThrowReferenceError("Invalid callv target");
            return sp;
        }
        if (g_DebugSwitches.vmBadRefsIgnore) {
            FreeCell(sp);
            return sp + kCell;
        }
        JS_ThrowTypeError("Invalid callv target #2");
        return sp;
    }
    auto* function = static_cast<CScriptRef*>(callee.obj);
    const bool script = function->script && function->code;
    if (!script && !function->nativeFunction) {
        JS_ThrowTypeError("Invalid callv target #1");
        return sp;
    }
    // The function and its self stay reachable while the call is set up (making locals or an
    // Arguments object may run the collector).
    ContextStackScope keepFunction(function);
    ScriptValue wrapped;
    JSBinding binding = JS_BindingOf(function);
    VLObjectBase* self = binding.self;
    std::vector<ScriptValue>& bound = binding.arguments;
    if (!self) {
        const ScriptValue selfValue = LoadValue(sp + kCell);
        self = SelfObject(&selfValue, &wrapped);
        if (JS_Unwinding()) return sp;
        if (!self) {
            VM_Fail(frame, "could not convert rvalue of kind=%d to object", static_cast<int>(selfValue.Kind()));
            for (int32_t i = 0; i < argc + 2; ++i) FreeCell(sp + kCell * i);
            return PushValue(sp + kCell * (static_cast<int64_t>(argc) + 2), ScriptValue::Undefined());
        }
    }
    ContextStackScope keepSelf(self);
    ScriptValue_Free(&wrapped);  // the object lives on as self; the collector reclaims it
    FreeCell(sp);
    FreeCell(sp + kCell);
    const int32_t boundCount = static_cast<int32_t>(bound.size());
    int32_t count = argc + boundCount;
    if (script) {
        // A bound function's "length" counts what is left after its bound arguments.
        const int32_t declared = boundCount + DeclaredLength(function);
        if (declared > count) count = declared;
    }
    sp = LayOutArguments(sp, argc, bound, count, frame);
    if (script) return CallScriptFunction(function, self, count, sp, frame);
    return CallNative(function, self, count, sp, frame);
}
