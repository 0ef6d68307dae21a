#pragma once
// The script object model's core: objects with named properties found along a prototype chain,
// property attributes, accessor properties, the Array and Arguments objects whose indexed elements
// live in a separate element store, and the conversions, calls and helpers every other part of the
// object model leans on. Everything here runs on the main thread.
//
// A property is one value cell of the object, keyed by the id the instance-variable name table
// gives its name; the cell's flags word carries the attributes. A cell of kind unset is an absent
// property. Two internal slots (0 and 1) hold an object's hidden state; they live under map keys
// that no name id can take (ids start at 0), so a property name never lands on them.

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ScriptValue.h"

// Property attributes (low bits of a cell's flags word).
constexpr uint32_t PROP_ENUMERABLE = 1;
constexpr uint32_t PROP_CONFIGURABLE = 2;
constexpr uint32_t PROP_WRITABLE = 4;
constexpr uint32_t PROP_ATTRIBUTES = 7;

// Internal slots.
constexpr int32_t JS_InternalSlot_Prototype = 0;  // functions, Arrays, error objects; an accessor pair's getter
constexpr int32_t JS_InternalSlot_Elements = 1;   // Arrays and Arguments; an accessor pair's setter
// The cell of internal slot n (0 or 1), made unset when missing; LookUp gives null instead.
ScriptValue* JS_InternalSlot(VLObjectBase* object, int32_t n);
ScriptValue* JS_LookUpInternalSlot(VLObjectBase* object, int32_t n);
// Stores a copy of the value in internal slot n with the attributes (the write barrier runs).
void JS_SetInternalSlot(VLObjectBase* object, int32_t n, const ScriptValue* value, uint32_t attributes);
// The object held in internal slot n, or null.
VLObjectBase* JS_InternalObject(VLObjectBase* object, int32_t n);

// Conversion status of every routine that may run script code.
enum ConversionStatus : int {
    CONV_DONE = 0,
    CONV_FAILED = 1,     // the caller raises its own error
    CONV_EXCEPTION = 2,  // a script exception is pending: return at once and pass it on
};

// Routine signatures kept in an object's routine fields.
using JS_GetOwnPropertyRoutine = void (*)(VLObjectBase* object, ScriptValue* result, const char* name);
using JS_DeleteRoutine = void (*)(VLObjectBase* object, ScriptValue* result, const char* name, bool throwFlag);
using JS_DefineOwnPropertyRoutine = int (*)(VLObjectBase* object, const char* name, const ScriptValue* value,
                                            bool throwFlag);

// The standard prototypes; the start-up of the standard objects fills them (null until then).
struct JSPrototypes {
    VLObjectBase* object = nullptr;
    VLObjectBase* function = nullptr;
    VLObjectBase* array = nullptr;
    VLObjectBase* boolean = nullptr;
    VLObjectBase* number = nullptr;
    VLObjectBase* error = nullptr;
    VLObjectBase* evalError = nullptr;
    VLObjectBase* rangeError = nullptr;
    VLObjectBase* referenceError = nullptr;
    VLObjectBase* syntaxError = nullptr;
    VLObjectBase* typeError = nullptr;
    VLObjectBase* uriError = nullptr;
};
extern JSPrototypes g_JSPrototypes;

// ---- objects and properties ----------------------------------------------------------------

// The value becomes a new plain object (prototype Object.prototype, extensible, class "Object",
// the ordinary routines). The old contents are not released.
VLObjectBase* JS_MakePlainObject(ScriptValue* value);
// Sets an object's class and its three routines to the ordinary ones.
void JS_SetOrdinary(VLObjectBase* object, const char* className);

// Own and inherited lookups. The result is the stored cell as it is (value, kind, attributes),
// sharing a string or array without a reference: read it, do not free it. Unset when absent.
void JS_GetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name);
void JS_Ordinary_GetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name);
void JS_GetProperty(VLObjectBase* object, ScriptValue* result, const char* name);
// The property's value, accessors read through their getter; the result is the caller's own copy
// (unset when absent). Returns CONV_EXCEPTION when a getter threw.
int JS_Get(VLObjectBase* object, ScriptValue* result, const char* name);
bool JS_CanPut(VLObjectBase* object, const char* name);
bool JS_Put(VLObjectBase* object, const ScriptValue* value, const char* name, bool throwFlag);
// 1 done, 0 rejected, 2 rejected with the throw flag set. The value's flags word carries the new
// attributes; an accessor property is given as an accessor pair object.
int JS_DefineOwnProperty(VLObjectBase* object, const char* name, const ScriptValue* value, bool throwFlag);
int JS_DefineOwnPropertyByValue(VLObjectBase* object, const ScriptValue* name, const ScriptValue* value,
                                bool throwFlag);
