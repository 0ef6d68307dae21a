// The internal built-ins: calls, construction and exceptions, for-in iteration, and the small test
// and scope built-ins that compiled code reaches by name.
#include <algorithm>
#include <memory>
#include <utility>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Object/Instance.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_ForIn.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_PropertyIterator.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {
// Gives compiled code its way to make functions, objects, arrays and accessor pairs, to construct
// and test instances, and to run try blocks and for-in loops. Operands arrive in args and the
// answer goes to result; an error is raised as a pending exception and the routine returns, so a
// caller must look for the exception before using result. The try routines share the list of
// records on the current frame, pushed by F_JS_TryHook and popped by F_JS_TryUnhook, so their
// calls must pair up. For-in passes the value made by F_JS_ForInIterator to the next and delete
// routines.
bool IsObject(const ScriptValue& value) { return value.Kind() == VALUE_OBJECT; }
}  // namespace

// Makes a function object for the script whose index, raised by FUNCTION_SCRIPT_BASE, is in
// args[0]. With no argument or no such script, result is left untouched.
void F_JS_ScriptRef(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    CScript* script = Script_GetByIndex(VLGetInt32(args, 0) - FUNCTION_SCRIPT_BASE);
    if (!script) return;
    ScriptValue_Clear(&result);
    CScriptRef* function = ScriptValue_NewScriptRef(&result);
    // Holds the function on the context stack, because the steps below make further objects before
    // it is finished.
    ContextStackScope keep(function);
    function->prototype = g_JSPrototypes.function;
    // The pointer is stored directly into the object, so the collector has to be told of the new
    // reference by hand. The scope below needs the same.
    GC_WriteBarrier(function, function->prototype);
    JS_SetOrdinary(function, "Function");
    function->hasInstance = JS_ScriptFunction_HasInstance;
    ++g_JSFunctionsMade;
    if (VMCallFrame* frame = g_VMCurrentFrame) {
        ++frame->functionsMade;
        VLObjectBase* scope = VM_FrameLocals(frame);
        // The scope refers to the frame's locals object itself, so functions made in the same
        // frame share one scope. Outside a frame the scope is an object value holding null.
        function->scope = JS_ObjectValue(scope);
        GC_WriteBarrier(function, scope);
    } else {
        function->scope = JS_ObjectValue(nullptr);
    }
    function->code = script->GetCode();
    function->script = script;
    function->fixedLength = function->code ? function->code->argumentsCount : 0;
    ScriptValue length = ScriptValue::Real(function->fixedLength);
    JS_DefineValue(function, "length", &length, 0);  // neither writable nor configurable
    function->construct = JS_ScriptFunction_Construct;

    // Function and holder point at each other: the function's prototype slot names the holder, and
    // the holder's "constructor" names the function. An object constructed later can so find its
    // constructor through its prototype.
    ScriptValue prototype;
    VLObjectBase* holder = JS_MakePlainObject(&prototype);
    holder->className = "FunctionPrototype";
    JS_SetInternalSlot(function, JS_InternalSlot_Prototype, &prototype, PROP_CONFIGURABLE | PROP_WRITABLE);
    JS_DefineValue(holder, "constructor", &result, PROP_CONFIGURABLE | PROP_WRITABLE);
}

