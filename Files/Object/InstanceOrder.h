#pragma once
// Passes over a room's instance list that ask for records several instances ahead. A linked walk
// learns where the next record lies only once the current one has arrived, so a pass over tens of
// thousands of instances waits on memory once an instance. The list's order is also kept as an
// array, made again only after some instance list changed, from which a pass learns the records
// it will reach; it still follows the links, so it visits exactly what a linked walk visits.

#include <cstddef>
#include <cstdint>

#include "Files/Object/Instance.h"

// Bumped by every change to a room instance list or an object's instance list.
extern uint64_t g_InstanceListEdits;

// How many instances ahead a pass asks for records.
constexpr size_t kInstancePrefetchDistance = 8;

// Asks for the lines of an instance record that the passes read first.
inline void Instance_Prefetch(const CInstance* instance) {
    __builtin_prefetch(&instance->x);
    __builtin_prefetch(&instance->imageIndex);
    __builtin_prefetch(&instance->instanceFlags);
    __builtin_prefetch(&instance->nextInRoom);
}

// A list's order as the kept array holds it; `items` stays readable while `generation` is current.
struct InstanceOrder {
    CInstance* const* items;
    size_t count;
    uint64_t generation;
};

// The list's order, the kept array made again when an instance list changed or another list's
// order was asked for since it was made.
InstanceOrder InstanceList_Order(const InstanceList& list);
// Whether the kept array is still the one of that generation (not made again since).
bool InstanceOrder_Current(uint64_t generation);

// Visits every instance of the list as a linked walk does: the instance after each one is taken
// before the visit, so an instance the visit takes out of the list still leads on. While the list
// keeps the order it had at the start, records are asked for several instances ahead.
template <typename Visit>
void InstanceList_Walk(const InstanceList& list, Visit&& visit) {
    InstanceOrder order = InstanceList_Order(list);
    size_t at = 0;
    CInstance* next = list.first;
    while (CInstance* instance = next) {
        next = instance->nextInRoom;
        if (order.items && InstanceOrder_Current(order.generation) && at < order.count && order.items[at] == instance) {
            if (++at + kInstancePrefetchDistance <= order.count) {
                Instance_Prefetch(order.items[at + kInstancePrefetchDistance - 1]);
            }
        } else {
            order.items = nullptr;
            if (next) Instance_Prefetch(next);
        }
        visit(instance);
    }
}
