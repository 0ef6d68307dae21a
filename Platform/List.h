#pragma once
// Growable pointer lists.

#include <cstdint>

#include "Platform/MemoryManager.h"

// Items in insertion order; a full list doubles.
template <typename T>
class List {
public:
    explicit List(int initialCapacity = 32) : capacity(initialCapacity) {
        items = static_cast<T**>(Mem_Alloc(sizeof(T*) * capacity));
    }
    ~List() { Mem_Free(items); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void Add(T* item) {
        if (count == capacity) {
            int grown = capacity > 0 ? capacity * 2 : 1;
            items = static_cast<T**>(Mem_ReAlloc(items, sizeof(T*) * grown));
            capacity = grown;
        }
        items[count++] = item;
    }

    T* operator[](int index) const { return items[index]; }
    void Clear() { count = 0; }

    T** items = nullptr;
    int32_t capacity;
    int32_t count = 0;
};

// A list whose emptied slots (null) are filled again before it grows. The grow step is how many
// slots it adds when full; 0 keeps it at its capacity.
template <typename T>
class PointerList {
public:
    PointerList(int initialCapacity, int growStep) : capacity(initialCapacity), growStep(growStep) {
        items = static_cast<T**>(Mem_Alloc(sizeof(T*) * (capacity > 0 ? capacity : 1)));
    }
    ~PointerList() { Mem_Free(items); }
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    // Puts the pointer into the first empty slot below the count, else appends it (growing
    // by the step when full). Returns the slot, or -1 when the list is full and may not grow.
    int AddInFreeSlot(T* pointer) {
        for (int i = 0; i < count; ++i) {
            if (!items[i]) {
                items[i] = pointer;
                return i;
            }
        }
        if (count == capacity) {
            if (growStep <= 0) return -1;
            items = static_cast<T**>(Mem_ReAlloc(items, sizeof(T*) * (capacity + growStep)));
            capacity += growStep;
        }
        items[count] = pointer;
        return count++;
    }

    int32_t capacity;
    int32_t count = 0;
    int32_t growStep;
    T** items = nullptr;
};
