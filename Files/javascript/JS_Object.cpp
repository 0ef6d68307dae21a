// Objects, properties and prototypes; the element store of Array and Arguments objects.
#include "Files/javascript/JS_Object.h"

#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/javascript/JS_Exception.h"
#include "Platform/MemoryManager.h"

// Objects copy these pointers when they are made, so a prototype set here later does not reach
// objects that already exist.
JSPrototypes g_JSPrototypes;

namespace {

// Internal slot n lives under key -1 - n: name ids start at 0.
int32_t InternalKey(int32_t n) { return -1 - n; }

// Classes are told apart by the text of the name, not by its address; an object without a class
// name matches none.
bool IsClass(const VLObjectBase* object, const char* name) {
    return object->className && std::strcmp(object->className, name) == 0;
}

// The first routine of the chain, starting at the object itself.
template <typename Routine>
Routine FindRoutine(VLObjectBase* object, ObjectPropertyRoutine VLObjectBase::*field) {
    for (VLObjectBase* at = object; at; at = at->prototype) {
        // The field stores every routine under one generic pointer type, so Routine must be the
        // signature the routine was really written with. The caller still passes the original
        // object, not the ancestor that supplied the routine.
        if (at->*field) return reinterpret_cast<Routine>(at->*field);
    }
    return nullptr;
}

// Overwrites the cell without releasing what it held. Use it only on a fresh cell, on one already
// freed, or on a borrowed view that owns nothing.
void MakeUnset(ScriptValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNSET;
}

// A function's "prototype" is its internal slot 0 (where construction and instanceof find it): the
// name reaches that slot, and never a slot of its own.
bool NamesPrototypeSlot(const VLObjectBase* object, const char* name) {
    return object->objectKind == OBJECT_KIND_SCRIPTREF && name && std::strcmp(name, "prototype") == 0;
}

// The named cell of an object, or null when the name is unknown or the object has no such cell.
ScriptValue* NamedCell(VLObjectBase* object, const char* name) {
    if (NamesPrototypeSlot(object, name)) return JS_LookUpInternalSlot(object, JS_InternalSlot_Prototype);
    if (!object->variables) return nullptr;
    int32_t id = Variable_FindName(object, name);
    if (id < 0) return nullptr;
    // find does not insert, so asking for a missing property leaves the map unchanged.
    auto found = object->variables->find(id);
    return found == object->variables->end() ? nullptr : found->second;
}

// Stores a copy of the value with the attributes (the write barrier names the container).
void StoreCopy(VLObjectBase* container, ScriptValue* cell, const ScriptValue* value, uint32_t attributes) {
    ContextStackScope keep(container);
    *cell = *value;
    // Set after the copy, so that the attributes given win over any flags the value brought along.
    cell->flags = attributes & PROP_ATTRIBUTES;
}

uint32_t Attributes(const ScriptValue* value) { return value->flags & PROP_ATTRIBUTES; }

// The two halves of an accessor pair (unset cells when absent).
const ScriptValue* PairHalf(VLObjectBase* pair, int32_t n) {
    // One shared unset value stands in for a missing half, so callers can ask for its kind without
    // a null test. Half 0 is the getter and half 1 the setter.
    static const ScriptValue absent = ScriptValue::Unset();
    const ScriptValue* cell = JS_LookUpInternalSlot(pair, n);
    return cell ? cell : &absent;
}

// A half holds a function under either the accessor or the object kind, and only the function's
// identity is compared. Two halves without a function are the same, even when one is unset and the
// other undefined.
bool SameHalf(const ScriptValue* a, const ScriptValue* b) {
    const bool aFunction = a->Kind() == VALUE_ACCESSOR || a->Kind() == VALUE_OBJECT;
    const bool bFunction = b->Kind() == VALUE_ACCESSOR || b->Kind() == VALUE_OBJECT;
    if (aFunction != bFunction) return false;
    return !aFunction || a->obj == b->obj;
}

// Clears the payload so that no old pointer stays behind; setting the kind and flags is left to
// the caller.
void FreeCell(ScriptValue* cell) {
    ScriptValue_Free(cell);
    cell->v64 = 0;
}

}  // namespace

// ---- internal slots ---------------------------------------------------------------------------

ScriptValue* JS_InternalSlot(VLObjectBase* object, int32_t n) {
    const uint32_t saved = object->defaultKind;
    // A slot created here has to start out unset, whatever the object's default kind is. The old
    // kind must come back afterwards, because JS_ElementAt tells the two store layouts apart by
    // it.
    object->defaultKind = VALUE_UNSET;
    ScriptValue* cell = object->FindOrAllocSlot(InternalKey(n));
    object->defaultKind = saved;
    return cell;
}

// The reading counterpart of JS_InternalSlot: it gives null for a missing slot instead of creating
// one, and accepts a null object.
ScriptValue* JS_LookUpInternalSlot(VLObjectBase* object, int32_t n) {
    if (!object || !object->variables) return nullptr;
    auto found = object->variables->find(InternalKey(n));
    return found == object->variables->end() ? nullptr : found->second;
}

