#pragma once
// The 16-byte script value and its reference-counted payloads.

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
constexpr uint32_t VALUE_FLAG_OWNED = 8;           // kind 3: the pointee is deleted with the value
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;    // packed index 0x80000000: the whole value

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

    uint32_t Kind() const { return kind & KIND_MASK; }
};

static_assert(sizeof(ScriptValue) == 16, "script values are 16 bytes");
