#pragma once
// Reading and writing the typed cells of the interpreter stack. Cells are packed without padding,
// so every access copies bytes instead of dereferencing a possibly misaligned pointer.

#include <cstdint>
#include <cstring>

#include "Files/Code/ScriptValue.h"

namespace vm {

enum DataType : uint32_t {
    kDouble = 0,
    kFloat = 1,
    kInt32 = 2,
    kInt64 = 3,
    kBool = 4,
    kVariable = 5,
    kString = 6,
    kDebugString = 7,
    kDelete = 8,
    kUndefined = 9,
    kImmediate = 15,
};

constexpr uint32_t kOperandFollows = 1u << 30;

inline uint32_t T1(uint32_t word) { return (word >> 16) & 0xF; }
inline uint32_t T2(uint32_t word) { return (word >> 20) & 0xF; }
inline uint32_t Mode(uint32_t word) { return (word >> 8) & 0xF; }
inline int32_t Field16(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
inline int32_t Branch23(uint32_t word) { return static_cast<int32_t>(word << 9) >> 9; }

template <typename T>
T Load(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <typename T>
void Store(uint8_t* at, const T& value) {
    std::memcpy(static_cast<void*>(at), &value, sizeof value);
}

inline ScriptValue LoadValue(const uint8_t* at) {
    ScriptValue value;
    std::memcpy(static_cast<void*>(&value), at, sizeof value);
    return value;
}
// Writes the 16 bytes as they are (the cell takes over whatever references the value holds).
inline void StoreValue(uint8_t* at, const ScriptValue& value) {
    std::memcpy(static_cast<void*>(at), &value, sizeof value);
}

inline uint8_t* PushValue(uint8_t* sp, const ScriptValue& value) {
    sp -= sizeof(ScriptValue);
    StoreValue(sp, value);
    return sp;
}
inline uint8_t* PushReal(uint8_t* sp, double real) {
    ScriptValue value;
    value.kind = VALUE_REAL;
    value.real = real;
    return PushValue(sp, value);
}
inline uint8_t* PushInt32(uint8_t* sp, int32_t value) {
    sp -= 4;
    Store(sp, value);
    return sp;
}
inline uint8_t* PushString(uint8_t* sp, RefString* record) {
    sp -= sizeof(RefString*);
    Store(sp, record);
    return sp;
}

// Releases a value held in a cell (strings and arrays lose a reference, owned pointers go).
inline void FreeCell(uint8_t* at) {
    ScriptValue value = LoadValue(at);
    ScriptValue_Free(&value);
    ScriptValue undefined;
    StoreValue(at, undefined);
}

// Cell size of a data type on the stack.
inline int32_t CellSize(uint32_t type) {
    switch (type & 0xF) {
        case kDouble:
        case kInt64:
        case kString: return 8;
        case kFloat:
        case kInt32:
        case kBool: return 4;
        case kVariable: return 16;
        default: return 0;
    }
}

}  // namespace vm