void JS_SetInternalSlot(VLObjectBase* object, int32_t n, const ScriptValue* value, uint32_t attributes) {
    StoreCopy(object, JS_InternalSlot(object, n), value, attributes);
    // An accessor-kind value carries its function in obj, and the barrier for that function is
    // raised here explicitly. The second JS_InternalSlot call finds the cell that was just
    // written.
    if (value->Kind() == VALUE_ACCESSOR) {
        ScriptValue* cell = JS_InternalSlot(object, n);
        GC_WriteBarrier(object, cell->obj);
    }
}

// A slot that is missing and a slot that holds something other than an object both give null.
VLObjectBase* JS_InternalObject(VLObjectBase* object, int32_t n) {
    const ScriptValue* cell = JS_LookUpInternalSlot(object, n);
    return cell && cell->Kind() == VALUE_OBJECT ? cell->obj : nullptr;
}

// ---- objects -----------------------------------------------------------------------------------

void JS_SetOrdinary(VLObjectBase* object, const char* className) {
    // Only the pointer to the class name is kept, so the string must outlive the object. The
    // prototype is not touched; the caller sets it.
    object->flags |= OBJECT_FLAG_EXTENSIBLE;
    object->className = className;
    object->getOwnProperty = reinterpret_cast<ObjectPropertyRoutine>(&JS_Ordinary_GetOwnProperty);
    object->deleteProperty = reinterpret_cast<ObjectPropertyRoutine>(&JS_Ordinary_Delete);
    object->defineOwnProperty = reinterpret_cast<ObjectPropertyRoutine>(&JS_Ordinary_DefineOwnProperty);
}

// Returns the object that value now holds. JS_NewArrayObject starts from it too and then replaces
// the prototype, the class name and two of the routines.
VLObjectBase* JS_MakePlainObject(ScriptValue* value) {
    VLObjectBase* object = ScriptValue_NewObject(value);
    object->prototype = g_JSPrototypes.object;
    GC_WriteBarrier(object, object->prototype);
    JS_SetOrdinary(object, "Object");
    return object;
}

// The result is a byte copy of the cell that takes no references of its own: a borrowed view. It
// must not be freed, and it has to be copied properly before the cell changes if it is needed
// longer.
void JS_Ordinary_GetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name) {
    MakeUnset(result);
    if (const ScriptValue* cell = NamedCell(object, name)) std::memcpy(static_cast<void*>(result), cell, sizeof *cell);
}

void JS_GetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name) {
    auto routine = FindRoutine<JS_GetOwnPropertyRoutine>(object, &VLObjectBase::getOwnProperty);
    if (!routine) {
        MakeUnset(result);
        return;
    }
    routine(object, result, name);
}

// Each level is asked through its own routine, so an array on the chain answers for its elements.
// Only unset continues the search: a property that holds undefined ends it and hides the same name
// further up.
void JS_GetProperty(VLObjectBase* object, ScriptValue* result, const char* name) {
    MakeUnset(result);
    for (VLObjectBase* at = object; at; at = at->prototype) {
        JS_GetOwnProperty(at, result, name);
        if (result->Kind() != VALUE_UNSET) return;
    }
}

bool JS_IsAccessorPair(const ScriptValue* value) {
    return value->Kind() == VALUE_OBJECT && value->obj && value->obj->objectKind == OBJECT_KIND_ACCESSOR;
}

// A missing property is no error here: the result is unset and the return value still CONV_DONE,
// so a caller that cares must test the kind, as JS_GetByKey does.
int JS_Get(VLObjectBase* object, ScriptValue* result, const char* name) {
    ScriptValue found;
    JS_GetProperty(object, &found, name);
    if (!JS_IsAccessorPair(&found)) {
        // The lookup shares the stored value: the result takes its own references.
        ScriptValue_Clear(result);
        *result = found;
        return CONV_DONE;
    }
    ScriptValue_Clear(result);
    *result = ScriptValue::Undefined();
    // The getter runs for the object that was asked, even when the pair was found on one of its
    // prototypes.
    return JS_CallGetter(object, result, &found);
}

bool JS_CanPut(VLObjectBase* object, const char* name) {
    ScriptValue own;
    JS_GetOwnProperty(object, &own, name);
    const uint32_t kind = own.Kind();
    if (kind == VALUE_UNSET || kind == VALUE_UNDEFINED) {
        if (object->prototype) {
            ScriptValue inherited;
            JS_GetProperty(object, &inherited, name);
            const uint32_t inheritedKind = inherited.Kind();
            if (inheritedKind != VALUE_UNSET && inheritedKind != VALUE_UNDEFINED && !JS_IsAccessorPair(&inherited)) {
                // A read-only data property further up the chain blocks the write, although the
                // object has no such property itself.
                return (inherited.flags & PROP_WRITABLE) != 0;
            }
        }
        return object->IsExtensible();
    }
    if (JS_IsAccessorPair(&own)) {
        // For an accessor the setter half alone decides; the writable bit of the pair's value is
        // not looked at.
        const uint32_t setter = PairHalf(own.obj, 1)->Kind();
        return setter != VALUE_UNSET && setter != VALUE_UNDEFINED;
    }
    return (own.flags & PROP_WRITABLE) != 0;
}

