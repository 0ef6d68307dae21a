#include "Files/DataStructures/DsValues.h"

#include <algorithm>
#include <cstring>

#include "Platform/MemoryManager.h"

namespace {
// A value that moved from `from` to `to` keeps being its array's owner.
void FollowOwner(ScriptValue* to, uintptr_t from) {
    if (to->Kind() != VALUE_ARRAY || !to->arr) return;
    if (reinterpret_cast<uintptr_t>(to->arr->owner) == from) to->arr->owner = to;
}
}  // namespace

bool DsValues_Reallocate(ScriptValue** values, int32_t keepCount, int32_t newCapacity) {
    if (newCapacity <= 0) return false;
    const size_t bytes = static_cast<size_t>(newCapacity) * sizeof(ScriptValue);
    ScriptValue* old = *values;
    if (old) {
        // The block grows where the allocator can grow it: a large one's pages move instead of
        // being copied and touched anew. Then each moved value takes its array's owner link along.
        const auto from = reinterpret_cast<uintptr_t>(old);
        auto* moved = static_cast<ScriptValue*>(MemoryManager::ReAlloc(old, bytes, __FILE__, __LINE__));
        if (!moved) return false;  // the memory manager has already reported the failure
        if (moved != old) {
            for (int32_t i = 0; i < keepCount; ++i)
                FollowOwner(&moved[i], from + static_cast<uintptr_t>(i) * sizeof(ScriptValue));
        }
        *values = moved;
        return true;
    }
    auto* fresh = static_cast<ScriptValue*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    if (!fresh) return false;  // the memory manager has already reported the failure
    *values = fresh;
    return true;
}

void DsValues_Grow(ScriptValue** values, int32_t oldCapacity, int32_t newCapacity) {
    if (newCapacity <= oldCapacity && *values) return;
    if (newCapacity <= 0) return;
    const int32_t keep = *values ? std::max(oldCapacity, 0) : 0;
    if (!DsValues_Reallocate(values, keep, newCapacity)) return;
    std::memset(static_cast<void*>(*values + keep), 0, static_cast<size_t>(newCapacity - keep) * sizeof(ScriptValue));
}

void DsValues_Move(ScriptValue* destination, ScriptValue* source, int32_t count) {
    if (count <= 0 || destination == source) return;
    std::memmove(static_cast<void*>(destination), source, static_cast<size_t>(count) * sizeof(ScriptValue));
    // Walk in the direction of the move, so that an owner link already moved to a new address is
    // never taken for the old address of a value not yet looked at.
    const auto from = reinterpret_cast<uintptr_t>(source);
    auto follow = [&](int32_t i) {
        FollowOwner(&destination[i], from + static_cast<uintptr_t>(i) * sizeof(ScriptValue));
    };
    if (destination < source) {
        for (int32_t i = 0; i < count; ++i) follow(i);
    } else {
        for (int32_t i = count - 1; i >= 0; --i) follow(i);
    }
}

void DsValues_Swap(ScriptValue* a, ScriptValue* b) {
    if (a == b) return;
    unsigned char bytes[sizeof(ScriptValue)];
    std::memcpy(bytes, static_cast<void*>(a), sizeof(ScriptValue));
    std::memcpy(static_cast<void*>(a), b, sizeof(ScriptValue));
    std::memcpy(static_cast<void*>(b), bytes, sizeof(ScriptValue));
    // Decide both links before changing either: the two values may share one array.
    auto ownsFrom = [](const ScriptValue* v, const ScriptValue* from) {
        return v->Kind() == VALUE_ARRAY && v->arr && v->arr->owner == from;
    };
    const bool aOwns = ownsFrom(a, b);
    const bool bOwns = ownsFrom(b, a);
    if (aOwns) a->arr->owner = a;
    if (bOwns) b->arr->owner = b;
}

void DsValues_Free(ScriptValue* values, int32_t count) {
    if (!values) return;
    for (int32_t i = 0; i < count; ++i) ScriptValue_Free(&values[i]);
    Mem_Free(values);
}

void DsValue_MakeZero(ScriptValue* value) {
    ScriptValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_REAL;
}

void* DsAllocated::operator new(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, true); }
void DsAllocated::operator delete(void* block) { MemoryManager::Free(block); }
