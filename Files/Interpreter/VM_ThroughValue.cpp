// The interpreter's reads, writes and deletes through a value (declared in VM_ThroughValue.h),
// defined by the object model whose properties and exceptions they use.
#include "Files/Interpreter/VM_ThroughValue.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Base/DebugSwitches.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"

namespace {

constexpr const char* kUnresolved = "Variable %s.%s(%d, %d) cannot be resolved.";
constexpr const char* kUnresolvedKeyed = "Variable %s[%s](%d, %d) cannot be resolved.";
constexpr const char* kNotAnObject = "unable to convert to object";
constexpr const char* kBadKey = "could not convert array-style access key to a string";

bool IgnoringBadReferences() { return g_DebugSwitches.vmBadRefsIgnore; }

void Raise(void (*thrower)(const char*), const char* format, const ThroughValueRef& ref) {
    char text[512];
    std::snprintf(text, sizeof text, format, ref.objectName ? ref.objectName : "<unknown_object>",
                  ref.variableName ? ref.variableName : "<unknown variable>", ref.id, ref.arrayIndex);
    thrower(text);
}

bool IsNumberKind(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64; }

enum class Holder { Object, Undefined, Unset, NotObject, Raised };

// The object a value stands for: an object as it is; a number, text or bool wrapped in a new
// object (held in *wrapped, which the caller frees). Null, arrays, pointers and the vector kinds
// name no object (a pointer could point anywhere, so it is never taken for one).
Holder ObjectOf(const ScriptValue* value, ScriptValue* wrapped, VLObjectBase** object) {
    const uint32_t kind = value->Kind();
    if (kind == VALUE_OBJECT) {
        *object = value->obj;
        return value->obj ? Holder::Object : Holder::NotObject;
    }
    if (kind == VALUE_UNDEFINED) return Holder::Undefined;
    if (kind == VALUE_UNSET) return Holder::Unset;
    if (!IsNumberKind(kind) && kind != VALUE_STRING && kind != VALUE_BOOL) return Holder::NotObject;
    const int status = F_JS_ToObject(wrapped, value);
    if (status == CONV_EXCEPTION) return Holder::Raised;
    if (status != CONV_DONE || wrapped->Kind() != VALUE_OBJECT || !wrapped->obj) return Holder::NotObject;
    *object = wrapped->obj;
    return Holder::Object;
}

// Instances, and objects that carry none of the object model's property routines (locals, the
// global object of a game without the object model), keep their variables by id in their slots.
bool KeepsVariablesById(VLObjectBase* object) {
    if (object->objectKind == OBJECT_KIND_INSTANCE) return true;
    for (VLObjectBase* at = object; at; at = at->prototype) {
        if (at->getOwnProperty) return false;
    }
    return true;
}

// The property name of a variable id (null when the id names nothing).
const char* NameOfId(int32_t id) {
    if (id >= 0 && id < VARIABLE_SLOT_BASE) {
        return id < Variable_BuiltinCount() ? Variable_BuiltinName(id) : nullptr;
    }
    const char* name = Variable_GetName(nullptr, VARIABLE_KIND_INSTANCE, id);
    return name && std::strcmp(name, "<unknown variable>") != 0 ? name : nullptr;
}

// The id under which an instance keeps a variable of that name: a built-in one, else its slot.
int32_t IdOfName(VLObjectBase* object, const char* name, bool add) {
    const int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) return builtin;
    const int32_t slot = add ? Variable_FindOrAddName(object, name) : Variable_FindName(object, name);
    return slot < 0 ? -1 : VARIABLE_SLOT_BASE + slot;
}

// Reads a property found along the chain from `from`; an accessor's getter runs with the receiver.
// *out becomes undefined when nothing is found.
bool ReadFromChain(VLObjectBase* receiver, VLObjectBase* from, const char* name, int32_t arrayIndex, ScriptValue* out) {
    ScriptValue_Clear(out);
    *out = ScriptValue::Undefined();
    if (!from || !name) return true;
    ScriptValue found;
    JS_GetProperty(from, &found, name);  // a view of the stored cell
    if (found.Kind() == VALUE_UNSET) return true;
    if (JS_IsAccessorPair(&found)) return JS_CallGetter(receiver, out, &found) == CONV_DONE;
    ScriptValue whole = found;  // our own reference, so the element read may take the array's owner
    if (arrayIndex == ARRAY_INDEX_NONE || whole.Kind() != VALUE_ARRAY) {
        *out = std::move(whole);
        return true;
    }
    const bool read = ScriptValue_GetElement(out, &whole, arrayIndex);
    ScriptValue_Free(&whole);
    return read;
}

// An instance's own variable by id, then (when unset) the object model's chain by name.
bool ReadById(VLObjectBase* object, int32_t id, const char* name, int32_t arrayIndex, ScriptValue* out) {
    if (!KeepsVariablesById(object)) return ReadFromChain(object, object, name, arrayIndex, out);
    if (id >= 0) {
        const bool read = Variable_GetValue(object, id, arrayIndex, out);
        if (out->Kind() != VALUE_UNSET) return read;
    }
    if (!object->prototype) {
        ScriptValue_Clear(out);
        *out = ScriptValue::Undefined();
        return true;
    }
    return ReadFromChain(object, object->prototype, name, arrayIndex, out);
}

