// What the rest of the runtime asks of the object model: the text form and kind name of objects,
// the collector's dispose calls, script_execute of a method value, and the accessors of built-in
// variables. They stand in the runtime hooks as their defaults from program start.
#include "Files/javascript/JS_Runtime.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/CodeSeams.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Object/Instance.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_ForIn.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_TextObjects.h"
#include "Platform/MemoryManager.h"
#include "Files/javascript/JavaScript_Module.h"

char* JS_ObjectToStringText(VLObjectBase* object) {
    if (!object) return nullptr;
    ScriptValue method;
    if (JS_Get(object, &method, "toString") == CONV_DONE && JS_IsCallable(&method)) {
        ScriptValue text;
        const int status = JS_CallFunction(object, &text, static_cast<CScriptRef*>(method.obj), 0, nullptr);
        ScriptValue_Free(&method);
        char* copy =
            status == 0 && text.Kind() == VALUE_STRING ? String_Duplicate(ScriptValue_GetCString(&text)) : nullptr;
        ScriptValue_Free(&text);
        return copy;
    }
    ScriptValue_Free(&method);
    // Without a "toString" of its own an object prints as the standard one would name it.
    char text[128];
    std::snprintf(text, sizeof text, "[object %s]", object->className ? object->className : "Object");
    return String_Duplicate(text);
}

bool JS_FindDispose(VLObjectBase* object, ScriptValue* out) {
    ScriptValue method;
    if (JS_Get(object, &method, "dispose") != CONV_DONE || !JS_IsCallable(&method)) {
        ScriptValue_Free(&method);
        return false;
    }
    ScriptValue_Clear(out);
    *out = std::move(method);
    return true;
}

void JS_CallWithNoArguments(VLObjectBase* self, const ScriptValue* function) {
    ScriptValue result;
    JS_Call(self, &result, function, 0, nullptr);
    ScriptValue_Free(&result);
}

void JS_CallGetterOf(VLObjectBase* receiver, ScriptValue* out, VLObjectBase* accessor) {
    const ScriptValue pair = JS_ObjectValue(accessor);
    JS_CallGetter(receiver, out, &pair);
}

void JS_CallSetterIn(VLObjectBase* receiver, const ScriptValue* value, ScriptValue* accessorSlot) {
    JS_CallSetter(receiver, value, accessorSlot);
}

void JS_CallMethod(CInstance* self, ScriptValue* result, const ScriptValue* function, int argc, ScriptValue* args) {
    JS_Call(Routine_Object(self), result, function, argc, args);
}

namespace {

// The values, the collector, instances, variables and scripts reach the object model through the
// runtime hooks; its entries are their defaults from program start, which each reset puts back.
struct RegisterObjectModel {
    RegisterObjectModel() {
        for (RuntimeHooks* hooks : {&RuntimeHooks_Defaults(), &g_RuntimeHooks}) {
            hooks->findDispose = JS_FindDispose;
            hooks->callFunction = JS_CallWithNoArguments;
            hooks->createAccessor = JS_CreateAccessor;
            hooks->callGetter = JS_CallGetterOf;
            hooks->callSetter = JS_CallSetterIn;
            hooks->callMethod = JS_CallMethod;
            hooks->objectToStringText = JS_ObjectToStringText;
            hooks->toNumber = F_JS_ToNumber;
        }
    }
} g_registerObjectModel;

}  // namespace

void JavaScript_Reset() {
    JS_ResetExceptions();
    g_JSPrototypes = JSPrototypes{};
    g_JSWrappers = JSWrapperConstructors{};
    g_JSFunctionsMade = 0;
    JS_TextObjects_Reset();
    JS_ForIn_Reset();
}
