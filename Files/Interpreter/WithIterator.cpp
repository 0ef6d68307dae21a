/*
 * Collects the instances a target denotes and hands them out one by one as self, then puts the old
 * self and other back. Begin saves both and picks the case; an object index goes on to
 * BeginObject, which gathers through the shared list g_withList so that no instance comes twice.
 * Next walks the resulting array backwards and End frees it. Because the list is shared, one
 * collection must finish before another starts.
 */
#include "Files/Interpreter/WithIterator.h"

#include "Files/Object/Instance.h"
#include "Platform/MemoryManager.h"

namespace {

// The runner-wide with-list, linked through each instance's own node; used only while the
// instances of an object index are collected.
WithListNode g_withList = {&g_withList, &g_withList, nullptr, nullptr};

// Leaves the node pointing at itself with a null list, the state that WithList_Append reads as not
// listed.
void WithList_Unlink(WithListNode* node) {
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->next = node->previous = node;
    node->list = nullptr;
}

void WithList_Append(CInstance* instance) {
    WithListNode* node = &instance->withNode;
    // An instance that is already listed moves to the end; linking it a second time would break
    // the ring.
    if (node->list) WithList_Unlink(node);
    node->previous = g_withList.previous;
    node->next = &g_withList;
    g_withList.previous->next = node;
    g_withList.previous = node;
    node->list = &g_withList;
}

void WithList_Clear() {
    while (g_withList.next != &g_withList) WithList_Unlink(g_withList.next);
}

// The null entry gives End an array to free. Callers leave the cursor null, so Next stops after
// the single pass.
CInstance** OneEntryArray() {
    auto** array = static_cast<CInstance**>(Mem_Alloc(sizeof(CInstance*)));
    array[0] = nullptr;
    return array;
}

// Stores the collected instances by a shift (entry k gets the one seen before it) and makes the
// last one self.
class Collector {
public:
    explicit Collector(int32_t count)
        : m_array(static_cast<CInstance**>(Mem_Alloc(sizeof(CInstance*) * static_cast<size_t>(count)))) {}
    void Add(CInstance* instance) {
        // For a, b, c the array becomes null, a, b, while c stays in m_previous for Finish to make
        // self.
        m_array[m_next++] = m_previous;
        m_previous = instance;
    }
    int32_t Finish(WithIterator* iterator, CInstance** self, CInstance** other) {
        iterator->instances = m_array;
        // With three instances the cursor starts at index 3, so Next reads b at 2, a at 1 and the
        // null at 0.
        iterator->cursor = m_array + m_next;
        *self = m_previous;
        *other = iterator->savedSelf;
        return m_next;
    }

private:
    CInstance** m_array;
    CInstance* m_previous = nullptr;
    int32_t m_next = 0;
};

void AddLiveOfObject(const InstanceArray& array, int32_t objectIndex) {
    for (int32_t i = 0; i < array.count; ++i) {
        CInstance* instance = array.items[i];
        if (instance->IsLive() && instance->objectIndex == objectIndex) WithList_Append(instance);
    }
}

}  // namespace

int32_t WithIterator_Begin(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target) {
    iterator->savedSelf = *self;
    iterator->savedOther = *other;
    iterator->instances = nullptr;
    iterator->cursor = nullptr;
    switch (target) {
        case -1:
        case -6:
            // Self stays as it is and other becomes the same instance.
            iterator->instances = OneEntryArray();
            *other = iterator->savedSelf;
            return 1;
        case -2:
            iterator->instances = OneEntryArray();
            *self = iterator->savedOther;
            *other = iterator->savedSelf;
            return 1;
        case -3: {
            int32_t count = 0;
            if (g_CurrentRoomInstances) {
                for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom)
                    count += at->IsLive();
            }
            // Also covers a null g_CurrentRoomInstances, so the second walk can use it unchecked.
            if (count == 0) return 0;
            // The array has exactly count entries, so both walks must apply the same IsLive test.
            Collector collected(count);
            for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
                if (at->IsLive()) collected.Add(at);
            }
            return collected.Finish(iterator, self, other);
        }
        case -4:
        case -5:
        case -7: return -1;
        default: break;
    }
    // Negative targets without a case above denote nothing.
    if (target < 0) return 0;
    if (target >= INSTANCE_ID_BASE) {
        CInstance* instance = Instance_FindById(target);
        if (!instance || !instance->IsLive()) return 0;
        iterator->instances = OneEntryArray();
        *self = instance;
        *other = iterator->savedSelf;
        return 1;
    }
    return WithIterator_BeginObject(iterator, self, other, target);
}

// Finish reads savedSelf, so Begin must have filled the iterator first.
int32_t WithIterator_BeginObject(WithIterator* iterator, CInstance** self, CInstance** other, int32_t objectIndex) {
    CObject* object = Object_Data(objectIndex);
    if (!object) return 0;
    WithList_Clear();
    for (InstanceNode* node = object->allInstances; node && node->instance; node = node->next) {
        if (node->instance->IsLive()) WithList_Append(node->instance);
    }
    // Instances waiting in the pending arrays may also be in the object's list; appending them
    // again only moves them.
    AddLiveOfObject(Instance_PendingActivation, objectIndex);
    AddLiveOfObject(Instance_PendingObjectChange, objectIndex);
    int32_t count = 0;
    for (WithListNode* node = g_withList.next; node != &g_withList; node = node->next) ++count;
    if (count == 0) return 0;
    Collector collected(count);
    // Unlinking while collecting leaves the shared list empty for the next with.
    while (g_withList.next != &g_withList) {
        WithListNode* node = g_withList.next;
        WithList_Unlink(node);
        collected.Add(node->owner);
    }
    return collected.Finish(iterator, self, other);
}

bool WithIterator_Next(WithIterator* iterator, CInstance** self) {
    if (!iterator->instances || !iterator->cursor) return false;
    --iterator->cursor;
    CInstance* next = *iterator->cursor;
    // The null first entry ends the walk. Next must not be called again after that, as the cursor
    // would step before the array.
    if (!next) return false;
    *self = next;
    return true;
}

// Works after any result of Begin: with 0 or -1 there is no array, and only self and other are
// restored.
void WithIterator_End(WithIterator* iterator, CInstance** self, CInstance** other) {
    if (iterator->instances) {
        Mem_Free(iterator->instances);
        iterator->instances = nullptr;
    }
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}