bool WriteById(VLObjectBase* object, int32_t id, const char* name, int32_t arrayIndex, const ScriptValue* value) {
    ContextStackScope keep(object);
    if (KeepsVariablesById(object)) return id >= 0 && Variable_SetValue(object, id, arrayIndex, value);
    if (!name) return false;
    if (arrayIndex != ARRAY_INDEX_NONE) {
        // An element of an array the property holds; a property that is missing is added first
        // when the object may take new ones.
        ScriptValue own;
        JS_GetOwnProperty(object, &own, name);
        if (own.Kind() == VALUE_UNSET && !object->IsExtensible()) return true;
        if (own.Kind() != VALUE_UNSET && !(own.flags & PROP_WRITABLE)) return true;
        ScriptValue* cell = object->SlotByIndex(Variable_FindOrAddName(object, name));
        if (own.Kind() == VALUE_UNSET) cell->flags = PROP_ATTRIBUTES;
        const uint32_t flags = cell->flags;
        ScriptValue_SetElement(cell, value, arrayIndex);
        cell->flags = flags;
        return true;
    }
    // A refused write (read-only property, object that takes no new ones) leaves the object as it
    // was, as an assignment outside strict code does.
    JS_Put(object, value, name, false);
    return true;
}

// The key of a keyed access as a property name (in *text). False when an exception was raised.
bool KeyName(const ScriptValue* key, ScriptValue* text) {
    const int status = F_JS_ToString(text, key);
    if (status == CONV_EXCEPTION) return false;
    if (status != CONV_DONE || !ScriptValue_GetCString(text)) {
        JS_ThrowTypeError(kBadKey);
        return false;
    }
    return true;
}

// The element index a key gives a runner array: trunc(key); -1 when it is no such index.
int32_t ElementIndex(const ScriptValue* key) {
    ScriptValue number = ScriptValue::Real(0);
    double n = 0;
    const uint32_t kind = key->Kind();
    if (IsNumberKind(kind)) {
        n = kind == VALUE_INT32 ? key->v32 : kind == VALUE_INT64 ? static_cast<double>(key->v64) : key->real;
    } else if (kind == VALUE_BOOL || kind == VALUE_STRING) {
        if (F_JS_ToNumber(&number, key) != CONV_DONE) return -1;
        n = number.real;
    } else {
        return -1;
    }
    n = std::trunc(n);
    return n >= 0 && n <= 2147483647.0 ? static_cast<int32_t>(n) : -1;
}

// A stand-in for an array value that takes no reference of its own and is, while it lives, the
// array's owner: elements are read and written in the array itself, never in a copy of it. The
// array's own owner comes back afterwards.
struct ArrayAlias {
    explicit ArrayAlias(const ScriptValue* array) : savedOwner(array->arr->owner) {
        std::memcpy(static_cast<void*>(&value), array, sizeof value);
        value.arr->owner = &value;
    }
    ~ArrayAlias() {
        value.arr->owner = savedOwner;
        ScriptValue_InitUnset(&value);  // the reference stays with the holder
    }
    ArrayAlias(const ArrayAlias&) = delete;
    ArrayAlias& operator=(const ArrayAlias&) = delete;

    ScriptValue value;
    ScriptValue* savedOwner;
};

// An Array object's element for a number key; any other key names a property.
bool IsElementKey(VLObjectBase* object, const ScriptValue* key) {
    return object->className && std::strcmp(object->className, "Array") == 0 && IsNumberKind(key->Kind());
}

}  // namespace

bool VM_GetThroughValue(const ScriptValue* holder, const ThroughValueRef& ref, ScriptValue* out) {
    ScriptValue wrapped;
    VLObjectBase* object = nullptr;
    switch (ObjectOf(holder, &wrapped, &object)) {
        case Holder::Undefined:
            if (IgnoringBadReferences()) {
                *out = ScriptValue::Undefined();
                return true;
            }
            Raise(JS_ThrowTypeError, kUnresolved, ref);
            return false;
        case Holder::Unset:
            if (IgnoringBadReferences()) {
                *out = ScriptValue::Undefined();
                return true;
            }
            Raise(JS_ThrowReferenceError, kUnresolved, ref);
            return false;
        case Holder::NotObject: JS_ThrowTypeError(kNotAnObject); return false;
        case Holder::Raised: ScriptValue_Free(&wrapped); return false;
        case Holder::Object: break;
    }
    ContextStackScope keep(object);
    const bool read = ReadById(object, ref.id, NameOfId(ref.id), ref.arrayIndex, out);
    ScriptValue_Free(&wrapped);
    return read && !JS_Unwinding();
}

