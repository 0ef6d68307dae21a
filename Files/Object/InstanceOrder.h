#pragma once
// Passes over a room's instance list that ask for records several instances ahead. A linked walk
// learns where the next record lies only once the current one has arrived, so a pass over tens of
// thousands of instances waits on memory once an instance. The list's order is also kept as an
// array, made again only after some instance list changed, from which a pass learns the records
// it will reach; it still follows the links, so it visits exactly what a linked walk visits.

#include <cstddef>
#include <cstdint>

#include "Files/Object/Instance.h"
#include "Platform/Hash.h"

// Bumped by every change to a room instance list or an object's instance list.
extern uint64_t g_InstanceListEdits;

// How many instances ahead a pass asks for records.
constexpr size_t kInstancePrefetchDistance = 8;

// Asks for the lines of an instance record that the passes read: from the object header's kind to
// the end of the leading block of CInstance's fields (instanceFlags to roomList).
inline void Instance_Prefetch(const CInstance* instance) {
    const char* first = reinterpret_cast<const char*>(&instance->objectKind);
    const char* last = reinterpret_cast<const char*>(&instance->roomList + 1) - 1;
    for (const char* at = first; at < last; at += 64) __builtin_prefetch(at);
    __builtin_prefetch(last);
}

// Asks for every line of an instance record, for a pass that reads all over it (deleting it).
inline void Instance_PrefetchRecord(const CInstance* instance) {
    const char* bytes = reinterpret_cast<const char*>(instance);
    for (size_t offset = 0; offset < sizeof(CInstance); offset += 64) __builtin_prefetch(bytes + offset);
    __builtin_prefetch(bytes + sizeof(CInstance) - 1);
}

// Asks for the slot where a lookup of the key in an integer-keyed map starts. Always inlined: the
// compiler takes a called function that only prefetches for one without effects and drops the call.
template <typename KeyTraits, typename V>
[[gnu::always_inline]] inline void HashMap_PrefetchSlot(const HashMap<KeyTraits, V>& map, int32_t key) {
    if (map.entries) __builtin_prefetch(&map.entries[static_cast<int>(KeyTraits::Hash(key)) & map.mask]);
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

// A look-ahead meets each instance three times before its visit, each time nearer, so that what
// one stage asked for has arrived when the next stage reads it: far, once the record asked for
// at kInstanceLookAheadRecord is in; then twice more for what lies behind the first reads. The
// distances count every instance of the list, also those a visit passes over at once.
enum class LookAhead { kFar, kMid, kNear };
constexpr size_t kInstanceLookAheadRecord = 16;
constexpr size_t kInstanceLookAheadFar = 11;
constexpr size_t kInstanceLookAheadMid = 6;
constexpr size_t kInstanceLookAheadNear = 2;

// As InstanceList_Walk, also handing `ahead(instance, stage)` each instance at each stage before
// its visit, so that it can ask for what the visit will read through it. The look-ahead only
// reads and asks for memory: it must change nothing. It reads records the array holds, so a
// visit may delete the instance it visits but no other.
template <typename Ahead, typename Visit>
void InstanceList_WalkAhead(const InstanceList& list, Ahead&& ahead, Visit&& visit) {
    InstanceOrder order = InstanceList_Order(list);
    size_t at = 0;
    CInstance* next = list.first;
    while (CInstance* instance = next) {
        next = instance->nextInRoom;
        if (order.items && InstanceOrder_Current(order.generation) && at < order.count && order.items[at] == instance) {
            ++at;
            const size_t left = order.count - at;
            if (kInstanceLookAheadRecord <= left)
                Instance_PrefetchRecord(order.items[at + kInstanceLookAheadRecord - 1]);
            if (kInstanceLookAheadFar <= left) ahead(order.items[at + kInstanceLookAheadFar - 1], LookAhead::kFar);
            if (kInstanceLookAheadMid <= left) ahead(order.items[at + kInstanceLookAheadMid - 1], LookAhead::kMid);
            if (kInstanceLookAheadNear <= left) ahead(order.items[at + kInstanceLookAheadNear - 1], LookAhead::kNear);
        } else {
            order.items = nullptr;
            if (next) Instance_Prefetch(next);
        }
        visit(instance);
    }
}