// JS_CanPut decides first whether the write is allowed. After that an accessor gets its setter
// called, an existing value is replaced with its attributes kept, and a new property is defined
// with the full set of attributes.
bool JS_Put(VLObjectBase* object, const ScriptValue* value, const char* name, bool throwFlag) {
    if (!JS_CanPut(object, name)) {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return false;
    }
    ScriptValue own;
    JS_GetOwnProperty(object, &own, name);
    // This copy holds its own references, so each way out below frees it exactly once.
    ScriptValue stored = *value;
    if (own.Kind() == VALUE_UNSET || JS_IsAccessorPair(&own)) {
        ScriptValue inherited;
        // The search starts at the object itself, so this one lookup finds an own pair as well as
        // an inherited one.
        JS_GetProperty(object, &inherited, name);
        if (JS_IsAccessorPair(&inherited)) {
            ScriptValue_Free(&stored);
            // The setter receives the caller's value and the original object. The write then
            // counts as done, whatever the setter did with the value.
            JS_CallSetter(object, value, &inherited);
            return true;
        }
        stored.flags = PROP_ATTRIBUTES;
    } else {
        // Assignment changes the value and not the attributes: a property that was not enumerable
        // stays so.
        stored.flags = Attributes(&own);
        if (IsClass(object, "Array")) {
            bool done = JS_Array_PutByName(object, &stored, name, throwFlag);
            ScriptValue_Free(&stored);
            return done;
        }
        if (IsClass(object, "Arguments")) {
            bool done = JS_Arguments_Put(object, &stored, name);
            ScriptValue_Free(&stored);
            return done;
        }
    }
    // Writes to an array hole or past the array's length also arrive here, since both read as
    // unset above. The dispatch then leads to the array's own define routine.
    int done = JS_DefineOwnProperty(object, name, &stored, throwFlag);
    ScriptValue_Free(&stored);
    return done == 1;
}

// The routines answer 1 for defined, 0 for refused and 2 for refused with throwFlag set. Compare
// with 1: a plain test for nonzero would take 2 for success.
int JS_DefineOwnProperty(VLObjectBase* object, const char* name, const ScriptValue* value, bool throwFlag) {
    auto routine = FindRoutine<JS_DefineOwnPropertyRoutine>(object, &VLObjectBase::defineOwnProperty);
    if (!routine) routine = JS_Ordinary_DefineOwnProperty;
    return routine(object, name, value, throwFlag);
}

int JS_DefineOwnPropertyByValue(VLObjectBase* object, const ScriptValue* name, const ScriptValue* value,
                                bool throwFlag) {
    const char* text = ScriptValue_GetCString(name);
    return JS_DefineOwnProperty(object, text ? text : "", value, throwFlag);
}

int JS_DefineValue(VLObjectBase* object, const char* name, const ScriptValue* value, uint32_t attributes) {
    // The attributes go onto a copy, so the caller's value keeps its flags.
    ScriptValue stored = *value;
    stored.flags = attributes;
    int done = JS_DefineOwnProperty(object, name, &stored, false);
    ScriptValue_Free(&stored);
    return done;
}

int JS_Ordinary_DefineOwnProperty(VLObjectBase* object, const char* name, const ScriptValue* value, bool throwFlag) {
    ContextStackScope keep(object);
    ScriptValue current;
    // current is a borrowed view of the stored cell, so all comparisons with it have to come
    // before the StoreCopy calls that overwrite that cell.
    JS_GetOwnProperty(object, &current, name);
    const int reject = throwFlag ? 2 : 0;
    const uint32_t currentKind = current.Kind();
    if (currentKind == VALUE_UNSET || currentKind == VALUE_UNDEFINED) {
        if (!object->IsExtensible()) return reject;
        ScriptValue* cell = NamesPrototypeSlot(object, name)
                                ? JS_InternalSlot(object, JS_InternalSlot_Prototype)
                                : object->SlotByIndex(Variable_FindOrAddName(object, name));
        StoreCopy(object, cell, value, Attributes(value));
        return 1;
    }
    // An unset value brings nothing to store, so an existing property stays as it is and the
    // definition succeeds.
    if (JS_IsGenericDescriptor(value)) return 1;
    // Repeating the present definition succeeds even on a fixed read-only property, which is why
    // this test comes before the refusals.
    if (JS_SameValue(&current, value) && Attributes(&current) == Attributes(value)) return 1;
    const uint32_t currentAttributes = Attributes(&current);
    const bool currentConfigurable = (currentAttributes & PROP_CONFIGURABLE) != 0;
    // A property that is not configurable cannot be made configurable again, nor become
    // enumerable.
    if (!currentConfigurable) {
        if (value->flags & PROP_CONFIGURABLE) return reject;
        if ((value->flags & PROP_ENUMERABLE) && !(currentAttributes & PROP_ENUMERABLE)) return reject;
    }
    uint32_t attributes = Attributes(value);
    const bool valueData = JS_IsDataDescriptor(value);
    const bool currentData = JS_IsDataDescriptor(&current);
    // Turning a value into an accessor, or the reverse, needs a configurable property.
    if (valueData != currentData) {
        if (!currentConfigurable) return reject;
        const uint32_t kept = PROP_ENUMERABLE | PROP_CONFIGURABLE;
        // Enumerable and configurable survive only when both the old and the new definition have
        // them; writable comes from the new one. A value with all three bits over a property that
        // is only configurable ends up writable and configurable.
        attributes = (attributes & ~kept) | (attributes & currentAttributes & kept);
    } else if (valueData) {
        // A fixed read-only value accepts neither the writable bit nor a different value. Once
        // past this test the store below can change only attributes.
        if (!currentConfigurable && !(currentAttributes & PROP_WRITABLE)) {
            if ((value->flags & PROP_WRITABLE) || !JS_SameValue(&current, value)) return reject;
        }
    } else if (!currentConfigurable) {
        // Two accessor pairs: a fixed property keeps exactly its getter and setter.
        if (!SameHalf(PairHalf(current.obj, 0), PairHalf(value->obj, 0)) ||
            !SameHalf(PairHalf(current.obj, 1), PairHalf(value->obj, 1))) {
            return reject;
        }
    }
    // The checks above apply to "prototype" as well; only the place of storage differs, so that
    // construction and instanceof see the new value.
    if (NamesPrototypeSlot(object, name)) {
        StoreCopy(object, JS_InternalSlot(object, JS_InternalSlot_Prototype), value, attributes);
        return 1;
    }
    int32_t id = Variable_FindName(object, name);
    if (id < 0) {
        object->AddValue(name, value, attributes);
        return 1;
    }
    StoreCopy(object, object->SlotByIndex(id), value, attributes);
    return 1;
}

