#pragma once
// The 16-byte script value and its reference-counted payloads.
//
// Ownership: a value holds exactly one reference of the string or array in its payload. Copies take
// one more; ScriptValue_Free gives one back. Values have no destructor: compiled code, containers and
// built-ins free the values they own explicitly (as the runtime's generated code expects), so a value
// can live in raw memory from the allocator (zero bytes read as the number 0).

#include <cstddef>
#include <cstdint>

struct RefString;
struct RefArray;
class VLObjectBase;

enum ScriptValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0xFFFFFF,
};

constexpr uint32_t KIND_MASK = 0xFFFFFF;
constexpr uint32_t KIND_MARK_MAP = 0x80000000u;   // a number that is a nested map's index
constexpr uint32_t KIND_MARK_LIST = 0x40000000u;  // a number that is a nested list's index
constexpr uint32_t VALUE_FLAG_OWNED = 8;          // kind 3: the pointee is deleted with the value
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;   // packed index 0x80000000: the whole value
constexpr int32_t ARRAY_ROW_STRIDE = 32000;       // a[row, column] is packed as row * 32000 + column

// The pointee of an owned pointer value (kind 3 with VALUE_FLAG_OWNED) is deleted through this
// virtual destructor when the owning value is freed.
class ScriptOwnedObject {
public:
    virtual ~ScriptOwnedObject() = default;
};

struct ScriptValue {
    union {
        double real;
        int64_t v64;
        int32_t v32;
        void* ptr;
        RefString* str;
        RefArray* arr;
        VLObjectBase* obj;
    };
    uint32_t flags;
    uint32_t kind;

    // A fresh value is undefined.
    ScriptValue() : v64(0), flags(0), kind(VALUE_UNDEFINED) {}
    // Copies take one more reference of a string or array; see ScriptValue.cpp for the owner rule.
    ScriptValue(const ScriptValue& source) : v64(source.v64), flags(source.flags), kind(source.kind) {
        // Numbers carry no reference: copied inline, which keeps appends and stores of plain
        // numbers free of a call.
        const uint32_t sourceKind = source.Kind();
        if (sourceKind != VALUE_REAL && sourceKind != VALUE_INT64 && sourceKind != VALUE_BOOL) CopyReferences(source);
    }
    // Frees the old contents (safe when the source lives inside them), then copies.
    ScriptValue& operator=(const ScriptValue& source);
    // Moves take the payload over without touching reference counts; the source becomes undefined.
    // They let values be returned by value without leaking a reference.
    ScriptValue(ScriptValue&& source) noexcept : v64(source.v64), flags(source.flags), kind(source.kind) {
        if (Kind() == VALUE_ARRAY) TakeArrayOwnership(source);
        source.v64 = 0;
        source.flags = 0;
        source.kind = VALUE_UNDEFINED;
    }
    ScriptValue& operator=(ScriptValue&& source) noexcept;

    static ScriptValue Real(double value) { return Make(VALUE_REAL, value); }
    static ScriptValue Bool(bool value) { return Make(VALUE_BOOL, value ? 1.0 : 0.0); }
    static ScriptValue Int32(int32_t value) {
        ScriptValue v;
        v.kind = VALUE_INT32;
        v.v32 = value;
        return v;
    }
    static ScriptValue Int64(int64_t value) {
        ScriptValue v;
        v.kind = VALUE_INT64;
        v.v64 = value;
        return v;
    }
    static ScriptValue Undefined() { return ScriptValue(); }
    static ScriptValue Null() {
        ScriptValue v;
        v.kind = VALUE_NULL;
        return v;
    }
    static ScriptValue Unset() {
        ScriptValue v;
        v.kind = VALUE_UNSET;
        return v;
    }
    // A borrowed pointer; pass owned = true to have the value delete it when freed.
    static ScriptValue Ptr(void* pointer) {
        ScriptValue v;
        v.kind = VALUE_PTR;
        v.ptr = pointer;
        return v;
    }
    static ScriptValue Owned(ScriptOwnedObject* pointer) {
        ScriptValue v = Ptr(pointer);
        v.flags = VALUE_FLAG_OWNED;
        return v;
    }

    uint32_t Kind() const { return kind & KIND_MASK; }
    bool IsNumber() const { return Kind() == VALUE_REAL; }
    bool IsString() const { return Kind() == VALUE_STRING; }
    bool IsArray() const { return Kind() == VALUE_ARRAY; }
    bool IsUndefined() const { return Kind() == VALUE_UNDEFINED; }

    // Operators for compiled code (ValueOperators.cpp). Each changes this value in place.
    ScriptValue& operator+=(const ScriptValue& right);
    ScriptValue& operator+=(int right);
    ScriptValue& operator+=(double right);
    ScriptValue& operator-=(const ScriptValue& right);
    ScriptValue& operator*=(const ScriptValue& right);
    ScriptValue& operator/=(const ScriptValue& right);
    ScriptValue& operator%=(const ScriptValue& right);
    // Integer forms that compiled expressions use besides (CompiledOperators.cpp). A refused kind is
    // reported as a script error and leaves this value unchanged.
    ScriptValue& operator|=(int64_t right);
    ScriptValue& operator&=(int64_t right);
    ScriptValue& operator+=(int64_t right);
    // Postfix increment: the old value, this one incremented.
    ScriptValue operator++(int);
    // The element at a packed index, for reading; null after an out-of-range error (probed quietly).
    ScriptValue* operator[](int32_t packedIndex);

private:
    // A moved array whose owner was the source (or nobody) is owned by this value now.
    void TakeArrayOwnership(const ScriptValue& source);
    // The copy constructor's path for values that hold a reference or a narrower payload.
    void CopyReferences(const ScriptValue& source);
    static ScriptValue Make(uint32_t kind, double value) {
        ScriptValue v;
        v.kind = kind;
        v.real = value;
        return v;
    }
};