bool VM_SetThroughValue(const ScriptValue* holder, const ThroughValueRef& ref, const ScriptValue* value) {
    ScriptValue wrapped;
    VLObjectBase* object = nullptr;
    switch (ObjectOf(holder, &wrapped, &object)) {
        case Holder::Undefined:
        case Holder::Unset:
            if (IgnoringBadReferences()) return true;
            Raise(holder->Kind() == VALUE_UNSET ? JS_ThrowReferenceError : JS_ThrowTypeError, kUnresolved, ref);
            return true;
        case Holder::NotObject: JS_ThrowTypeError(kNotAnObject); return true;
        case Holder::Raised: ScriptValue_Free(&wrapped); return true;
        case Holder::Object: break;
    }
    const bool stored = WriteById(object, ref.id, NameOfId(ref.id), ref.arrayIndex, value);
    ScriptValue_Free(&wrapped);
    return stored;
}

bool VM_GetByKey(const ScriptValue* container, const ScriptValue* key, const ThroughValueRef& ref, ScriptValue* out) {
    const uint32_t kind = container->Kind();
    if (kind == VALUE_ARRAY) {
        const int32_t index = ElementIndex(key);
        if (index < 0 || !container->arr) return false;
        ArrayAlias alias(container);
        return ScriptValue_GetElement(out, &alias.value, index);
    }
    if (kind == VALUE_UNDEFINED) {
        Raise(JS_ThrowTypeError, kUnresolved, ref);
        return false;
    }
    if (kind == VALUE_UNSET) {
        *out = ScriptValue::Undefined();
        Raise(JS_ThrowReferenceError, kUnresolved, ref);
        return false;
    }
    ScriptValue wrapped;
    VLObjectBase* object = nullptr;
    const Holder holder = ObjectOf(container, &wrapped, &object);
    if (holder != Holder::Object) {
        if (holder == Holder::NotObject) JS_ThrowTypeError(kNotAnObject);
        ScriptValue_Free(&wrapped);
        return false;
    }
    ContextStackScope keep(object);
    bool read = false;
    if (IsElementKey(object, key)) {
        const ScriptValue array = JS_ObjectValue(object);
        read = JS_GetByKey(&array, key, out);
        if (out->Kind() == VALUE_UNSET) *out = ScriptValue::Undefined();
    } else {
        ScriptValue name;
        if (KeyName(key, &name)) {
            const char* text = ScriptValue_GetCString(&name);
            const int32_t id = KeepsVariablesById(object) ? IdOfName(object, text, false) : -1;
            read = ReadById(object, id, text, ARRAY_INDEX_NONE, out);
        }
        ScriptValue_Free(&name);
    }
    ScriptValue_Free(&wrapped);
    return read && !JS_Unwinding();
}

bool VM_SetByKey(const ScriptValue* container, const ScriptValue* key, const ThroughValueRef& ref,
                 const ScriptValue* value) {
    const uint32_t kind = container->Kind();
    if (kind == VALUE_ARRAY) {
        // The element is written into the array the container refers to, where every holder of it
        // sees it.
        const int32_t index = ElementIndex(key);
        if (index < 0 || !container->arr) return false;
        ArrayAlias alias(container);
        ScriptValue_SetElement(&alias.value, value, index);
        return true;
    }
    if (kind != VALUE_OBJECT || !container->obj) {
        if (!IgnoringBadReferences()) Raise(JS_ThrowTypeError, kUnresolvedKeyed, ref);
        return true;
    }
    VLObjectBase* object = container->obj;
    ContextStackScope keep(object);
    ScriptValue name;
    bool stored = true;
    if (KeyName(key, &name)) {
        const char* text = ScriptValue_GetCString(&name);
        const int32_t id = KeepsVariablesById(object) ? IdOfName(object, text, true) : -1;
        stored = WriteById(object, id, text, ARRAY_INDEX_NONE, value);
    }
    ScriptValue_Free(&name);
    return stored;
}

bool VM_DeleteThroughValue(const ScriptValue* holder, const ScriptValue* key, const ThroughValueRef& ref,
                           ScriptValue* out) {
    *out = ScriptValue::Bool(false);
    if (holder->Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("Cannot find variable to delete");
        return false;
    }
    ScriptValue wrapped;
    VLObjectBase* object = nullptr;
    const Holder kind = ObjectOf(holder, &wrapped, &object);
    if (kind != Holder::Object) {
        if (kind == Holder::Undefined) Raise(JS_ThrowTypeError, key ? kUnresolvedKeyed : kUnresolved, ref);
        if (kind == Holder::NotObject) JS_ThrowTypeError(kNotAnObject);
        ScriptValue_Free(&wrapped);
        return false;
    }
    ContextStackScope keep(object);
    ScriptValue name;
    const char* text = nullptr;
    if (!key) {
        text = NameOfId(ref.id);
    } else if (KeyName(key, &name)) {
        text = ScriptValue_GetCString(&name);
    }
    if (text) JS_Delete(object, out, text, false);
    ScriptValue_Free(&name);
    ScriptValue_Free(&wrapped);
    return !JS_Unwinding();
}