// Accepts decimal digits only; an empty or null name is no index. index is written only on
// success.
bool JS_IndexName(const char* name, uint32_t* index) {
    if (!name || !*name) return false;
    uint64_t n = 0;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(*c - '0');
        // Testing after each digit keeps n small enough that the next step cannot overflow 64
        // bits. "4294967295" passes, while "4294967296" goes over the limit with its last digit.
        if (n > 0xFFFFFFFFull) return false;
    }
    *index = static_cast<uint32_t>(n);
    return true;
}

// A number above JS_MaxElementIndex gives false and is treated as an ordinary name by the callers.
// index has been written by then, so it means nothing unless the result is true.
bool JS_ElementIndexName(const char* name, uint32_t* index) {
    return JS_IndexName(name, index) && *index <= JS_MaxElementIndex;
}

void JS_Delete(VLObjectBase* object, ScriptValue* result, const char* name, bool throwFlag) {
    auto routine = FindRoutine<JS_DeleteRoutine>(object, &VLObjectBase::deleteProperty);
    if (!routine) routine = JS_Ordinary_Delete;
    routine(object, result, name, throwFlag);
}

void JS_Ordinary_Delete(VLObjectBase* object, ScriptValue* result, const char* name, bool throwFlag) {
    uint32_t index = 0;
    if ((IsClass(object, "Array") || IsClass(object, "Arguments")) && JS_ElementIndexName(name, &index)) {
        VLObjectBase* store = JS_ElementStore(object);
        bool inside = store && index < static_cast<uint32_t>(store->slotCount);
        if (inside) {
            if (ScriptValue* cell = JS_ElementAt(store, index)) {
                // The element's value is released, but its cell stays in place as undefined.
                // slotCount does not change, so neither does the array's length.
                FreeCell(cell);
                cell->kind = VALUE_UNDEFINED;
                cell->flags = 0;
            }
        }
        *result = ScriptValue::Bool(inside);
        return;
    }
    // This has to precede the lookup, because NamedCell answers only from the variable map as it
    // stands.
    object->MakeDeferredVariables();
    ScriptValue* cell = NamedCell(object, name);
    // Deleting what is not there succeeds, and a cell left unset by an earlier delete counts as
    // not there.
    if (!cell || cell->Kind() == VALUE_UNSET) {
        *result = ScriptValue::Bool(true);
        return;
    }
    if (!(cell->flags & PROP_CONFIGURABLE)) {
        if (throwFlag) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        *result = ScriptValue::Bool(false);
        return;
    }
    ScriptValue_Free(cell);
    // The cell stays in the map and is only marked unset, which the lookups report as a missing
    // property. The value had to be freed first, since MakeUnset releases nothing.
    MakeUnset(cell);
    *result = ScriptValue::Bool(true);
}

// ---- descriptors -------------------------------------------------------------------------------

bool JS_IsDataDescriptor(const ScriptValue* value) {
    // Anything set that is not an accessor pair counts as data, undefined included.
    if (value->Kind() == VALUE_UNSET) return false;
    return !JS_IsAccessorPair(value);
}

bool JS_IsGenericDescriptor(const ScriptValue* value) { return value->Kind() == VALUE_UNSET; }

