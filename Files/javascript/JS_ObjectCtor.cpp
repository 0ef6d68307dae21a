// Object.prototype and the Object constructor with its functions.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/GarbageCollector.h"
#include "Files/javascript/JS_Build.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_ObjectCtor.h"
#include "Files/javascript/JS_PropertyIterator.h"
#include "Files/javascript/JS_Standard.h"

namespace {

// A null pointer becomes script null, so a caller can pass the end of a prototype chain straight
// through. The old content of result is released before the new value goes in.
void SetObject(ScriptValue& result, VLObjectBase* object) {
    ScriptValue_Clear(&result);
    result = object ? JS_ObjectValue(object) : ScriptValue::Null();
}

void SetBool(ScriptValue& result, bool value) {
    ScriptValue_Clear(&result);
    result = ScriptValue::Bool(value);
}

// The first argument as an object; raises TypeError "NoMessage" (and gives null) otherwise.
VLObjectBase* RequireObject(int argc, ScriptValue* args) {
    VLObjectBase* object = JS_ArgumentAsObject(argc, args, 0);
    if (!object) JS_ThrowTypeError("NoMessage");
    return object;
}

// The text of a property-name argument. False when the conversion failed; a failure that left no
// exception pending raises TypeError with the text given.
bool NameOf(const ScriptValue* key, std::string* name, const char* failure) {
    ScriptValue text;
    const int status = F_JS_ToString(&text, key);
    if (status == CONV_DONE) {
        // The characters belong to text, so they are copied into name before text is freed below.
        // A null pointer gives the empty name.
        const char* chars = ScriptValue_GetCString(&text);
        *name = chars ? chars : "";
    }
    ScriptValue_Free(&text);
    // CONV_EXCEPTION raises nothing here: an exception is already pending, and the false return
    // makes the caller stop and pass it on.
    if (status == CONV_FAILED) JS_ThrowTypeError(failure);
    return status == CONV_DONE;
}

// Own property names: every one (filter 0) or the enumerable ones (filter 1), elements last.
void OwnNames(ScriptValue& result, VLObjectBase* object, int32_t filter) {
    // The names are gathered before the array is made, so its capacity is known up front and the
    // iterator is finished by the time result is cleared.
    std::vector<std::string> names;
    CPropertyIterator iterator;
    iterator.Init(object, filter);
    ScriptValue name;
    while (iterator.Next(&name)) {
        const char* text = ScriptValue_GetCString(&name);
        names.emplace_back(text ? text : "");
        ScriptValue_Free(&name);
    }
    ScriptValue_Clear(&result);
    JS_NewArrayObject(&result, nullptr, nullptr, static_cast<int32_t>(names.size()), nullptr);
    // The array and its store are kept on the context stack while the cells are filled.
    ContextStackScope keep(result.obj);
    VLObjectBase* store = JS_ElementStore(result.obj);
    ContextStackScope container(store);
    for (size_t i = 0; i < names.size(); ++i) {
        ScriptValue* cell = JS_ElementAt(store, static_cast<uint32_t>(i));
        // Cells are written in place rather than through JS_Array_SetElement, so whatever a cell
        // held has to be freed here first. The flags are the same 7 as JS_ElementAttributes, which
        // lets for-in and JSON list these elements like any others.
        ScriptValue_Free(cell);
        ScriptValue_InitString(cell, names[i].c_str());
        cell->kind = VALUE_STRING;
        cell->flags = PROP_ATTRIBUTES;
    }
    // The direct writes above do not grow the used length, so it is set here: three names fill
    // cells 0 to 2 and give 3.
    store->slotCount = static_cast<int32_t>(names.size());
}

// ---- the constructor's functions ------------------------------------------------------------

void GetPrototypeOf(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = RequireObject(argc, args);
    // Object.prototype has a null prototype, so asking for its prototype yields script null. When
    // RequireObject has raised, result is left alone.
    if (object) SetObject(result, object->prototype);
}

void GetOwnPropertyDescriptor(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = RequireObject(argc, args);
    if (!object) return;
    std::string name;
    if (!NameOf(JS_ArgumentAt(argc, args, 1), &name, "Could not convert property name to a string")) return;
    ScriptValue stored;
    // The looked-up cell shares its string or array without a reference, so stored is read and not
    // freed. An absent property reaches JS_FromPropertyDescriptor as an unset value.
    JS_GetOwnProperty(object, &stored, name.c_str());
    JS_FromPropertyDescriptor(&result, &stored);
}

void GetOwnPropertyNames(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (VLObjectBase* object = RequireObject(argc, args)) OwnNames(result, object, 0);
}

void Keys(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Filter 1 is the difference from getOwnPropertyNames: a property with flags 6 (configurable
    // and writable) is listed there but left out here.
    if (VLObjectBase* object = RequireObject(argc, args)) OwnNames(result, object, 1);
}

// Defines each (name, descriptor) of the enumerable own properties of a properties object on
// object; every descriptor is checked before any is defined. False when it raised.
bool DefineAll(VLObjectBase* object, const ScriptValue* properties) {
    // Works in two passes. The first reads and converts each descriptor into list, which may run
    // getters; the second defines them on object. A bad descriptor therefore raises while object
    // has not yet been given any of the new properties.
    ScriptValue source;
    if (F_JS_ToObjectNoWrap(&source, properties) != CONV_DONE || source.Kind() != VALUE_OBJECT || !source.obj) {
        // The conversion may have left its own exception pending; raising another would replace
        // it.
        if (!JS_Unwinding()) JS_ThrowTypeError("NoMessage");
        return false;
    }
    struct Pending {
        std::string name;
        ScriptValue descriptor;
    };
    std::vector<Pending> list;
    int32_t held = 0;  // accessor pairs made here stay on the context stack until defined
    bool ok = true;
    CPropertyIterator iterator;
    iterator.InitEnumerable(source.obj);
    ScriptValue name;
    while (ok && iterator.Next(&name)) {
        const char* text = ScriptValue_GetCString(&name);
        std::string key = text ? text : "";
        ScriptValue_Free(&name);
        ScriptValue value;
        // JS_Get reads accessors through their getter, so script code can run here. The value it
        // gives is this function's own copy, freed once the descriptor has been built from it.
        if (JS_Get(source.obj, &value, key.c_str()) == CONV_EXCEPTION) {
            ok = false;
            break;
        }
        // The property can be gone by now, for instance deleted by a getter that ran for an
        // earlier name. There is then nothing to define.
        if (value.Kind() == VALUE_UNSET) continue;
        ScriptValue descriptor;
        const bool invalid = JS_ToPropertyDescriptor(&descriptor, &value) != 0;
        ScriptValue_Free(&value);
        if (invalid) {
            ScriptValue_Free(&descriptor);
            JS_ThrowTypeError("NoMessage");
            ok = false;
            break;
        }
        // An accessor descriptor is a new pair object that is referred to from list alone, so it
        // is held on the context stack while later getters run.
        if (descriptor.Kind() == VALUE_OBJECT && descriptor.obj) {
            ContextStack_Push(descriptor.obj);
            ++held;
        }
        list.push_back({std::move(key), std::move(descriptor)});
    }
    for (size_t i = 0; ok && i < list.size(); ++i) {
        // With the throw flag set a rejection comes back as 2. The loop then stops, but properties
        // defined before the rejected one stay on object; nothing is rolled back.
        if (JS_DefineOwnProperty(object, list[i].name.c_str(), &list[i].descriptor, true) == 2) {
            JS_ThrowTypeError("NoMessage");
            ok = false;
        }
    }
    // Success and failure both pass through here once the list exists. The context stack is
    // dropped exactly as often as it was pushed, so the caller's own entries on it stay in place.
    for (Pending& entry : list) ScriptValue_Free(&entry.descriptor);
    for (; held > 0; --held) ContextStack_Drop();
    return ok;
}

void Create(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue* prototype = JS_ArgumentAt(argc, args, 0);
    // Script null and an object value with a null pointer both ask for an object without a
    // prototype. Undefined, which a missing argument is expected to read as, is neither and raises
    // TypeError.
    const bool isNull = prototype->Kind() == VALUE_NULL || (prototype->Kind() == VALUE_OBJECT && !prototype->obj);
    if (prototype->Kind() != VALUE_OBJECT && !isNull) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue made;
    VLObjectBase* object = JS_MakePlainObject(&made);
    ContextStackScope keep(object);
    // Replaces the Object.prototype link that JS_MakePlainObject gave. The pointer is stored
    // directly, so the write barrier has to be called by hand.
    object->prototype = isNull ? nullptr : prototype->obj;
    GC_WriteBarrier(object, object->prototype);
    const ScriptValue* properties = JS_ArgumentAt(argc, args, 1);
    // An explicit undefined counts as no properties object. If DefineAll raises, result is left
    // unset by this function and the half-built object is not handed out.
    if (argc > 1 && properties->Kind() != VALUE_UNDEFINED && !DefineAll(object, properties)) return;
    SetObject(result, object);
}

void DefineProperty(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = RequireObject(argc, args);
    if (!object) return;
    std::string name;
    // The name is converted before the descriptor is read. Both steps may run script code, so
    // their order can be observed by a script.
    if (!NameOf(JS_ArgumentAt(argc, args, 1), &name, "NoMessage")) return;
    ScriptValue descriptor;
    if (JS_ToPropertyDescriptor(&descriptor, JS_ArgumentAt(argc, args, 2)) != 0) {
        ScriptValue_Free(&descriptor);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // For an accessor property the descriptor is a pair object that nothing else refers to yet, so
    // it is kept on the context stack until the definition has stored it.
    ContextStackScope keepDescriptor(descriptor.Kind() == VALUE_OBJECT ? descriptor.obj : nullptr);
    const int done = JS_DefineOwnProperty(object, name.c_str(), &descriptor, true);
    ScriptValue_Free(&descriptor);
    if (done == 2) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    SetObject(result, object);
}

void DefineProperties(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = RequireObject(argc, args);
    if (!object || !DefineAll(object, JS_ArgumentAt(argc, args, 1))) return;
    SetObject(result, object);
}

// Clears the attribute bits given on every own property, then the extensible bit.
void Restrict(ScriptValue& result, int argc, ScriptValue* args, uint32_t cleared) {
    VLObjectBase* object = RequireObject(argc, args);
    if (!object) return;
    // The names are copied out first because the second loop redefines the same properties that
    // the iterator walks over.
    std::vector<std::string> names;
    CPropertyIterator iterator;
    iterator.Init(object, 0);
    ScriptValue name;
    while (iterator.Next(&name)) {
        const char* text = ScriptValue_GetCString(&name);
        names.emplace_back(text ? text : "");
        ScriptValue_Free(&name);
    }
    for (const std::string& key : names) {
        ScriptValue stored;
        JS_GetOwnProperty(object, &stored, key.c_str());
        if (stored.Kind() == VALUE_UNSET) continue;
        ScriptValue value = stored;  // its own reference: the definition replaces the cell
        // Worked through for a plain property with flags 7: Seal clears 2 and leaves 5
        // (enumerable, writable), Freeze clears 6 and leaves 1 (enumerable). Bits that were
        // already off stay off.
        value.flags = stored.flags & PROP_ATTRIBUTES & ~cleared;
        // Through the object's own routine, so that an Array's elements are restricted too.
        const int done = JS_DefineOwnProperty(object, key.c_str(), &value, true);
        ScriptValue_Free(&value);
        // A rejected definition leaves early: properties handled so far keep their reduced
        // attributes and the object stays extensible.
        if (done == 2) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    object->flags &= static_cast<uint8_t>(~OBJECT_FLAG_EXTENSIBLE);
    SetObject(result, object);
}

void Seal(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Restrict(result, argc, args, PROP_CONFIGURABLE);
}

void Freeze(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Restrict(result, argc, args, PROP_CONFIGURABLE | PROP_WRITABLE);
}

void PreventExtensions(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = RequireObject(argc, args);
    if (!object) return;
    object->flags &= static_cast<uint8_t>(~OBJECT_FLAG_EXTENSIBLE);
    SetObject(result, object);
}

// True when no enumerable own property has any of the attribute bits (writable counts only for
// data properties) and the object is not extensible.
bool Locked(VLObjectBase* object, uint32_t bits) {
    // An object with no enumerable own properties passes the loop at once, so the answer then
    // rests on the extensible bit alone. An object that is still extensible is never locked.
    CPropertyIterator iterator;
    iterator.InitEnumerable(object);
    ScriptValue name;
    bool locked = true;
    while (locked && iterator.Next(&name)) {
        ScriptValue stored;
        const char* text = ScriptValue_GetCString(&name);
        JS_GetOwnProperty(object, &stored, text ? text : "");
        // For a data property with flags 5, IsSealed tests bit 2 and finds 0, while IsFrozen tests
        // 6, finds 4 and ends the loop with false.
        uint32_t found = stored.flags & bits;
        if (JS_IsAccessorPair(&stored)) found &= ~PROP_WRITABLE;
        locked = found == 0;
        ScriptValue_Free(&name);
    }
    return locked && !object->IsExtensible();
}

void IsSealed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (VLObjectBase* object = RequireObject(argc, args)) SetBool(result, Locked(object, PROP_CONFIGURABLE));
}

void IsFrozen(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (VLObjectBase* object = RequireObject(argc, args))
        SetBool(result, Locked(object, PROP_CONFIGURABLE | PROP_WRITABLE));
}

void IsExtensible(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (VLObjectBase* object = RequireObject(argc, args)) SetBool(result, object->IsExtensible());
}

// ---- Object.prototype ---------------------------------------------------------------------

void ToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = JS_ReceiverObject(self);
    // Class "Object" gives "[object Object]"; Object.prototype itself carries the class
    // "[[Object]]" and reads "[object [[Object]]]". The buffer limits the text to 255 characters,
    // longer names being cut.
    const char* className = object && object->className ? object->className : "Object";
    char text[256];
    std::snprintf(text, sizeof text, "%s%s%s", "[object ", className, "]");
    JS_ResultText(&result, text);
}

void ToLocaleString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = JS_ReceiverObject(self);
    ScriptValue method;
    // The lookup follows the prototype chain, so an object's own or inherited toString is used in
    // place of the one above. The cell is shared, so method is not freed.
    if (object) JS_GetProperty(object, &method, "toString");
    if (!object || !JS_IsCallable(&method)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_CallFunction(object, &result, static_cast<CScriptRef*>(method.obj), 0, nullptr);
}

void ValueOf(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    SetObject(result, JS_ReceiverObject(self));
}

void HasOwnProperty(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = JS_ReceiverObject(self);
    std::string name;
    // The name is converted before the receiver is looked at, so a failing conversion raises even
    // when there is no receiver object. Without a receiver the answer is false.
    if (!NameOf(JS_ArgumentAt(argc, args, 0), &name, "NoMessage")) return;
    ScriptValue stored;
    if (object) JS_GetOwnProperty(object, &stored, name.c_str());
    SetBool(result, object && stored.Kind() != VALUE_UNSET);
}

void IsPrototypeOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = JS_ReceiverObject(self);
    bool found = false;
    if (VLObjectBase* value = JS_ArgumentAsObject(argc, args, 0)) {
        // The walk starts at the argument's prototype, so an object does not count as its own
        // prototype. It visits non-null links alone, so a null receiver never matches.
        for (VLObjectBase* at = value->prototype; at && !found; at = at->prototype) found = at == object;
    }
    SetBool(result, found);
}

void PropertyIsEnumerable(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = JS_ReceiverObject(self);
    std::string name;
    if (!NameOf(JS_ArgumentAt(argc, args, 0), &name, "NoMessage")) return;
    ScriptValue stored;
    // Own lookup: an enumerable property that is merely inherited counts as not enumerable here.
    if (object) JS_GetOwnProperty(object, &stored, name.c_str());
    const uint32_t kind = stored.Kind();
    const bool enumerable =
        object && kind != VALUE_UNSET && kind != VALUE_UNDEFINED && (stored.flags & PROP_ENUMERABLE);
    ScriptValue_Clear(&result);
    result = ScriptValue::Real(enumerable ? 1 : 0);
}

}  // namespace