int JS_Ordinary_DefineOwnProperty(VLObjectBase* object, const char* name, const ScriptValue* value, bool throwFlag);
void JS_Delete(VLObjectBase* object, ScriptValue* result, const char* name, bool throwFlag);
void JS_Ordinary_Delete(VLObjectBase* object, ScriptValue* result, const char* name, bool throwFlag);
// Defines a data property with the attributes through the object's define routine (throw flag off).
int JS_DefineValue(VLObjectBase* object, const char* name, const ScriptValue* value, uint32_t attributes);

bool JS_IsDataDescriptor(const ScriptValue* value);
bool JS_IsGenericDescriptor(const ScriptValue* value);
bool JS_IsAccessorPair(const ScriptValue* value);
// A new accessor pair (object kind 2) holding the function values given (null or a non-object
// leaves that half without a function).
VLObjectBase* JS_NewAccessorPair(const ScriptValue* getter, const ScriptValue* setter);
// Returns CONV_DONE, or CONV_EXCEPTION when the descriptor object could not be built.
int JS_FromPropertyDescriptor(ScriptValue* result, const ScriptValue* stored);
// 0 done, 1 not a valid descriptor.
int JS_ToPropertyDescriptor(ScriptValue* result, const ScriptValue* descriptor);

bool JS_GetByKey(const ScriptValue* object, const ScriptValue* key, ScriptValue* result);
bool JS_PutByKey(const ScriptValue* object, const ScriptValue* key, const ScriptValue* value);

// ---- Array and Arguments objects -------------------------------------------------------------

// The largest element store a script may ask for (1 GiB of cells); a longer one is a RangeError.
constexpr uint32_t JS_MaxElementStore = 1u << 26;
// The attributes of every element an Array's store holds, however it was written (an index
// assignment, push, a literal, JSON, the constructor...): writable, configurable and enumerable,
// so that for-in, Object.keys and JSON list them all alike.
constexpr uint32_t JS_ElementAttributes = PROP_ATTRIBUTES;
// The highest index an Array keeps in its element store; a larger index names an ordinary property.
constexpr uint32_t JS_MaxElementIndex = 0x7FFFFFFEu;

void JS_NewArrayObject(ScriptValue* result, CInstance* self, CInstance* other, int32_t capacity, ScriptValue* args);
void JS_Array_GetLength(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Array_SetLength(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Array_IsArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The element store of an Array or Arguments object, or null.
VLObjectBase* JS_ElementStore(VLObjectBase* object);
// Makes the store hold at least n entries (new ones unset). False, with RangeError "NoMessage"
// raised, when n is beyond JS_MaxElementStore; the store is then unchanged.
bool JS_ElementStore_Reserve(VLObjectBase* store, uint32_t n);
// The element cell of an Array's store at index (null beyond the capacity).
ScriptValue* JS_ElementAt(VLObjectBase* store, uint32_t index);
// Writes a copy of the value (attributes 6) at index, growing the used length; false when refused.
bool JS_Array_SetElement(VLObjectBase* store, uint32_t index, const ScriptValue* value);
void JS_Array_GetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name);
int JS_Array_DefineOwnProperty(VLObjectBase* object, const char* name, const ScriptValue* value, bool throwFlag);
bool JS_Array_PutByName(VLObjectBase* object, const ScriptValue* value, const char* name, bool throwFlag);
void JS_Arguments_GetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name);
bool JS_Arguments_Put(VLObjectBase* object, const ScriptValue* value, const char* name);
// True with the index for a non-empty name of decimal digits only that fits in 32 bits.
bool JS_IndexName(const char* name, uint32_t* index);
// The same, for an index an Array keeps in its element store (at most JS_MaxElementIndex).
bool JS_ElementIndexName(const char* name, uint32_t* index);

// ---- conversions -------------------------------------------------------------------------------