// Builds the script object that describes a stored property. stored must not be the same value as
// result, which is cleared before stored is read.
int JS_FromPropertyDescriptor(ScriptValue* result, const ScriptValue* stored) {
    ScriptValue_Clear(result);
    const uint32_t kind = stored->Kind();
    if (kind == VALUE_UNSET || kind == VALUE_UNDEFINED) {
        *result = ScriptValue::Undefined();
        return CONV_DONE;
    }
    // The stored value may be a shared view of a cell: hold copies while the object is built.
    ScriptValue held = *stored;
    VLObjectBase* descriptor = JS_MakePlainObject(result);
    ContextStackScope keep(descriptor);
    if (JS_IsAccessorPair(&held)) {
        // Both keys are defined in either case: a property with only a getter gets its function
        // under "get" and undefined under "set".
        for (int32_t n = 0; n < 2; ++n) {
            const ScriptValue* half = PairHalf(held.obj, n);
            ScriptValue function = ScriptValue::Undefined();
            if ((half->Kind() == VALUE_ACCESSOR || half->Kind() == VALUE_OBJECT) && half->obj)
                function = JS_ObjectValue(half->obj);
            JS_DefineValue(descriptor, n == 0 ? "get" : "set", &function, PROP_ATTRIBUTES);
        }
    } else {
        JS_DefineValue(descriptor, "value", &held, PROP_ATTRIBUTES);
        ScriptValue writable = ScriptValue::Bool((held.flags & PROP_WRITABLE) != 0);
        JS_DefineValue(descriptor, "writable", &writable, PROP_ATTRIBUTES);
    }
    ScriptValue enumerable = ScriptValue::Bool((held.flags & PROP_ENUMERABLE) != 0);
    JS_DefineValue(descriptor, "enumerable", &enumerable, PROP_ATTRIBUTES);
    ScriptValue configurable = ScriptValue::Bool((held.flags & PROP_CONFIGURABLE) != 0);
    JS_DefineValue(descriptor, "configurable", &configurable, PROP_ATTRIBUTES);
    ScriptValue_Free(&held);
    return CONV_DONE;
}

namespace {
// A new accessor pair with both halves unset.
VLObjectBase* NewAccessorPair() {
    VLObjectBase* pair = VLObjectBase_Alloc(2, VALUE_UNSET, false);
    // This mark is what JS_IsAccessorPair tests, and so what makes a property value act as a
    // getter and setter.
    pair->objectKind = OBJECT_KIND_ACCESSOR;
    JS_InternalSlot(pair, 0);
    JS_InternalSlot(pair, 1);
    return pair;
}

// A getter or setter half as an accessor-kind value (undefined leaves the half without a function).
void SetHalf(VLObjectBase* pair, int32_t n, const ScriptValue* function) {
    if (function->Kind() != VALUE_OBJECT || !function->obj) return;
    ScriptValue half;
    // The function is kept under the accessor kind, not as a plain object;
    // JS_FromPropertyDescriptor turns it back into an object value for scripts.
    half.kind = VALUE_ACCESSOR;
    half.obj = function->obj;
    *JS_InternalSlot(pair, n) = half;
    // The assignment above does not go through StoreCopy, so the barrier is raised here by hand.
    GC_WriteBarrier(pair, function->obj);
}
}  // namespace

// Either argument may be null, which leaves that half unset.
VLObjectBase* JS_NewAccessorPair(const ScriptValue* getter, const ScriptValue* setter) {
    VLObjectBase* pair = NewAccessorPair();
    if (getter) SetHalf(pair, 0, getter);
    if (setter) SetHalf(pair, 1, setter);
    return pair;
}

// Turns a script's descriptor object into the form the define routines take: a value or an
// accessor pair, with the attributes in its flags. Returns 0 on success and 1 on a bad descriptor.
// Something that is not an object is refused before result is touched; a bad getter or setter
// leaves result undefined.
int JS_ToPropertyDescriptor(ScriptValue* result, const ScriptValue* descriptor) {
    if (descriptor->Kind() != VALUE_OBJECT || !descriptor->obj) return 1;
    VLObjectBase* object = descriptor->obj;
    ScriptValue_Clear(result);
    *result = ScriptValue::Undefined();
    bool hasData = false;
    uint32_t attributes = 0;
    ScriptValue field;
    // Fields are looked up along the prototype chain, so inherited ones count. Only unset means
    // absent: a "value" field holding undefined is still given.
    JS_GetProperty(object, &field, "value");
    if (field.Kind() != VALUE_UNSET) {
        *result = field;
        hasData = true;
    }
    JS_GetProperty(object, &field, "enumerable");
    if (field.Kind() != VALUE_UNSET && JS_ToBoolean(&field)) attributes |= PROP_ENUMERABLE;
    JS_GetProperty(object, &field, "configurable");
    if (field.Kind() != VALUE_UNSET && JS_ToBoolean(&field)) attributes |= PROP_CONFIGURABLE;
    JS_GetProperty(object, &field, "writable");
    if (field.Kind() != VALUE_UNSET) {
        if (JS_ToBoolean(&field)) attributes |= PROP_WRITABLE;
        // Naming "writable" makes this a data descriptor even when the field is false.
        hasData = true;
    }
    VLObjectBase* pair = nullptr;
    const char* const halves[] = {"get", "set"};
    for (int32_t n = 0; n < 2; ++n) {
        JS_GetProperty(object, &field, halves[n]);
        if (field.Kind() == VALUE_UNSET) continue;
        // A descriptor cannot mix the two forms: with both "value" and "get" present the call
        // fails here. A half given as undefined is allowed and leaves its side without a function.
        if (hasData || !(JS_IsCallable(&field) || field.Kind() == VALUE_UNDEFINED)) {
            ScriptValue_Clear(result);
            *result = ScriptValue::Undefined();
            return 1;
        }
        // The pair is made at the first half found, so that "get" and "set" end up in the same
        // one.
        if (!pair) {
            pair = NewAccessorPair();
            ScriptValue_Clear(result);
            *result = JS_ObjectValue(pair);
        }
        SetHalf(pair, n, &field);
    }
    // Comes last because the assignments to result above would replace flags set earlier.
    result->flags = attributes;
    return 0;
}