void JS_ObjectCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // argc is checked before args is touched, so a call without arguments is treated like
    // undefined and makes a new plain object.
    const uint32_t kind = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    if (kind != VALUE_UNDEFINED && kind != VALUE_NULL && kind != VALUE_UNSET) {
        ScriptValue wrapped;
        if (JS_WrapPrimitive(&wrapped, self, other, argc, &args[0]) != 0) {
            ScriptValue_Free(&wrapped);
            // TypeError is raised just for a plain refusal; if the wrapper constructor threw, its
            // exception is passed on unchanged.
            if (!JS_Unwinding()) JS_ThrowTypeError("NoMessage");
            return;
        }
        ScriptValue_Clear(&result);
        result = std::move(wrapped);
        return;
    }
    ScriptValue_Clear(&result);
    JS_MakePlainObject(&result);
}

// Reached through the constructor's construct field. Primitives are wrapped, an existing object is
// returned as the very same object, and undefined, null or any kind not listed gives a new plain
// object.
void JS_ObjectConstruct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const uint32_t kind = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    switch (kind) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: {
            ScriptValue wrapped;
            const int status = F_JS_ToObject(&wrapped, &args[0]);
            if (status != CONV_DONE) {
                ScriptValue_Free(&wrapped);
                if (status == CONV_FAILED) JS_ThrowTypeError("Could not convert argument to new Object");
                return;
            }
            ScriptValue_Clear(&result);
            result = std::move(wrapped);
            return;
        }
        case VALUE_OBJECT:
            if (args[0].obj) {
                SetObject(result, args[0].obj);
                return;
            }
            // An object value with a null pointer is treated like null and falls through to the
            // plain object below.
            break;
        default: break;
    }
    ScriptValue_Clear(&result);
    JS_MakePlainObject(&result);
}

