#pragma once
// Raw storage of script values inside the data structures: arrays of 16-byte values that grow
// zero-filled (a never-used slot reads as the real 0) and whose slots are moved as raw bytes when
// a structure reorders them, so that no reference count changes.
//
// A moved value that is the owner of its script array (the one value allowed to write into it in
// place) takes the owner link along; without that the array would keep naming the old address.

#include <cstdint>

#include "Files/Code/ScriptValue.h"

// Grows *values from oldCapacity to newCapacity slots (never shrinks); new slots are the real 0.
void DsValues_Grow(ScriptValue** values, int32_t oldCapacity, int32_t newCapacity);
// Gives *values room for newCapacity slots, moving it when it must; the first keepCount slots keep
// their values, the rest are left as they come, for a caller that zero-fills them as they come
// into use. False, changing nothing, when the allocation failed.
bool DsValues_Reallocate(ScriptValue** values, int32_t keepCount, int32_t newCapacity);
// Moves count values from source to destination as raw bytes; the ranges may overlap.
void DsValues_Move(ScriptValue* destination, ScriptValue* source, int32_t count);
// Exchanges two values as raw bytes.
void DsValues_Swap(ScriptValue* a, ScriptValue* b);
// Releases the first count values and frees the array; null is allowed.
void DsValues_Free(ScriptValue* values, int32_t count);
// Releases a value and makes it the real 0 (the content of a slot given back at the end).
void DsValue_MakeZero(ScriptValue* value);
// The kind word without its nesting marks.
inline uint32_t DsValue_IsMarked(const ScriptValue& value) { return value.kind & (KIND_MARK_MAP | KIND_MARK_LIST); }

#include <cstddef>

// Data-structure objects come from the runner's allocator like every other runner allocation.
struct DsAllocated {
    static void* operator new(size_t size);
    static void operator delete(void* block);
};