// ---- keys ----------------------------------------------------------------------------------------

bool JS_GetByKey(const ScriptValue* object, const ScriptValue* key, ScriptValue* result) {
    // False means that there is no object or no such slot. For an array the answer is always true,
    // with undefined for an element that is missing.
    if (object->Kind() != VALUE_OBJECT || !object->obj) return false;
    VLObjectBase* target = object->obj;
    if (IsClass(target, "Array")) {
        ScriptValue_Clear(result);
        *result = ScriptValue::Undefined();
        if (key->Kind() == VALUE_UNDEFINED) return true;
        const double number = key->Kind() == VALUE_REAL    ? key->real
                              : key->Kind() == VALUE_INT32 ? static_cast<double>(key->v32)
                              : key->Kind() == VALUE_INT64 ? static_cast<double>(key->v64)
                                                           : 0.0;
        // Written as a negation so that NaN, which fails every comparison, takes the path by name.
        // The bounds are open by one whole number, so a fraction such as 2.5 stays on the index
        // path. A key of another kind counted as 0.0 above and passes too.
        if (!(number > -1.0 && number < static_cast<double>(JS_MaxElementIndex) + 1.0)) {
            // Past the index range a number names an ordinary property, as its write made it.
            ScriptValue text;
            if (F_JS_ToString(&text, key) == CONV_DONE) {
                if (const char* name = ScriptValue_GetCString(&text)) {
                    ScriptValue found;
                    if (JS_Get(target, &found, name) == CONV_DONE && found.Kind() != VALUE_UNSET) {
                        ScriptValue_Clear(result);
                        *result = std::move(found);
                    } else {
                        ScriptValue_Free(&found);
                    }
                }
            }
            ScriptValue_Free(&text);
            return true;
        }
        const uint32_t index = static_cast<uint32_t>(VLGetInt32(key, 0));
        VLObjectBase* store = JS_ElementStore(target);
        // A negative index turns into a huge unsigned one and fails this test like any other past
        // the end; the result is already undefined by then.
        if (!store || index >= static_cast<uint32_t>(store->slotCount)) return true;
        const ScriptValue* cell = JS_ElementAt(store, index);
        if (cell && cell->Kind() != VALUE_UNSET) *result = *cell;
        return true;
    }
    const char* name = ScriptValue_GetCString(key);
    ScriptValue* cell = name ? target->GetSlotByName(name) : nullptr;
    if (!cell) return false;
    ScriptValue_Clear(result);
    *result = *cell;
    return true;
}

// True stands for a stored element only; a write by name ends with false.
bool JS_PutByKey(const ScriptValue* object, const ScriptValue* key, const ScriptValue* value) {
    if (object->Kind() != VALUE_OBJECT || !object->obj) return false;
    VLObjectBase* target = object->obj;
    // Only a whole number in range takes the element path. 3.0 survives the cast and comes back
    // equal, but 2.5 becomes 2, differs, and is written as a named property.
    if (IsClass(target, "Array") && key->Kind() == VALUE_REAL && key->real >= 0 && key->real <= JS_MaxElementIndex &&
        key->real == static_cast<double>(static_cast<int32_t>(key->real))) {
        VLObjectBase* store = JS_ElementStore(target);
        return store && JS_Array_SetElement(store, static_cast<uint32_t>(key->real), value);
    }
    ScriptValue text;
    if (F_JS_ToString(&text, key) == CONV_DONE) {
        if (const char* name = ScriptValue_GetCString(&text)) target->AddValue(name, value, 0);
    }
    ScriptValue_Free(&text);
    return false;
}

// ---- element stores ------------------------------------------------------------------------------

VLObjectBase* JS_ElementStore(VLObjectBase* object) {
    // Other classes have no element store, whatever their internal slots hold.
    if (!object) return nullptr;
    if (!IsClass(object, "Array") && !IsClass(object, "Arguments")) return nullptr;
    return JS_InternalObject(object, JS_InternalSlot_Elements);
}

ScriptValue* JS_ElementAt(VLObjectBase* store, uint32_t index) {
    // An Arguments object's store keeps its elements in its map (its default kind is undefined).
    if (store->defaultKind == VALUE_UNDEFINED) {
        // The map is keyed by int32 and its negative keys belong to the internal slots, so a
        // larger index must not wrap into them. A missing element is created by this lookup.
        return index <= 0x7FFFFFFFu ? store->FindOrAllocSlot(static_cast<int32_t>(index)) : nullptr;
    }
    // The bound is the capacity, not the length, so a caller that must stay within the length
    // checks slotCount itself. The pointer is good only until the store grows, which may move the
    // cells.
    return store->slots && index < static_cast<uint32_t>(store->slotCapacity) ? &store->slots[index] : nullptr;
}