static_assert(sizeof(ScriptValue) == 16, "script values are 16 bytes");

// The shared, immutable text of string values.
struct RefString {
    char* text;        // NUL-terminated UTF-8 from the memory manager or right after the record; may be null
    int32_t refCount;  // values and other holders that share the record
    int32_t length;    // bytes, without the NUL
    // What the built-ins that index characters learnt of the text (StringShape.h): its shape, 0
    // until a first pass over it, and the last character position one of them looked up. Each is
    // read and written whole, by any thread, without order: the text they describe never changes.
    uint64_t shape;
    uint64_t lastPosition;

    // Releases one reference (atomically); the last release frees text and record.
    static void Release(RefString* record);
    // Frees a record held by a single holder (count 1) directly.
    static void Destroy(RefString* record);
};

// A new record with count 1 holding a copy of the text (a null text gives a record without text).
RefString* RefString_FromText(const char* text);
// A new record with count 1 that takes over a text allocated through the memory manager.
RefString* RefString_Adopt(char* text, int32_t length);
// A new record with count 1 holding the two pieces joined, its text in the record's own block;
// null when the joined text would be longer than a string may be.
RefString* RefString_Joined(const char* a, size_t la, const char* b, size_t lb);
void RefString_Release(RefString* record);  // null allowed
// The bytes of the record's text before its first NUL (0 for none).
size_t RefString_TextLength(const RefString* record);
void RefString_AddRef(RefString* record);

struct ArrayRow {
    int32_t length;  // number of items
    // Items the block holds room for: a row grows geometrically, so filling it one element at a
    // time costs amortised constant time. Room past `length` is zero bytes. 0 where the row was
    // made at its exact length (length is then the room).
    int32_t capacity;
    ScriptValue* items;  // null when the row is empty
};

// A two-dimensional, reference-counted, copy-on-write script array.
struct RefArray {
    int32_t refCount;
    ArrayRow* rows;       // null when there are no rows
    ScriptValue* owner;   // the one value that may write in place; null when none
    uint32_t visitStamp;  // stops the text form at arrays already printed
    int32_t rowCount;
    int32_t rowCapacity;  // rows the block holds room for (0: rowCount), grown as a row's items are
};

RefArray* RefArray_Create(ScriptValue* owner);
// A private copy for a writer that gives up its share of the source (source count - 1).
RefArray* RefArray_Copy(RefArray* source, ScriptValue* newOwner);

// The last failed element access, read by the variable-access error messages.
struct ArrayIndexError {
    bool set;
    int32_t row;
    int32_t column;
    int32_t rowCount;
    int32_t rowLength;  // -1 when the addressed row does not exist
};
extern ArrayIndexError g_ArrayIndexError;

inline void ArrayIndex_Split(int32_t packed, int32_t* row, int32_t* column) {
    *row = packed / ARRAY_ROW_STRIDE;
    *column = packed % ARRAY_ROW_STRIDE;
}

// Value primitives.
// Releases what the value holds; the kind word and flags stay (callers set what the value becomes).
// Only strings, arrays and pointers hold anything, so the test is inline: compiled code frees
// every temporary it makes.
void ScriptValue_ReleasePayload(ScriptValue* value);
inline bool ScriptValue_HoldsReference(uint32_t kind) {
    return kind == VALUE_STRING || kind == VALUE_ARRAY || kind == VALUE_PTR;
}
inline void ScriptValue_Free(ScriptValue* value) {
    if (ScriptValue_HoldsReference(value->Kind())) ScriptValue_ReleasePayload(value);
}
// Frees the value and makes it undefined.
void ScriptValue_Clear(ScriptValue* value);
void ScriptValue_InitUnset(ScriptValue* value);
ScriptValue* ScriptValue_ArraySlotForWrite(ScriptValue* value, int32_t packedIndex);
ScriptValue* ScriptValue_ArraySlotForRead(ScriptValue* value, int32_t packedIndex);
bool ScriptValue_GetElement(ScriptValue* result, ScriptValue* source, int32_t packedIndex);
void ScriptValue_SetElement(ScriptValue* destination, const ScriptValue* source, int32_t packedIndex);
// Stores a copy of source into an element of an array value already made writable.
void Array_SetValue(ScriptValue* arrayValue, const ScriptValue* source, int32_t packedIndex);

// Turns one entry of the interpreter's stack into a value; returns the next cell. Pointer cells are
// pointer-sized.
const uint8_t* VM_LoadStackValue(ScriptValue* value, int dataType, const uint8_t* cell);

// String makers.
// Releases what the value holds, then makes it a new string with a copy of the text.
void ScriptValue_SetString(ScriptValue* value, const char* text);
// The same for a value that holds nothing yet: nothing is released and the flags stay.
void ScriptValue_InitString(ScriptValue* value, const char* text);
// Releases what the value holds, then shares the record (one more reference).
void ScriptValue_ShareString(ScriptValue* value, RefString* record);
// The text of a string value; null for any other kind or an empty record.
const char* ScriptValue_GetCString(const ScriptValue* value);
// New texts through the memory manager: a followed by b (a copy of the other when one is null,
// null when both are), and a copy (null for null).
char* String_Concat(const char* a, const char* b);
char* String_Duplicate(const char* text);

// The value mutex: every array reference count changes under it (string counts change
// atomically). Recursive.
void MemoryManagerMutex_Create();
void MemoryManagerMutex_Lock();
void MemoryManagerMutex_Unlock();
