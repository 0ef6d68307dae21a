// Script exceptions: the pending exception, the handler search through the interpreter's frames,
// the throwers of the standard error kinds and the making of error objects.
#include "Files/javascript/JS_Exception.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/javascript/JS_Object.h"
#include "Platform/MemoryManager.h"

namespace {

// Holds the thrown value. g_pendingSet, not the content of this slot, tells whether an exception
// is pending, because JS_FinishCatch lowers only the flag. The interpreter reads the slot through
// g_VMUnwind.exception, so the value has to stay here until the handler has copied it.
ScriptValue g_pending;
bool g_pendingSet = false;

// Error objects carry the script call stack; this runner keeps none for them.
const char* CallstackText() { return ""; }

// Builds the error through JS_CreateError, the same path the script constructors take, with the
// message as a list of one argument. It returns normally after the throw, so the native code that
// called a thrower must itself return at once.
void Raise(const char* kindName, VLObjectBase* prototype, const char* message) {
    ScriptValue text;
    ScriptValue_SetString(&text, message ? message : "");
    ScriptValue error;
    JS_CreateError(kindName, prototype, &error, 1, &text);
    {
        // Until JS_Throw has stored its copy, only this local refers to the new error, so it is
        // held on the context stack during the throw.
        ContextStackScope keep(error.obj);
        JS_Throw(&error);
    }
    ScriptValue_Free(&text);
    ScriptValue_Free(&error);
}

}  // namespace

VMUnwindState g_VMUnwind;

bool JS_Unwinding() { return g_VMUnwind.unwinding; }
bool JS_ExceptionPending() { return g_pendingSet; }
const ScriptValue* JS_PendingException() { return &g_pending; }

void JS_Throw(const ScriptValue* value) {
    ScriptValue copy = *value;  // the value may be the pending exception itself
    g_pending = std::move(copy);
    // Raised before the search, so the hook and any code it runs already find an exception
    // pending.
    g_pendingSet = true;
    JS_FindExceptionHandler();
}

void JS_FindExceptionHandler() {
    g_VMUnwind.exception = &g_pending;
    // The hook answers true when it found a handler, and the interpreter then follows g_VMUnwind.
    // Everything below is the case without a handler, which ends in a fatal error message.
    if (g_RuntimeHooks.findExceptionHandler()) return;
    // Taken back before the conversions below: making text of an object can run its toString, and
    // that call must not look as if it were being unwound.
    g_VMUnwind.unwinding = false;
    g_VMUnwind.handler = nullptr;
    ScriptValue text;
    text.kind = VALUE_UNSET;
    if (F_JS_ToString(&text, &g_pending) != CONV_DONE || !ScriptValue_GetCString(&text)) {
        ScriptValue_Free(&text);
        return;
    }
    ScriptValue stack;
    stack.kind = VALUE_UNSET;
    if (g_pending.Kind() == VALUE_OBJECT && g_pending.obj) {
        ScriptValue found;
        JS_GetProperty(g_pending.obj, &found, "callstack");
        // A failed conversion puts the kind back to unset, so the report falls to NO CALLSTACK. A
        // thrown number 5 prints that text too, while an object from JS_CreateError prints its own
        // empty callstack.
        if (found.Kind() != VALUE_UNSET && F_JS_ToString(&stack, &found) != CONV_DONE) stack.kind = VALUE_UNSET;
    }
    const char* stackText = stack.Kind() == VALUE_STRING ? ScriptValue_GetCString(&stack) : "NO CALLSTACK";
    Error_Fatal("Unable to find a handler for exception %s\n%s\n", ScriptValue_GetCString(&text),
                stackText ? stackText : "");
    ScriptValue_Free(&text);
    ScriptValue_Free(&stack);
}

void JS_FinishCatch() {
    g_pendingSet = false;
    g_VMUnwind.handler = nullptr;
}

void JS_ThrowTypeError(const char* message) { Raise("TypeError", g_JSPrototypes.typeError, message); }
void JS_ThrowReferenceError(const char* message) { Raise("ReferenceError", g_JSPrototypes.referenceError, message); }
void JS_ThrowRangeError(const char* message) { Raise("RangeError", g_JSPrototypes.rangeError, message); }
void JS_ThrowSyntaxError(const char* message) { Raise("SyntaxError", g_JSPrototypes.syntaxError, message); }

void JS_CreateError(const char* kindName, VLObjectBase* kindPrototype, ScriptValue* out, int argc,
                    const ScriptValue* args) {
    const char* message = argc < 1 ? "" : VLGetString(args, 0);
    // The fetcher's text lives in a scratch area that the calls below may reuse.
    char* kept = String_Duplicate(message ? message : "");
    // The message was copied first, so releasing the old content of out cannot take the text away.
    ScriptValue_Free(out);
    VLObjectBase* error = JS_MakePlainObject(out);
    ContextStackScope keep(error);
    error->prototype = kindPrototype;
    GC_WriteBarrier(error, kindPrototype);
    // The class name is the same for each kind. A TypeError differs from a RangeError only in its
    // prototype and its name property.
    error->className = "Error";
    error->AddString("message", kept, 0);
    error->AddString("name", kindName, 0);
    error->AddString("callstack", CallstackText(), 0);
    Mem_Free(kept);

    // A second object, whose constructor property refers back to the error, goes into the error's
    // internal prototype slot. It is separate from error->prototype, the link that the for-in walk
    // follows.
    VLObjectBase* holder = VLObjectBase_Alloc(8, VALUE_UNSET, false);
    ContextStackScope keepHolder(holder);
    JS_SetOrdinary(holder, "Object");
    holder->prototype = g_JSPrototypes.object;
    GC_WriteBarrier(holder, holder->prototype);
    ScriptValue self = JS_ObjectValue(error);
    JS_DefineValue(holder, "constructor", &self, PROP_CONFIGURABLE | PROP_WRITABLE);
    ScriptValue holderValue = JS_ObjectValue(holder);
    JS_SetInternalSlot(error, JS_InternalSlot_Prototype, &holderValue, PROP_CONFIGURABLE | PROP_WRITABLE);
}

// The third macro argument is pasted as a member of g_JSPrototypes, so it names a field and not a
// variable. The field is read at each call, and both instances are ignored.
#define ERROR_CALL(routine, kind, prototype)                                                 \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        JS_CreateError(kind, g_JSPrototypes.prototype, &result, argc, args);                 \
    }
ERROR_CALL(JS_ErrorCall, "Error", error)
ERROR_CALL(JS_EvalErrorCall, "EvalError", evalError)
ERROR_CALL(JS_RangeErrorCall, "RangeError", rangeError)
ERROR_CALL(JS_ReferenceErrorCall, "ReferenceError", referenceError)
ERROR_CALL(JS_SyntaxErrorCall, "SyntaxError", syntaxError)
ERROR_CALL(JS_TypeErrorCall, "TypeError", typeError)
ERROR_CALL(JS_URIErrorCall, "URIError", uriError)
#undef ERROR_CALL

void JS_ResetExceptions() {
    ScriptValue_Clear(&g_pending);
    g_pendingSet = false;
    g_VMUnwind = VMUnwindState{};
}