namespace {
// Sets the capacity of an Array's store to exactly n entries: entries from n up are freed; new
// ones are made with the kind given.
void ResizeStore(VLObjectBase* store, uint32_t n, uint32_t newKind) {
    ContextStackScope keep(store);
    const uint32_t capacity = static_cast<uint32_t>(store->slotCapacity);
    // Shrinking releases values but not the block: from capacity 8 to 3, entries 3 to 7 are freed
    // and only slotCapacity drops. slotCount is the caller's to correct.
    for (uint32_t i = n; i < capacity; ++i) {
        ScriptValue_Free(&store->slots[i]);
        MakeUnset(&store->slots[i]);
    }
    if (n > capacity) {
        store->slots =
            static_cast<ScriptValue*>(Mem_ReAlloc(store->slots, sizeof(ScriptValue) * static_cast<size_t>(n)));
        // The added memory has no defined content, so each new cell is written raw and never freed
        // or assigned over first.
        for (uint32_t i = capacity; i < n; ++i) {
            store->slots[i].v64 = 0;
            store->slots[i].flags = 0;
            store->slots[i].kind = newKind;
        }
    }
    store->slotCapacity = static_cast<int32_t>(n);
}
}  // namespace

// Never shrinks. The added cells are unset, so they read as holes, and slotCount stays the same.
// Too large a request raises a range error and changes nothing.
bool JS_ElementStore_Reserve(VLObjectBase* store, uint32_t n) {
    if (n <= static_cast<uint32_t>(store->slotCapacity)) return true;
    if (n > JS_MaxElementStore) {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    ResizeStore(store, n, VALUE_UNSET);
    return true;
}

// value must not point into this store's own cells, because growing may move them before the value
// is copied.
bool JS_Array_SetElement(VLObjectBase* store, uint32_t index, const ScriptValue* value) {
    const uint32_t capacity = static_cast<uint32_t>(store->slotCapacity);
    if (index >= capacity) {
        // Grows by half its capacity at a time, or to just hold the index when that is further.
        uint64_t room = static_cast<uint64_t>(capacity) * 3 / 2;
        // With capacity 10, index 10 gives room 15, while index 40 gives 41. Capacity 0 and 1 do
        // not grow by the half step at all, and this line carries them on to 1 and 2.
        if (room <= index) room = static_cast<uint64_t>(index) + 1;
        // Near the limit the room is cut to the largest store. An index that does not fit even
        // there keeps its oversized room, so that the reserve call refuses it.
        if (room > JS_MaxElementStore && index < JS_MaxElementStore) room = JS_MaxElementStore;
        if (!JS_ElementStore_Reserve(store, static_cast<uint32_t>(room))) return false;
    }
    const uint32_t used = static_cast<uint32_t>(store->slotCount);
    // Writing past the end leaves the gap undefined, not missing.
    for (uint32_t i = used; i < index; ++i) {
        if (store->slots[i].Kind() == VALUE_UNSET) store->slots[i].kind = VALUE_UNDEFINED;
    }
    StoreCopy(store, &store->slots[index], value, JS_ElementAttributes);
    // A write within the length leaves the length alone.
    if (index >= used) store->slotCount = static_cast<int32_t>(index + 1);
    return true;
}

void JS_NewArrayObject(ScriptValue* result, CInstance*, CInstance*, int32_t capacity, ScriptValue*) {
    VLObjectBase* array = JS_MakePlainObject(result);
    ContextStackScope keepArray(array);
    array->prototype = g_JSPrototypes.array;
    GC_WriteBarrier(array, array->prototype);
    array->className = "Array";
    // The delete routine stays the ordinary one, which recognises arrays by class and handles
    // their elements itself.
    array->getOwnProperty = reinterpret_cast<ObjectPropertyRoutine>(&JS_Array_GetOwnProperty);
    array->defineOwnProperty = reinterpret_cast<ObjectPropertyRoutine>(&JS_Array_DefineOwnProperty);

    // "length" is an accessor pair rather than a stored number: reading it calls
    // JS_Array_GetLength, and assigning to it calls JS_Array_SetLength, which resizes the store.
    ScriptValue length = JS_ObjectValue(JS_CreateNativeAccessor(JS_Array_GetLength, JS_Array_SetLength));
    length.flags = PROP_CONFIGURABLE | PROP_WRITABLE;
    JS_Ordinary_DefineOwnProperty(array, "length", &length, false);

    ScriptValue prototype;
    // The array gets a holder object of its own whose "constructor" refers back to the array, so
    // the two refer to each other.
    VLObjectBase* constructorHolder = JS_MakePlainObject(&prototype);
    JS_SetInternalSlot(array, JS_InternalSlot_Prototype, &prototype, 0);
    ScriptValue self = JS_ObjectValue(array);
    JS_DefineValue(constructorHolder, "constructor", &self, PROP_CONFIGURABLE | PROP_WRITABLE);

    if (capacity < 0) capacity = 0;
    VLObjectBase* store = VLObjectBase_Alloc(capacity, VALUE_UNSET, true);
    // Without a cell block the capacity has to be 0, or the loop below and later element lookups
    // would index a null pointer.
    if (!store->slots) store->slotCapacity = 0;
    for (int32_t i = 0; i < store->slotCapacity; ++i) MakeUnset(&store->slots[i]);
    // capacity only reserves room: a new array has length 0 however much was asked for.
    store->slotCount = 0;
    ScriptValue storeValue = JS_ObjectValue(store);
    JS_SetInternalSlot(array, JS_InternalSlot_Elements, &storeValue, 0);
}

void JS_Array_GetLength(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    result = ScriptValue::Real(0);
    auto* object = reinterpret_cast<VLObjectBase*>(self);
    if (!object || !IsClass(object, "Array")) return;
    if (VLObjectBase* store = JS_ElementStore(object))
        result = ScriptValue::Real(static_cast<uint32_t>(store->slotCount));
}

void JS_Array_SetLength(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    auto* object = reinterpret_cast<VLObjectBase*>(self);
    if (!object || !IsClass(object, "Array") || argc < 1) return;
    VLObjectBase* store = JS_ElementStore(object);
    if (!store) return;
    const uint32_t n = VLGetUint32(args, 0);
    // Tested before any cell is touched, so a refused length loses no elements.
    if (n > JS_MaxElementStore) {
        // A length no store can hold (1 GiB of cells): refused, the array stays as it was.
        JS_ThrowRangeError("NoMessage");
        return;
    }
    if (n < static_cast<uint32_t>(store->slotCapacity)) {
        ResizeStore(store, n, VALUE_UNDEFINED);
    } else if (n > static_cast<uint32_t>(store->slotCapacity)) {
        ResizeStore(store, n, VALUE_UNDEFINED);
    }
    // The capacity is exactly n at this point, whichever way it went, so the length cannot exceed
    // the cells that exist.
    store->slotCount = static_cast<int32_t>(n);
    (void)result;
}

void JS_Array_IsArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result =
        ScriptValue::Bool(argc > 0 && args[0].Kind() == VALUE_OBJECT && args[0].obj && IsClass(args[0].obj, "Array"));
}