void JS_InitObject() {
    // Constructor and prototype refer to each other, so both are made first, held on the context
    // stack, and then linked: the prototype gets "constructor", the constructor gets the prototype
    // in its internal slot.
    CScriptRef* constructor = JS_NewNativeFunction(JS_ObjectCall, 0);
    ContextStackScope keepConstructor(constructor);

    ScriptValue prototypeValue;
    VLObjectBase* prototype = JS_MakePlainObject(&prototypeValue);
    ContextStackScope keepPrototype(prototype);
    // Ends the chain: lookups and isPrototypeOf stop on reaching this null.
    prototype->prototype = nullptr;
    prototype->className = "[[Object]]";
    const ScriptValue constructorValue = JS_ObjectValue(constructor);
    JS_DefineValue(prototype, "constructor", &constructorValue, PROP_METHOD);

    JS_DefineNativeMethod(prototype, "toString", ToString, 0);
    JS_DefineNativeMethod(prototype, "toLocaleString", ToLocaleString, 0);
    JS_DefineNativeMethod(prototype, "valueOf", ValueOf, 0);
    JS_DefineNativeMethod(prototype, "hasOwnProperty", HasOwnProperty, 0);
    JS_DefineNativeMethod(prototype, "isPrototypeOf", IsPrototypeOf, 0);
    JS_DefineNativeMethod(prototype, "propertyIsEnumerable", PropertyIsEnumerable, 0);
    JS_SetOrdinary(prototype, "[[Object]]");

    // From here on JS_MakePlainObject can give new objects this prototype. Function.prototype may
    // already exist at this point, in which case it is linked in afterwards.
    g_JSPrototypes.object = prototype;
    if (VLObjectBase* functionPrototype = g_JSPrototypes.function) {
        functionPrototype->prototype = prototype;
        GC_WriteBarrier(functionPrototype, prototype);
    }

    // The constructor was made with length 0 before its prototype; its length is 1, so the cell is
    // rewritten in place.
    constructor->AddReal("length", 1, 0);
    // The numbers are what each function reports as its length; the functions themselves read
    // their arguments through argc and do not depend on them.
    const struct {
        const char* name;
        TRoutine entry;
        int32_t length;
    } functions[] = {
        {"getPrototypeOf", GetPrototypeOf, 1},
        {"getOwnPropertyDescriptor", GetOwnPropertyDescriptor, 2},
        {"getOwnPropertyNames", GetOwnPropertyNames, 1},
        {"create", Create, 2},
        {"defineProperty", DefineProperty, 3},
        {"defineProperties", DefineProperties, 2},
        {"seal", Seal, 1},
        {"freeze", Freeze, 1},
        {"preventExtensions", PreventExtensions, 1},
        {"isSealed", IsSealed, 1},
        {"isFrozen", IsFrozen, 1},
        {"isExtensible", IsExtensible, 1},
        {"keys", Keys, 1},
    };
    for (const auto& function : functions)
        JS_DefineNativeMethod(constructor, function.name, function.entry, function.length);
    // Calling Object runs JS_ObjectCall, constructing with it runs JS_ObjectConstruct; they differ
    // in how an object argument is treated.
    constructor->construct = JS_ObjectConstruct;
    // The slot lives under a key that no property name can take, so a script property of the
    // constructor cannot overwrite it.
    JS_SetInternalSlot(constructor, JS_InternalSlot_Prototype, &prototypeValue, PROP_METHOD);
    JS_DefineGlobalObject("Object", constructor, 0);
}
