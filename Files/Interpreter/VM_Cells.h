#pragma once
// Reading and writing the typed cells of the interpreter stack. Cells are packed without padding,
// so every access copies bytes instead of dereferencing a possibly misaligned pointer.
//
// Every write to the running frame's stack also records what kind of cell the bytes now belong to
// (one record per 4-byte slot), and every read of a string or a whole value checks it: damaged
// bytecode that pushes plain bytes and reads them as a reference gets an execution error naming
// its code unit (and an empty reference) instead of following a pointer made of those bytes.

#include <cstdint>
#include <cstring>

#include "Files/Code/ScriptValue.h"
#include "Files/Interpreter/VM_Exec.h"

namespace vm {

// What the 4-byte slots of a cell hold, from its lowest address up.
enum SlotKind : uint8_t {
    kSlotPlain = 0,
    kSlotValue = 1,   // 1..4: the four slots of a whole value
    kSlotString = 5,  // 5..6: the two slots of a string record pointer
};

// The slot records of the running frame's stack for the cell of `bytes` bytes at `at`, the record
// of its lowest slot last (records count down from the top of the stack block, so they survive
// the block being moved and grown). Null when the cell is not wholly inside that stack.
inline uint8_t* SlotRecords(const uint8_t* at, int32_t bytes) {
    VMCallFrame* frame = g_VMCurrentFrame;
    if (!frame || at < frame->stackBlock) return nullptr;
    const uint8_t* top = frame->stackBlock + frame->stackSize;
    if (at + bytes > top || static_cast<size_t>(frame->stackSize) / 4 + 1 > frame->cellKinds.size()) return nullptr;
    return frame->cellKinds.data() + static_cast<size_t>(top - at) / 4;
}

// SlotRecords for writing: notes how far down the frame's records are in use.
inline uint8_t* SlotRecordsToWrite(const uint8_t* at, int32_t bytes) {
    VMCallFrame* frame = g_VMCurrentFrame;
    if (!frame || at < frame->stackBlock) return nullptr;
    const uint8_t* top = frame->stackBlock + frame->stackSize;
    if (at + bytes > top || static_cast<size_t>(frame->stackSize) / 4 + 1 > frame->cellKinds.size()) return nullptr;
    const size_t index = static_cast<size_t>(top - at) / 4;
    if (index >= frame->cellKindsUsed) frame->cellKindsUsed = index + 1;
    return frame->cellKinds.data() + index;
}

// The records of a value's four slots and a string's two, as they lie in memory (lowest slot last).
constexpr uint8_t kValueRecords[4] = {kSlotValue + 3, kSlotValue + 2, kSlotValue + 1, kSlotValue};
constexpr uint8_t kStringRecords[2] = {kSlotString + 1, kSlotString};

inline void MarkCell(const uint8_t* at, int32_t bytes, uint8_t firstKind) {
    uint8_t* lowest = SlotRecordsToWrite(at, bytes);
    if (!lowest) return;
    if (firstKind == kSlotValue)
        std::memcpy(lowest - 3, kValueRecords, 4);
    else if (firstKind == kSlotString)
        std::memcpy(lowest - 1, kStringRecords, 2);
    else
        std::memset(lowest - (bytes + 3) / 4 + 1, kSlotPlain, static_cast<size_t>((bytes + 3) / 4));
}

inline bool IsValueCell(const uint8_t* at) {
    const uint8_t* lowest = SlotRecords(at, 16);
    return !lowest || std::memcmp(lowest - 3, kValueRecords, 4) == 0;  // elsewhere: nothing recorded
}
inline bool IsStringCell(const uint8_t* at) {
    const uint8_t* lowest = SlotRecords(at, 8);
    return !lowest || std::memcmp(lowest - 1, kStringRecords, 2) == 0;
}
// True only when the two cells at `at` and `at + 16` are recorded as whole values (false also
// where nothing is recorded, so callers take their general path).
inline bool AreTwoValueCells(const uint8_t* at) {
    const uint8_t* lowest = SlotRecords(at, 32);
    return lowest && std::memcmp(lowest - 3, kValueRecords, 4) == 0 && std::memcmp(lowest - 7, kValueRecords, 4) == 0;
}
// Reports a read of a string or value from a cell that holds something else (once per
// execution) and ends the code unit.
void CellKindFault(const uint8_t* at, const char* expected);

// True when the count cells at `at` are whole values; otherwise reports the first that is not (see
// CellKindFault) and gives false.
inline bool AreValueCells(const uint8_t* at, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        if (!IsValueCell(at + 16 * i)) {
            CellKindFault(at + 16 * i, "an argument value");
            return false;
        }
    }
    return true;
}

// Moves the slot records of `bytes` bytes from `from` to `to` as memmove moves the bytes.
void MoveSlotRecords(uint8_t* to, const uint8_t* from, int32_t bytes);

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

// The instance a variable reference names: the id read from the word or the stack, moved up by
// 100000 when the reference's bit 30 says so. In 64 bits: an id read from the stack may lie near the
// top of the int range.
inline int64_t ReferenceInstance(uint32_t reference, int32_t id) {
    return (reference & (1u << 30)) ? int64_t{id} + 100000 : int64_t{id};
}
inline bool IsInstanceInRange(int64_t instance) { return instance <= INT32_MAX; }

template <typename T>
T Load(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
// A string record pointer only from a cell written as one.
template <>
inline RefString* Load<RefString*>(const uint8_t* at) {
    if (!IsStringCell(at)) {
        CellKindFault(at, "a string");
        return nullptr;
    }
    RefString* value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <typename T>
void Store(uint8_t* at, const T& value) {
    std::memcpy(static_cast<void*>(at), &value, sizeof value);
    MarkCell(at, sizeof value, kSlotPlain);
}
template <>
inline void Store<RefString*>(uint8_t* at, RefString* const& value) {
    std::memcpy(static_cast<void*>(at), &value, sizeof value);
    MarkCell(at, sizeof value, kSlotString);
}

// A whole value only from a cell written as one; otherwise unset (no references).
inline ScriptValue LoadValue(const uint8_t* at) {
    ScriptValue value;
    if (!IsValueCell(at)) {
        CellKindFault(at, "a value");
        return value;
    }
    std::memcpy(static_cast<void*>(&value), at, sizeof value);
    return value;
}
// Writes the 16 bytes as they are (the cell takes over whatever references the value holds).
inline void StoreValue(uint8_t* at, const ScriptValue& value) {
    std::memcpy(static_cast<void*>(at), &value, sizeof value);
    MarkCell(at, sizeof value, kSlotValue);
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

// A cell left below the stack: released and made undefined only when it holds a reference.
inline void ReleaseCell(uint8_t* at) {
    if (ScriptValue_HoldsReference(LoadValue(at).Kind())) FreeCell(at);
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

// VM_LoadStackValue for a cell of the stack: a string or whole value only from a cell written as
// one; otherwise (after the fault) an unset value, which the callers take as a missing operand.
inline const uint8_t* LoadStackCell(ScriptValue* value, uint32_t type, const uint8_t* cell) {
    const bool isValue = type == kVariable, isString = type == kString;
    if ((isValue && !IsValueCell(cell)) || (isString && !IsStringCell(cell))) {
        CellKindFault(cell, isValue ? "a value" : "a string");
        value->kind = VALUE_UNSET;
        value->flags = 0;
        value->v64 = 0;
        return cell + CellSize(type);
    }
    return VM_LoadStackValue(value, static_cast<int>(type), cell);
}

}  // namespace vm
