// Boolean.prototype and the Boolean constructor; the seven error constructors and prototypes.
#include <cstring>
#include <string>

#include "Files/Code/GarbageCollector.h"
#include "Files/javascript/JS_Build.h"
#include "Files/javascript/JS_ConstructEntry.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"

namespace {

// A null object, or one without a class name, simply does not match. Callers can therefore pass on
// whatever JS_ReceiverObject gives them and throw their TypeError on false.
bool HasClass(VLObjectBase* object, const char* name) {
    return object && object->className && std::strcmp(object->className, name) == 0;
}

// The own "[[PrimitiveValue]]" of a Boolean object as a number; false when it has none.
bool PrimitiveOf(VLObjectBase* object, double* number) {
    ScriptValue stored;
    JS_GetOwnProperty(object, &stored, "[[PrimitiveValue]]");
    // Reals and bools share one field, and the integer kinds are widened to double. Any other kind
    // counts as 1 if its payload is not zero and as 0 otherwise, so only a missing property makes
    // this return false.
    switch (stored.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: *number = stored.real; return true;
        case VALUE_INT32: *number = stored.v32; return true;
        case VALUE_INT64: *number = static_cast<double>(stored.v64); return true;
        case VALUE_UNSET: return false;
        default: *number = stored.v64 != 0 ? 1 : 0; return true;
    }
}

void BooleanToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = JS_ReceiverObject(self);
    if (!HasClass(object, "Boolean")) {
        JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
        return;
    }
    double number = 0;
    // A Boolean object without a stored primitive gives "unknown-bool" here, whereas
    // BooleanValueOf returns without setting a result.
    const char* text = !PrimitiveOf(object, &number) ? "unknown-bool" : number != 0 ? "true" : "false";
    JS_ResultText(&result, text);
}

void BooleanValueOf(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = JS_ReceiverObject(self);
    if (!HasClass(object, "Boolean")) {
        JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
        return;
    }
    double number = 0;
    if (!PrimitiveOf(object, &number)) return;
    ScriptValue_Clear(&result);
    result = ScriptValue::Bool(number != 0);
}

// The text of a property read through JS_Get; an absent one reads as undefined. False when an
// exception is pending.
bool TextOf(VLObjectBase* object, const char* name, std::string* text) {
    ScriptValue value;
    if (JS_Get(object, &value, name) == CONV_EXCEPTION) return false;
    // The text is then "undefined", not empty. The error prototypes define both name and message,
    // so an error that inherits from them does not get here for want of its own.
    if (value.Kind() == VALUE_UNSET) value = ScriptValue::Undefined();
    ScriptValue converted;
    const int status = F_JS_ToString(&converted, &value);
    // Freed before the status is looked at, so that the failing path releases it too.
    ScriptValue_Free(&value);
    if (status == CONV_DONE) {
        const char* chars = ScriptValue_GetCString(&converted);
        *text = chars ? chars : "";
    }
    ScriptValue_Free(&converted);
    return status != CONV_EXCEPTION;
}

void ErrorToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = JS_ReceiverObject(self);
    // The class must be exactly "Error". The prototypes made below carry "[[Error]]", so calling
    // this on a prototype itself throws.
    if (!HasClass(object, "Error")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    std::string name, message;
    // The name is read before the message, and an exception from the first read skips the second.
    // The result is left alone, since the pending exception takes its place.
    if (!TextOf(object, "name", &name) || !TextOf(object, "message", &message)) return;
    std::string text;
    // The colon appears only when both parts have text: "TypeError" and "stop" give "TypeError:
    // stop". With both empty the result is the empty name.
    if (message.empty())
        text = name;
    else if (name.empty())
        text = message;
    else
        text = name + ": " + message;
    JS_ResultText(&result, text.c_str());
}

}  // namespace

void JS_InitBoolean() {
    ScriptValue prototypeValue;
    VLObjectBase* prototype = JS_MakePlainObject(&prototypeValue);
    ContextStackScope keep(prototype);
    prototype->className = "Boolean";
    const ScriptValue primitive = ScriptValue::Bool(false);
    // The prototype is a Boolean object itself, with the value false, so toString called directly
    // on it answers "false" and does not throw.
    JS_DefineValue(prototype, "[[PrimitiveValue]]", &primitive, 0);
    g_JSPrototypes.boolean = prototype;

    JS_DefineNativeMethod(prototype, "toString", BooleanToString, 0);
    JS_DefineNativeMethod(prototype, "valueOf", BooleanValueOf, 0);

    CScriptRef* constructor = JS_MakeNativeConstructor(JS_BooleanCall, JS_BooleanConstruct, 0, prototype, 0);
    JS_DefineGlobalObject("Boolean", constructor, 0);
    g_JSWrappers.boolean = JS_BooleanConstruct;
}

CScriptRef* JS_CreateErrorConstructor(const char* name, TRoutine routine, VLObjectBase** keep, VLObjectBase* parent) {
    ScriptValue prototypeValue;
    VLObjectBase* prototype = JS_MakePlainObject(&prototypeValue);
    ContextStackScope keepPrototype(prototype);
    prototype->prototype = parent;
    // The parent was stored straight into the field on the line above, so the collector has to be
    // told about the new reference separately.
    GC_WriteBarrier(prototype, parent);
    prototype->className = "[[Error]]";
    *keep = prototype;
    prototype->AddString("name", name, PROP_METHOD);
    // Errors created without a message inherit this empty one, and ErrorToString then gives the
    // name alone.
    prototype->AddString("message", "", PROP_METHOD);
    JS_DefineNativeMethod(prototype, "toString", ErrorToString, 0);
    // One routine serves both uses, so calling an error constructor with or without new runs the
    // same code. Boolean passes two different ones.
    return JS_MakeNativeConstructor(routine, routine, 0, prototype, 0);
}

void JS_InitErrors() {
    // Error has to stay first. Its round stores g_JSPrototypes.error, which the later rounds read
    // as their parent.
    const struct {
        const char* name;
        TRoutine routine;
        VLObjectBase** keep;
    } kinds[] = {
        {"Error", JS_ErrorCall, &g_JSPrototypes.error},
        {"EvalError", JS_EvalErrorCall, &g_JSPrototypes.evalError},
        {"RangeError", JS_RangeErrorCall, &g_JSPrototypes.rangeError},
        {"ReferenceError", JS_ReferenceErrorCall, &g_JSPrototypes.referenceError},
        {"SyntaxError", JS_SyntaxErrorCall, &g_JSPrototypes.syntaxError},
        {"TypeError", JS_TypeErrorCall, &g_JSPrototypes.typeError},
        {"URIError", JS_URIErrorCall, &g_JSPrototypes.uriError},
    };
    for (const auto& kind : kinds) {
        // Looked up afresh in each round, because g_JSPrototypes.error is filled in during the
        // first. Error itself hangs from the object prototype, which must therefore exist before
        // this function runs.
        VLObjectBase* parent = kind.keep == &g_JSPrototypes.error ? g_JSPrototypes.object : g_JSPrototypes.error;
        CScriptRef* constructor = JS_CreateErrorConstructor(kind.name, kind.routine, kind.keep, parent);
        JS_DefineGlobalObject(kind.name, constructor, 0);
    }
}