// ToPrimitive and ToNumber: 0 done, 1 the value cannot be converted, 2 a script exception is
// pending. ToNumber's result is a number value (kind 0); kinds it does not convert leave it as the
// caller set it.
int F_JS_ToPrimitive(ScriptValue* result, const ScriptValue* value, int hint);
int JS_Object_DefaultValue(VLObjectBase* object, ScriptValue* result, int hint);
int F_JS_ToNumber(ScriptValue* result, const ScriptValue* value);
double F_JS_ToInteger(const ScriptValue* value);
int F_JS_ToInt32(ScriptValue* result, const ScriptValue* value);
int F_JS_ToUint32(ScriptValue* result, const ScriptValue* value);
int F_JS_ToString(ScriptValue* result, const ScriptValue* value);
int F_JS_ToObject(ScriptValue* result, const ScriptValue* value);
int F_JS_ToObjectNoWrap(ScriptValue* result, const ScriptValue* value);
// Object called as a function: a primitive wrapped through its constructor with the argument count
// given, an object copied; 0 done, 1 refused (undefined and null).
int JS_WrapPrimitive(ScriptValue* result, CInstance* self, CInstance* other, int argc, const ScriptValue* value);
bool JS_IsPrimitive(const ScriptValue* value);
int JS_SameKindClass(uint32_t a, uint32_t b);
int JS_DigitValue(uint32_t character, int radix);
bool JS_IsDigitOfRadix(uint32_t character, int radix);
bool JS_IsWhiteSpace(uint32_t codePoint);
bool Math_IsNotFinite(double x);
// The number a text reads as under the number grammar (leading and trailing white space allowed).
double JS_TextToNumber(const char* text);
// The type name of "@@typeof@@".
const char* JS_TypeName(const ScriptValue* value);
void JS_IsNaN(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_IsFinite(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Wrapper constructors of the standard objects; null until those objects are built.
struct JSWrapperConstructors {
    TRoutine number = nullptr;
    TRoutine string = nullptr;
    TRoutine boolean = nullptr;
};
extern JSWrapperConstructors g_JSWrappers;

// ---- calls and construction ------------------------------------------------------------------

bool JS_IsFunctionObject(const ScriptValue* value);
bool JS_IsCallable(const ScriptValue* value);
// 1 when the callee is no function object; else as JS_CallFunction.
int JS_Call(VLObjectBase* self, ScriptValue* result, const ScriptValue* callee, int argc, ScriptValue* args);
// 0, or 2 when an exception is unwinding.
int JS_CallFunction(VLObjectBase* self, ScriptValue* result, CScriptRef* function, int argc, ScriptValue* args);
// What a bound function (bind) brings to every call, whoever makes it: its own self, which stands
// for the caller's, and copies of its bound arguments, which go before the ones the caller gives
// (the receiver frees them, or hands them on). A function that is not bound brings neither.
struct JSBinding {
    VLObjectBase* self = nullptr;
    std::vector<ScriptValue> arguments;
};
JSBinding JS_BindingOf(CScriptRef* function);
int JS_CallGetter(VLObjectBase* self, ScriptValue* result, const ScriptValue* pair);
int JS_CallSetter(VLObjectBase* self, const ScriptValue* value, const ScriptValue* pair);
void JS_CreateArgumentsObject(ScriptValue* result, CScriptRef* function, int argc, ScriptValue* args, bool strict);
void JS_ScriptFunction_Construct(ScriptValue& result, CInstance* function, CInstance* other, int argc,
                                 ScriptValue* args);
int JS_ScriptFunction_HasInstance(CScriptRef* function, const ScriptValue* value);
void JS_EmptyFunction(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ThrowTypeErrorFunction(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ---- helpers -----------------------------------------------------------------------------------

CScriptRef* JS_NewNativeFunction(TRoutine entry, int32_t length);
// A function whose only behaviour is a built-in variable getter (or setter), held as the pointer
// property "[[Call_Cpp_Builtin]]" (the getter and setter calls check which one from the slot).
CScriptRef* JS_NewVariableAccessorFunction(void* routine, int32_t length);
VLObjectBase* JS_CreateAccessor(BuiltinGetter getter, BuiltinSetter setter);
VLObjectBase* JS_CreateNativeAccessor(TRoutine getter, TRoutine setter);
void JS_ConstructPlainObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
bool JS_SameValue(const ScriptValue* a, const ScriptValue* b);
bool JS_ToBoolean(const ScriptValue* value);
// A string separator of split matched at byte position q: the end of the match, or -1 when the
// separator's bytes do not follow there (an empty separator matches everywhere).
int32_t JS_SplitMatchString(const char* text, int32_t q, const char* separator);

// An object value.
inline ScriptValue JS_ObjectValue(VLObjectBase* object) {
    ScriptValue value;
    value.kind = VALUE_OBJECT;
    value.obj = object;
    return value;
}