// args[0] is the function and the rest are its own arguments: with argc 3, the constructor gets 2
// arguments starting at args[1]. An object value whose pointer is null falls through to the last
// TypeError.
void F_JS_New(ScriptValue& result, CInstance*, CInstance* other, int argc, ScriptValue* args) {
    if (argc > 0 && IsObject(args[0]) && args[0].obj) {
        if (!JS_IsFunctionObject(&args[0])) {
            JS_ThrowTypeError("Trying to construct something that isn't a function");
            return;
        }
        auto* function = static_cast<CScriptRef*>(args[0].obj);
        if (!function->construct) {
            JS_ThrowTypeError("Trying to construct something that does not have a constructor");
            return;
        }
        ContextStackScope keep(function);
        // The function object itself is passed as self, which is how a shared construct routine
        // learns which function it is building for.
        function->construct(result, Routine_Self(function), other, argc - 1, args + 1);
        return;
    }
    // An unset value stands for a name that was not found, so it gets a ReferenceError where other
    // non-objects get a TypeError.
    if (argc > 0 && args[0].Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    JS_ThrowTypeError("Trying to construct something which isn't an object");
}

// The operands come right-hand side first: args[0] is the function and args[1] the value tested. A
// missing operand counts as unset and raises the ReferenceError; the left one is checked first.
void F_JS_InstanceOf(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue unset = ScriptValue::Unset();
    const ScriptValue& right = argc > 0 ? args[0] : unset;
    const ScriptValue& left = argc > 1 ? args[1] : unset;
    if (left.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (right.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    // Set before the remaining checks, so a null object on the right answers false without an
    // exception.
    result = ScriptValue::Bool(false);
    if (!IsObject(right)) {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    if (!right.obj) return;
    if (!JS_IsFunctionObject(&right)) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    auto* function = static_cast<CScriptRef*>(right.obj);
    if (!function->hasInstance) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // The test has three answers: 1 is an instance, 2 means the left side is no object and becomes
    // a TypeError, and anything else reads as false.
    const int found = function->hasInstance(function, &left);
    if (found == 2) {
        JS_ThrowTypeError("Left-hand side of instanceof is not an object");
        return;
    }
    result = ScriptValue::Bool(found == 1);
}

void F_JS_NewObject(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_Clear(&result);
    VLObjectBase* object = JS_MakePlainObject(&result);
    ContextStackScope keep(object);
    // Pairs of (name, value); a name that is not a string is named by its text, and a last name
    // without a value is left out.
    for (int i = 0; i + 1 < argc; i += 2) {
        ScriptValue name;
        // A name that cannot be converted ends the work here, and result keeps the object with the
        // pairs stored before it.
        if (F_JS_ToString(&name, &args[i]) != CONV_DONE) {
            ScriptValue_Free(&name);
            return;
        }
        const char* text = ScriptValue_GetCString(&name);
        // The slot is found or added, so a repeated name overwrites the earlier value: the pairs
        // (a, 1), (a, 2) leave a single a holding 2.
        ScriptValue* cell = object->SlotByIndex(Variable_FindOrAddName(object, text ? text : ""));
        ContextStackScope container(object);
        *cell = args[i + 1];
        // Set after the assignment, so the cell ends with these attributes whatever flags came
        // with the value.
        cell->flags = PROP_ATTRIBUTES;
        ScriptValue_Free(&name);
    }
}

void F_JS_NewArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    ScriptValue_Clear(&result);
    JS_NewArrayObject(&result, self, other, std::max(argc, 8), args);
    ContextStackScope keepArray(result.obj);
    VLObjectBase* store = JS_ElementStore(result.obj);
    ContextStackScope keep(store);
    // The used length is the number of elements given, not the minimum of 8 asked for above: 3
    // elements leave slotCount at 3.
    store->slotCount = argc;
    for (int i = argc - 1; i >= 0; --i) {
        ScriptValue* cell = JS_ElementAt(store, static_cast<uint32_t>(i));
        *cell = args[i];
        cell->flags = PROP_ATTRIBUTES;
    }
}

// The setter comes first in args, while JS_NewAccessorPair takes the getter first. A missing one
// is passed as undefined.
void F_JS_NewProperty(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue none = ScriptValue::Undefined();
    const ScriptValue& setter = argc > 0 ? args[0] : none;
    const ScriptValue& getter = argc > 1 ? args[1] : none;
    ScriptValue_Clear(&result);
    result = JS_ObjectValue(JS_NewAccessorPair(&getter, &setter));
}

void F_JS_NewZSLArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Objects among the elements stay reachable while the array is built.
    const bool collector = GC_IsEnabled();
    // The collector's state was read once into a local, so this push and the drop at the end match
    // even if the state changes in between.
    if (collector) ContextStack_Push(nullptr);
    ScriptValue_Clear(&result);
    result.kind = VALUE_ARRAY;
    result.arr = RefArray_Create(&result);
    for (int i = argc - 1; i >= 0; --i) Array_SetValue(&result, &args[i], i);  // last first: one growth
    if (collector) ContextStack_Drop();
}

void F_JS_Throw(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue undefined;
    JS_Throw(argc > 0 ? &args[0] : &undefined);
}

// Pushes a record of where the catch and finally blocks start; a position that is not given is -1.
// The frame's list owns the record until F_JS_TryUnhook deletes it.
void F_JS_TryHook(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    VMCallFrame* frame = g_VMCurrentFrame;
    if (!frame) return;
    auto* record = new VMTryRecord;
    record->previous = frame->tries;
    record->catchPosition = argc > 0 ? VLGetInt32(args, 0) : -1;
    record->finallyPosition = argc > 1 ? VLGetInt32(args, 1) : -1;
    frame->tries = record;
}

void F_JS_TryUnhook(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    VMCallFrame* frame = g_VMCurrentFrame;
    // An unhook with no frame or an empty list does nothing.
    if (!frame || !frame->tries) return;
    VMTryRecord* newest = frame->tries;
    frame->tries = newest->previous;
    delete newest;
}

void F_JS_FinishCatch(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_FinishCatch(); }

void F_JS_FinishFinally(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // With nothing pending the finally block ended normally, and result stays untouched.
    if (!JS_ExceptionPending()) return;
    // The exception is copied before the search for a handler, so result does not depend on what
    // that search does to the pending value.
    ScriptValue pending = *JS_PendingException();
    JS_FindExceptionHandler();
    result = std::move(pending);
}

void F_JS_Print(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* text = argc > 0 ? VLGetString(args, 0) : "";
    // The text is passed as an argument to "%s", so percent signs in it are printed and not read
    // as a format.
    ReleaseConsole->Output("%s", text ? text : "");
}

void F_JS_Fail(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* text = argc > 0 ? VLGetString(args, 0) : "";
    Error_Fatal("%s", text ? text : "");
}

void F_JS_TypeOf(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue undefined;
    ScriptValue_SetString(&result, JS_TypeName(argc > 0 ? &args[0] : &undefined));
}

void F_JS_DeleteValue(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0) ScriptValue_Clear(&args[0]);
    result = ScriptValue();
}

void F_JS_This(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) { result = JS_ObjectValue(self); }

void F_JS_Other(ScriptValue& result, CInstance*, CInstance* other, int, ScriptValue*) {
    result = JS_ObjectValue(other);
}

void F_JS_Null(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue::Null(); }

void F_JS_GlobalScope(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = JS_ObjectValue(g_GlobalObject);
}

// ---- for-in ------------------------------------------------------------------------------------

namespace {

constexpr const char* kStackImbalance =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

bool IsIterator(int argc, const ScriptValue* args) { return argc >= 1 && args[0].Kind() == VALUE_ITERATOR; }

}  // namespace

// Undefined, null and unset give a cleared result and no iterator. The caller must test for that
// before asking for a name, because F_JS_ForInIteratorGetNext treats anything but an iterator as a
// fatal error.
void F_JS_ForInIterator(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_Clear(&result);
    const uint32_t kind = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL || kind == VALUE_UNSET) return;
    if (kind == VALUE_OBJECT && !args[0].obj) return;
    ScriptValue object;
    const int status = F_JS_ToObject(&object, &args[0]);
    if (status != CONV_DONE || object.Kind() != VALUE_OBJECT || !object.obj) {
        // CONV_EXCEPTION means an exception is already under way, which a second throw would
        // replace.
        if (status != CONV_EXCEPTION) JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    auto iterator = std::make_unique<CPropertyIterator>();
    iterator->InitEnumerable(object.obj);
    // For-in also visits the enumerable names an object inherits.
    iterator->walkPrototypes = true;
    result.kind = VALUE_ITERATOR;
    result.flags = 0;
    // JS_ForIn_Add takes ownership, and the value carries only the identifier it returned. Copies
    // of the value name the same iterator and own nothing.
    result.v64 = static_cast<int64_t>(JS_ForIn_Add(std::move(iterator)));
}

// A deleted iterator reads as one at its end.
void F_JS_ForInIteratorGetNext(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!IsIterator(argc, args)) {
        Error_Fatal("%s", kStackImbalance);
        return;
    }
    CPropertyIterator* iterator = JS_ForIn_Find(static_cast<uint64_t>(args[0].v64));
    // A cleared result marks the end of the names.
    if (!iterator || !iterator->Next(&result)) ScriptValue_Clear(&result);
}

