// Function.prototype with apply, call, bind and toString, and the Function constructor.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_Build.h"
#include "Files/javascript/JS_ConstructEntry.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"

namespace {

// The function a method of Function.prototype was called on, or null.
CScriptRef* TargetFunction(CInstance* self) {
    VLObjectBase* object = JS_ReceiverObject(self);
    // The kind has to be tested before the cast, because static_cast checks nothing and another
    // kind of object would be read as a function.
    if (!object || object->objectKind != OBJECT_KIND_SCRIPTREF) return nullptr;
    return static_cast<CScriptRef*>(object);
}

// The this object of apply, call and bind: an object as it is, a number, string or bool wrapped,
// anything else the global object. False when the wrapping left an exception pending.
bool ThisObject(const ScriptValue* thisArg, VLObjectBase** out) {
    *out = g_GlobalObject;
    switch (thisArg->Kind()) {
        case VALUE_OBJECT:
            // An object value with a null pointer keeps the global object set above.
            if (thisArg->obj) *out = thisArg->obj;
            return true;
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_STRING:
        case VALUE_BOOL: {
            ScriptValue wrapped;
            const int status = F_JS_ToObject(&wrapped, thisArg);
            // Only an exception makes the caller stop. A conversion that fails in another way
            // leaves the global object in place.
            if (status == CONV_EXCEPTION) return false;
            if (status == CONV_DONE && wrapped.Kind() == VALUE_OBJECT && wrapped.obj) *out = wrapped.obj;
            return true;
        }
        default: return true;
    }
}

// The body of Function.prototype itself, which is callable, ignores its arguments and gives
// undefined.
void ReturnUndefined(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { ScriptValue_Clear(&result); }

// Checks the target, settles the this object, then reads the argument list, in that order. Each
// failure returns with an exception pending and before the target has been called.
void Apply(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    CScriptRef* function = TargetFunction(self);
    if (!function) {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    VLObjectBase* thisObject = nullptr;
    if (!ThisObject(JS_ArgumentAt(argc, args, 0), &thisObject)) return;
    // A wrapper made for a primitive may have no other reference, so it is held while the list is
    // read, which can run getters, and during the call.
    ContextStackScope keepThis(thisObject);
    const ScriptValue* list = JS_ArgumentAt(argc, args, 1);
    const uint32_t kind = list->Kind();
    // No list is not an error here: the function is called without arguments.
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL || kind == VALUE_UNSET) {
        JS_CallFunction(thisObject, &result, function, 0, nullptr);
        return;
    }
    if (kind != VALUE_OBJECT || !list->obj) {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    VLObjectBase* source = list->obj;
    ScriptValue length;
    // Any object with a length will do, not only an array. An object with length 2 and only a
    // property "0" passes that value and undefined.
    if (JS_Get(source, &length, "length") == CONV_EXCEPTION) return;
    ScriptValue count = ScriptValue::Real(0);
    // An absent length keeps the preset count of 0. The unsigned conversion turns -1 into
    // 4294967295, so a negative length arrives at the size test as a very large one.
    const int status = length.Kind() == VALUE_UNSET ? CONV_DONE : F_JS_ToUint32(&count, &length);
    ScriptValue_Free(&length);
    if (status == CONV_EXCEPTION) return;
    // The values are copied into one vector: a length no element store could hold is refused
    // rather than allocated.
    if (count.real > JS_MaxElementStore) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const auto n = static_cast<size_t>(count.real);
    std::vector<ScriptValue> values(n);
    bool complete = true;
    // Stops at the first element whose read raised an exception; the function is then not called,
    // but the values read so far are still freed below.
    for (size_t i = 0; i < n && complete; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%zu", i);
        complete = JS_Get(source, &values[i], name) != CONV_EXCEPTION;
        // A hole in the list reaches the function as undefined and never as an unset value.
        if (values[i].Kind() == VALUE_UNSET) values[i] = ScriptValue::Undefined();
    }
    if (complete) JS_CallFunction(thisObject, &result, function, static_cast<int>(n), values.data());
    for (ScriptValue& value : values) ScriptValue_Free(&value);
}

void Call(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    CScriptRef* function = TargetFunction(self);
    if (!function) {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    VLObjectBase* thisObject = nullptr;
    if (!ThisObject(JS_ArgumentAt(argc, args, 0), &thisObject)) return;
    ContextStackScope keepThis(thisObject);
    // The first argument is the this object, so a call with (o, 1, 2) has argc 3 and passes on two
    // values. They are passed in place from args + 1, without the copy that Apply needs.
    const int rest = argc > 1 ? argc - 1 : 0;
    JS_CallFunction(thisObject, &result, function, rest, rest > 0 ? args + 1 : nullptr);
}

// Copies every own property cell (internal slots included) and what makes the function run.
void CopyFunction(CScriptRef* to, CScriptRef* from) {
    to->prototype = from->prototype;
    GC_WriteBarrier(to, to->prototype);
    to->className = from->className;
    to->getOwnProperty = from->getOwnProperty;
    to->deleteProperty = from->deleteProperty;
    to->defineOwnProperty = from->defineOwnProperty;
    to->flags = from->flags;
    to->word = from->word;
    to->script = from->script;
    to->nativeFunction = from->nativeFunction;
    to->code = from->code;
    to->hasInstance = from->hasInstance;
    to->construct = from->construct;
    ContextStackScope container(to);
    to->scope = from->scope;
    to->boundSelf = from->boundSelf;
    // Leaves before defaultKind is changed, so there is nothing to restore on this path.
    if (!from->variables) return;
    const uint32_t savedKind = to->defaultKind;
    // Changed only while slots are being added and put back after the loop. A new early return in
    // between would leave the function with the wrong kind.
    to->defaultKind = VALUE_UNSET;
    for (const auto& [key, cell] : *from->variables) {
        // Unset cells stand for no property and get no slot in the copy.
        if (cell->Kind() == VALUE_UNSET) continue;
        ScriptValue* copy = to->FindOrAllocSlot(key);
        *copy = *cell;
        // The attributes are set explicitly after the value, as SetOwn does, so a read-only
        // property is read-only in the copy too.
        copy->flags = cell->flags;
    }
    to->defaultKind = savedKind;
}

// Writes a property cell of a function made here, whatever the attributes of the copied one.
void SetOwn(VLObjectBase* object, const char* name, const ScriptValue& value, uint32_t attributes) {
    ContextStackScope container(object);
    // Writes straight into the slot and not through defineOwnProperty, so even a copied length
    // that is not writable can be replaced.
    ScriptValue* cell = object->SlotByIndex(Variable_FindOrAddName(object, name));
    *cell = value;
    cell->flags = attributes;
}

// Makes a full copy of the target and then replaces what binding changes: caller, arguments,
// length, the bound self and the bound arguments. The new function goes into result only at the
// very end, so a failure on the way leaves result untouched.
void Bind(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    CScriptRef* target = TargetFunction(self);
    if (!target) {
        JS_ThrowTypeError("Using Function.prototype.bind on a non-callable object");
        return;
    }
    VLObjectBase* thisObject = nullptr;
    if (!ThisObject(JS_ArgumentAt(argc, args, 0), &thisObject)) return;
    ContextStackScope keepThis(thisObject);

    ScriptValue made;
    CScriptRef* bound = ScriptValue_NewScriptRef(&made);
    // Many allocations follow, and until the end only the local made refers to the new function.
    ContextStackScope keep(bound);
    CopyFunction(bound, target);
    // Both names get accessors that throw a TypeError on reading and writing, replacing whatever
    // the target had under them.
    SetOwn(bound, "caller",
           JS_ObjectValue(JS_CreateNativeAccessor(JS_ThrowTypeErrorFunction, JS_ThrowTypeErrorFunction)), 0);
    SetOwn(bound, "arguments",
           JS_ObjectValue(JS_CreateNativeAccessor(JS_ThrowTypeErrorFunction, JS_ThrowTypeErrorFunction)), 0);

    ScriptValue length;
    int32_t declared = 0;
    // Reads the length that CopyFunction has just copied, so a function already bound contributes
    // its reduced length.
    if (JS_Get(bound, &length, "length") == CONV_EXCEPTION) return;
    if (length.Kind() != VALUE_UNSET) {
        ScriptValue whole = ScriptValue::Real(0);
        if (F_JS_ToInt32(&whole, &length) == CONV_EXCEPTION) {
            ScriptValue_Free(&length);
            return;
        }
        declared = static_cast<int32_t>(whole.real);
    }
    ScriptValue_Free(&length);
    const int extra = argc > 1 ? argc - 1 : 0;
    // A function that declares 3 parameters and is bound with one argument gets length 2; bound
    // with four it gets 0, never a negative number.
    const int32_t left = declared > extra ? declared - extra : 0;
    SetOwn(bound, "length", ScriptValue::Real(left), 0);

    // A bound function bound again runs its target with its first self, and with the arguments
    // bound first before those bound now: the copy calls the target's code, not the bound function.
    JSBinding earlier = JS_BindingOf(target);
    VLObjectBase* boundSelf = earlier.self ? earlier.self : thisObject;
    bound->boundSelf = JS_ObjectValue(boundSelf);
    GC_WriteBarrier(bound, boundSelf);
    std::vector<ScriptValue>& boundValues = earlier.arguments;
    // Starts at 1 because args[0] is the this object. Binding f to a with 1 and the result to b
    // with 2 gives the values 1, 2 and still runs on a.
    for (int i = 1; i < argc; ++i) boundValues.push_back(args[i]);

    // The bound arguments are kept as they are: one number among them is an element, not a length.
    ScriptValue boundArgs;
    JS_Array_FromValues(&boundArgs, static_cast<int32_t>(boundValues.size()), boundValues.data());
    for (ScriptValue& value : boundValues) ScriptValue_Free(&value);
    // Overwrites the list that CopyFunction took over from a target already bound, whose values
    // are contained in the new one.
    SetOwn(bound, "[[BoundArgs]]", boundArgs, 0);
    ScriptValue_Clear(&result);
    result = std::move(made);
}

void ToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = JS_ReceiverObject(self);
    // Both the class name and the kind must fit. Function.prototype has the class name
    // "[[Function]]" from JS_InitFunction, so calling toString on it raises the TypeError. The
    // null test must precede strcmp.
    if (!object || !object->className || std::strcmp(object->className, "Function") != 0 ||
        object->objectKind != OBJECT_KIND_SCRIPTREF) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    auto* function = static_cast<CScriptRef*>(object);
    char text[1024];
    // Only the head of the function is given, with an empty body: the name for a script function,
    // the address for a native one. snprintf cuts a name that does not fit into the buffer.
    if (function->script) {
        std::snprintf(text, sizeof text, "function %s() {}", function->script->name ? function->script->name : "");
    } else {
        std::snprintf(text, sizeof text, "function %p() {}", reinterpret_cast<void*>(function->nativeFunction));
    }
    JS_ResultText(&result, text);
}

}  // namespace

// The order matters: the prototype is made and published in g_JSPrototypes first, then it gets its
// methods, and last the constructor is tied to it and becomes the global Function.
void JS_InitFunction() {
    CScriptRef* prototype = JS_NewNativeFunction(ReturnUndefined, 0);
    // Held until the end, because the constructor that refers to it is created only after the
    // methods.
    ContextStackScope keep(prototype);
    prototype->prototype = nullptr;
    prototype->className = "[[Function]]";
    // Set before the methods are defined, since they are native functions themselves and their
    // creation can then find it.
    g_JSPrototypes.function = prototype;

    JS_DefineNativeMethod(prototype, "toString", ToString, 0);
    JS_DefineNativeMethod(prototype, "apply", Apply, 1);
    JS_DefineNativeMethod(prototype, "call", Call, 1);
    JS_DefineNativeMethod(prototype, "bind", Bind, 1);

    // Calling Function and constructing with it run the same routine.
    CScriptRef* constructor = JS_MakeNativeConstructor(JS_EmptyFunction, JS_EmptyFunction, 0, prototype, 0);
    JS_DefineGlobalObject("Function", constructor, 0);
}