void JS_Array_GetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name) {
    uint32_t index = 0;
    if (JS_ElementIndexName(name, &index)) {
        MakeUnset(result);
        VLObjectBase* store = JS_ElementStore(object);
        if (store && index < static_cast<uint32_t>(store->slotCount)) {
            // A hole reads as missing (unset), an element written undefined as undefined.
            if (const ScriptValue* cell = JS_ElementAt(store, index))
                std::memcpy(static_cast<void*>(result), cell, sizeof *cell);
        }
        // An index name never falls through to the named properties: an element past the length is
        // simply missing.
        return;
    }
    JS_Ordinary_GetOwnProperty(object, result, name);
}

int JS_Array_DefineOwnProperty(VLObjectBase* object, const char* name, const ScriptValue* value, bool throwFlag) {
    uint32_t index = 0;
    if (JS_ElementIndexName(name, &index)) {
        VLObjectBase* store = JS_ElementStore(object);
        if (!store) return throwFlag ? 2 : 0;
        // A new element (in a hole, or past the length) takes the element attributes whatever the
        // value carries; a definition over an element there gives it the value's (freeze, say).
        const ScriptValue* current =
            index < static_cast<uint32_t>(store->slotCount) ? JS_ElementAt(store, index) : nullptr;
        // Decided before the write, because current points at the very cell that is about to be
        // overwritten.
        const bool fresh = !current || current->Kind() == VALUE_UNSET || current->Kind() == VALUE_UNDEFINED;
        if (!JS_Array_SetElement(store, index, value)) return throwFlag ? 2 : 0;
        // JS_Array_SetElement has just stamped the standard element attributes on the cell, so the
        // value's own have to be put back afterwards.
        if (!fresh) JS_ElementAt(store, index)->flags = Attributes(value);
        return 1;
    }
    return JS_Ordinary_DefineOwnProperty(object, name, value, throwFlag);
}

// JS_Put passes the element's old attributes along in the value's flags, so they survive the
// assignment.
bool JS_Array_PutByName(VLObjectBase* object, const ScriptValue* value, const char* name, bool throwFlag) {
    return JS_Array_DefineOwnProperty(object, name, value, throwFlag) == 1;
}

void JS_Arguments_GetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name) {
    uint32_t index = 0;
    if (JS_IndexName(name, &index)) {
        VLObjectBase* store = JS_ElementStore(object);
        if (store && index < static_cast<uint32_t>(store->slotCount)) {
            MakeUnset(result);
            // Reading an index within the count creates its cell if the map has none yet. An index
            // past the count falls through to the named properties instead.
            std::memcpy(static_cast<void*>(result), store->FindOrAllocSlot(static_cast<int32_t>(index)),
                        sizeof *result);
            return;
        }
    }
    JS_Ordinary_GetOwnProperty(object, result, name);
}

bool JS_Arguments_Put(VLObjectBase* object, const ScriptValue* value, const char* name) {
    uint32_t index = 0;
    // The upper limit keeps the key from turning negative, where the internal slots live.
    // slotCount is not changed by the write.
    if (JS_IndexName(name, &index) && index <= 0x7FFFFFFFu) {
        VLObjectBase* store = JS_ElementStore(object);
        if (!store) return false;
        StoreCopy(store, store->FindOrAllocSlot(static_cast<int32_t>(index)), value, Attributes(value));
        return true;
    }
    return JS_DefineOwnProperty(object, name, value, false) == 1;
}