// Deleting an iterator that is already gone does nothing.
void F_JS_ForInIteratorDelete(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Undefined is accepted here because a loop over null or undefined never got an iterator to
    // delete.
    if (argc < 1 || args[0].Kind() == VALUE_UNDEFINED) return;
    if (!IsIterator(argc, args)) {
        Error_Fatal("%s", kStackImbalance);
        return;
    }
    JS_ForIn_Delete(static_cast<uint64_t>(args[0].v64));
}

namespace {
// The registered counts only pad missing arguments with undefined (Function_CallByIndex); the
// built-ins that take any number read their own count, so 0 and "any" behave the same for them.
constexpr BuiltinRow kInternalBuiltins[] = {
    {"$PRINT", F_JS_Print, 1},
    {"$FAIL", F_JS_Fail, 1},
    {"$ERROR", F_JS_Fail, 1},
    {"ERROR", F_JS_Fail, 1},
    {"testFailed", F_JS_Fail, 1},
    {"@@typeof@@", F_JS_TypeOf, 1},
    {"@@new@@", F_JS_New, 1},
    {"@@delete@@", F_JS_DeleteValue, 1},
    {"@@try_hook@@", F_JS_TryHook, 2},
    {"@@try_unhook@@", F_JS_TryUnhook, 0},
    {"@@throw@@", F_JS_Throw, 1},
    {"@@finish_catch@@", F_JS_FinishCatch, 0},
    {"@@finish_finally@@", F_JS_FinishFinally, 0},
    {"@@script_ref@@", F_JS_ScriptRef, 0},
    {"@@instanceof@@", F_JS_InstanceOf, 2},
    {"@@This@@", F_JS_This, 0},
    {"@@Null@@", F_JS_Null, 0},
    {"@@Other@@", F_JS_Other, 0},
    {"@@GlobalScope@@", F_JS_GlobalScope, 0},
    {"@@NewZSLArray@@", F_JS_NewZSLArray, 0},
    {"@@NewArray@@", F_JS_NewArray, 0},
    {"@@NewObject@@", F_JS_NewObject, 0},
    {"@@NewProperty@@", F_JS_NewProperty, 0},
    {"@@ForInIterator@@", F_JS_ForInIterator, 0},
    {"@@ForInIteratorGetNext@@", F_JS_ForInIteratorGetNext, 0},
    {"@@ForInIteratorDelete@@", F_JS_ForInIteratorDelete, 0},
};
}  // namespace

// A const object at namespace scope is local to its file by default. The extern declaration in
// Function_JSInternal.h gives this one external linkage, so that include must stay.
const BuiltinTable JavaScript_InternalBuiltins = kInternalBuiltins;
