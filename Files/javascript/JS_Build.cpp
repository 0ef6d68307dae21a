/*
 * Makes native function objects, ties constructors to their prototypes, puts values on the global
 * object and reads native call arguments. The two makers hold the new function on the context
 * stack until it is attached, then return it. Global definitions run through JS_DefineGlobal, so
 * they share its test for a global object. The argument readers share one undefined value that
 * stands in for whatever a call left out.
 */
#include "Files/javascript/JS_Build.h"

#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"

CScriptRef* JS_DefineNativeMethod(VLObjectBase* target, const char* name, TRoutine entry, int32_t length,
                                  uint32_t attributes) {
    CScriptRef* method = JS_NewNativeFunction(entry, length);
    // Until JS_DefineValue stores it on target, just this local refers to the new function, so the
    // context stack holds it meanwhile.
    ContextStackScope keep(method);
    ScriptValue value = JS_ObjectValue(method);
    JS_DefineValue(target, name, &value, attributes);
    return method;
}

CScriptRef* JS_MakeNativeConstructor(TRoutine call, TRoutine construct, int32_t length, VLObjectBase* prototype,
                                     uint32_t constructorAttributes) {
    CScriptRef* constructor = JS_NewNativeFunction(call, length);
    ContextStackScope keep(constructor);
    constructor->construct = construct;
    ScriptValue self = JS_ObjectValue(constructor);
    JS_DefineValue(prototype, "constructor", &self, constructorAttributes);
    ScriptValue prototypeValue = JS_ObjectValue(prototype);
    JS_SetInternalSlot(constructor, JS_InternalSlot_Prototype, &prototypeValue, PROP_METHOD);
    return constructor;
}

void JS_DefineGlobal(const char* name, const ScriptValue* value, uint32_t attributes) {
    if (!g_GlobalObject) return;
    JS_DefineValue(g_GlobalObject, name, value, attributes);
}

void JS_DefineGlobalObject(const char* name, VLObjectBase* object, uint32_t attributes) {
    const ScriptValue value = JS_ObjectValue(object);
    JS_DefineGlobal(name, &value, attributes);
}

const ScriptValue* JS_ArgumentAt(int argc, const ScriptValue* args, int n) {
    // Shared by every call that lacks an argument, hence the const result. n is tested against
    // argc alone and must not be negative.
    static const ScriptValue undefined;
    return n < argc && args ? &args[n] : &undefined;
}

VLObjectBase* JS_ArgumentAsObject(int argc, const ScriptValue* args, int n) {
    const ScriptValue* value = JS_ArgumentAt(argc, args, n);
    return value->Kind() == VALUE_OBJECT ? value->obj : nullptr;
}

void JS_ResultText(ScriptValue* result, const char* text) {
    // The old string is released before text is read, so text must not point into it.
    ScriptValue_Clear(result);
    ScriptValue_InitString(result, text);
}
