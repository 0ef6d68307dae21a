/*
 * Keeps a single array copy of a room list's order for all callers, refilled only when another
 * list is asked for or g_InstanceListEdits has moved since the last fill.
 */
#include "Files/Object/InstanceOrder.h"

#include <vector>

uint64_t g_InstanceListEdits = 0;

namespace {

struct KeptOrder {
    const InstanceList* list = nullptr;
    uint64_t edits = 0;
    uint64_t generation = 0;
    std::vector<CInstance*> items;
};

KeptOrder& Kept() {
    static KeptOrder kept;
    return kept;
}

}  // namespace

InstanceOrder InstanceList_Order(const InstanceList& list) {
    KeptOrder& kept = Kept();
    if (kept.list != &list || kept.edits != g_InstanceListEdits) {
        kept.items.clear();
        for (CInstance* at = list.first; at; at = at->nextInRoom) kept.items.push_back(at);
        kept.list = &list;
        kept.edits = g_InstanceListEdits;
        // A walk still holding the old items pointer sees the number differ and stops reading the
        // array.
        ++kept.generation;
    }
    return InstanceOrder{kept.items.data(), kept.items.size(), kept.generation};
}

bool InstanceOrder_Current(uint64_t generation) { return Kept().generation == generation; }
