#pragma once
// Arrays whose owners set their exact length.
//   cARRAY_CLASS<T>           owns its elements: length 0 deletes them
//   cARRAY_CLASS_NO_DELETE<T> holds elements owned elsewhere
//   cARRAY_MEMORY<T>          holds memory-manager blocks: length 0 frees them
//   cARRAY_STRUCTURE<T>       holds plain elements by value
// A new length reallocates through the memory manager, so slots past the old length read as
// null (zero). Slots dropped by a shorter length are cleared, so that a later longer length
// never brings back a stale pointer.

#include <cstdint>
#include <cstring>

#include "Platform/MemoryManager.h"

// The fill of memory that has already been freed; such elements are never deleted again.
constexpr uint32_t kFreedMemoryPattern = 0xFEEEFEEE;

inline bool cARRAY_LooksFreed(const void* block) {
    uint32_t word;
    std::memcpy(&word, block, sizeof word);
    return word == kFreedMemoryPattern;
}

template <typename T>
class cARRAY_STRUCTURE {
public:
    cARRAY_STRUCTURE() = default;
    ~cARRAY_STRUCTURE() { setLength(0); }
    cARRAY_STRUCTURE(const cARRAY_STRUCTURE&) = delete;
    cARRAY_STRUCTURE& operator=(const cARRAY_STRUCTURE&) = delete;

    void setLength(int n) {
        if (n == length) return;
        if (n <= 0) {
            Mem_Free(items);
            items = nullptr;
            length = 0;
            return;
        }
        if (n < length) std::memset(static_cast<void*>(items + n), 0, sizeof(T) * (length - n));
        items = static_cast<T*>(Mem_ReAlloc(items, sizeof(T) * n));
        length = n;
    }

    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }

    int32_t length = 0;
    T* items = nullptr;
};

// The pointer arrays; DropElements says what length 0 does with the elements.
template <typename T, typename DropElements>
class cARRAY_POINTERS {
public:
    cARRAY_POINTERS() = default;
    ~cARRAY_POINTERS() { setLength(0); }
    cARRAY_POINTERS(const cARRAY_POINTERS&) = delete;
    cARRAY_POINTERS& operator=(const cARRAY_POINTERS&) = delete;

    void setLength(int n) {
        if (n == length) return;
        if (n <= 0) {
            // An items array that was freed already is neither walked nor freed again.
            if (items && !cARRAY_LooksFreed(items)) {
                for (int i = 0; i < length; ++i) {
                    if (items[i] && !cARRAY_LooksFreed(items[i])) DropElements::Drop(items[i]);
                }
                Mem_Free(items);
            }
            items = nullptr;
            length = 0;
            return;
        }
        if (n < length) std::memset(static_cast<void*>(items + n), 0, sizeof(T*) * (length - n));
        items = static_cast<T**>(Mem_ReAlloc(items, sizeof(T*) * n));
        length = n;
    }

    T*& operator[](int index) { return items[index]; }
    T* operator[](int index) const { return items[index]; }

    int32_t length = 0;
    T** items = nullptr;
};

struct cARRAY_DeleteElements {
    template <typename T>
    static void Drop(T* element) {
        delete element;
    }
};
struct cARRAY_KeepElements {
    template <typename T>
    static void Drop(T*) {}
};
struct cARRAY_FreeOwnBlocks {
    template <typename T>
    static void Drop(T* element) {
        if (MemoryManager::IsOwnBlock(element)) Mem_Free(element);
    }
};

template <typename T>
using cARRAY_CLASS = cARRAY_POINTERS<T, cARRAY_DeleteElements>;
template <typename T>
using cARRAY_CLASS_NO_DELETE = cARRAY_POINTERS<T, cARRAY_KeepElements>;
template <typename T>
using cARRAY_MEMORY = cARRAY_POINTERS<T, cARRAY_FreeOwnBlocks>;
