/*
 * Keeps the table of object records and everything derived from it: parent links, inherited
 * events, per-object instance lists, event lists and collision pairs. Records enter through
 * Object_Insert, which takes ownership; Object_LinkParents then links children, copies events down
 * the parent chain and spreads collision events over descendants, and Object_RebuildEventLists
 * turns the finished tables into the lists used for dispatch. Event records live in one shared
 * store, so a child's table can point at its ancestor's record without owning it. Each instance
 * list node sits in two chains at once, one for the object and one for the instance, so an
 * instance can be withdrawn from its lists without searching them.
 */
#include "Files/Object/Object.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceOrder.h"
#include "Files/Object/CollisionSettings.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

ObjectListSettings g_ObjectListSettings;
uint32_t Object_MarkerFlag = 0;
// Raised when objects are inserted or deleted and when entries are added to or removed from an
// event table, so that a cached result can be recognised as stale. One operation may raise it many
// times: compare it for difference, and don't read it as a count of changes.
uint32_t g_ObjectEventTablesVersion = 0;

namespace {

// Indexed by object index; empty slots are null.
std::vector<CObject*>& Table() {
    static std::vector<CObject*> table;
    return table;
}
// One past the highest index inserted, not the number of records: deleted objects leave holes that
// it still covers.
int32_t g_objectCount = 0;

// Every event record the objects declared; they outlive the records that inherit them.
std::vector<std::unique_ptr<CEvent>>& Events() {
    static std::vector<std::unique_ptr<CEvent>> events;
    return events;
}

// For each event kind and subtype, the indexes of the objects that have such an event, in
// ascending order. Filled by Object_RebuildEventLists and out of date until the next rebuild once
// event tables change.
std::vector<int32_t> g_eventLists[EVENT_KIND_COUNT][EVENT_LIST_SUBTYPES];
std::vector<CollisionPair> g_collisionPairs;
// Returned by reference for kinds and subtypes out of range, so the caller can loop without a
// check.
const std::vector<int32_t> kNoObjects;

// The ancestors of an object, nearest first. The walk stops at a missing parent and at a parent
// seen before, so a damaged parent chain cannot loop.
template <typename Visit>
void ForEachAncestor(const CObject* object, Visit visit) {
    int32_t steps = 0;
    for (CObject* at = Object_Data(object->parentIndex); at && at != object; at = Object_Data(at->parentIndex)) {
        // A cycle that does not pass through the starting object is ended by this cap, which
        // allows at most g_objectCount visits.
        if (++steps > g_objectCount) break;
        visit(at);
    }
}

// Returns a reference to the head pointer itself, so that append and unlink can assign through it.
InstanceNode*& HeadOf(CObject* object, bool all) { return all ? object->allInstances : object->instances; }

bool HasChildren(int32_t index) {
    CObject* object = Object_Data(index);
    return object && object->children.count > 0;
}

// Gives every descendant of `of` that the object has no collision event for the collected one;
// a descendant with its own (nearer) event keeps it, and so does its subtree.
void ExtendToDescendants(CObject* object, CObject* of, CEvent* event) {
    int cursor = 0;
    int32_t childIndex = 0;
    while (auto* entry = of->children.Next(cursor, &childIndex)) {
        CObject* child = entry->value;
        if (object->events.FindIndex(EventKey(EVENT_COLLISION, childIndex)) >= 0) continue;
        object->events.Insert(EventKey(EVENT_COLLISION, childIndex), event);
        ++g_ObjectEventTablesVersion;
        ExtendToDescendants(object, child, event);
    }
}

}  // namespace

// Adds at the tail, so lists keep the order of insertion. The node comes from raw memory, so each
// of its fields has to be set here, including any added later.
void ObjectList_Append(CObject* object, bool all, CInstance* instance) {
    ++g_InstanceListEdits;
    auto* node = static_cast<InstanceNode*>(Mem_Alloc(sizeof(InstanceNode)));
    InstanceNode*& tail = all ? object->m_allInstancesTail : object->m_instancesTail;
    node->next = nullptr;
    node->instance = instance;
    node->previous = tail;
    node->owner = object;
    node->all = all;
    if (tail)
        tail->next = node;
    else
        HeadOf(object, all) = node;
    tail = node;
    // Also puts the node at the front of the instance's own chain, which is how ObjectList_Remove
    // and RemoveInstance find it.
    node->nextOfInstance = instance->objectNodes;
    instance->objectNodes = node;
}

// Takes the node out of both chains and frees it, so a caller walking either chain must fetch the
// next node beforehand or start again from the head. The instance must still exist, as its chain
// is edited too.
void ObjectList_Unlink(InstanceNode* node) {
    ++g_InstanceListEdits;
    CObject* object = node->owner;
    InstanceNode*& tail = node->all ? object->m_allInstancesTail : object->m_instancesTail;
    if (node->previous)
        node->previous->next = node->next;
    else
        HeadOf(object, node->all) = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail = node->previous;
    // Walks the links rather than the nodes, so the first node of the chain is removed in the same
    // way as a later one.
    for (InstanceNode** link = &node->instance->objectNodes; *link; link = &(*link)->nextOfInstance) {
        if (*link != node) continue;
        *link = node->nextOfInstance;
        break;
    }
    Mem_Free(node);
}

// The instance's nodes are few (its object's two lists and one per ancestor), so this is a short walk.
void ObjectList_Remove(CObject* object, bool all, CInstance* instance) {
    for (InstanceNode* node = instance->objectNodes; node; node = node->nextOfInstance) {
        // Returns at once because the node has been freed and its nextOfInstance can no longer be
        // read.
        if (node->owner == object && node->all == all) return ObjectList_Unlink(node);
    }
}

// The event owns its code object and deletes it. The owner index stays that of the declaring
// object even when other objects inherit the record, which is how FindOwnEvent tells the two
// apart.
CEvent::CEvent(int32_t codeIndex, int32_t ownerIndex) : code(new CCode(codeIndex, 0)), owner(ownerIndex) {}

CEvent::~CEvent() { delete code; }

CObject::CObject(int32_t objectIndex) : index(objectIndex) {}

CObject::CObject(int32_t objectIndex, const char* objectName, int32_t parent) : index(objectIndex) {
    SetName(objectName);
    parentIndex = parent;
}

CObject::~CObject() { Clear(); }

// Also run by the destructor. Unlinking the instance lists leaves the instances alive and removes
// just their nodes for this object.
void CObject::Clear() {
    Mem_Free(name);
    name = nullptr;
    flags = OBJECT_DEFAULT_FLAGS;
    spriteIndex = -1;
    depth = 0;
    parentIndex = -1;
    parent = nullptr;
    maskIndex = -1;
    ClearInstanceLists();
    int cursor = 0;
    // Empties the table without deleting the events, because the shared store owns them and other
    // objects may still point at them.
    while (events.TakeNext(cursor, nullptr)) {}
}

// Stores a copy; null and empty text both leave the name null. The old name is freed first, so the
// text must not point into it.
void CObject::SetName(const char* text) {
    Mem_Free(name);
    name = text && *text ? String_Duplicate(text) : nullptr;
}

// Takes over the buffer without copying. It is later released with Mem_Free, so it must come from
// the matching allocator.
void CObject::SetNameOwned(char* text) {
    Mem_Free(name);
    name = text;
}

CEvent* CObject::AddEvent(int32_t kind, int32_t subtype, int32_t codeIndex) {
    // The store holds pointers rather than events, so a record keeps its address when the vector
    // grows and the tables stay valid. Records are freed in Object_FreeAll, not with the object
    // that declared them.
    Events().push_back(std::make_unique<CEvent>(codeIndex, index));
    CEvent* event = Events().back().get();
    events.Insert(EventKey(kind, subtype), event);
    ++g_ObjectEventTablesVersion;
    return event;
}

// Finds inherited events as well as declared ones; use FindOwnEvent to exclude the inherited ones.
CEvent* CObject::FindEvent(int32_t kind, int32_t subtype) const {
    int at = events.FindIndex(EventKey(kind, subtype));
    return at < 0 ? nullptr : events.entries[at].value;
}

CEvent* CObject::FindOwnEvent(int32_t kind, int32_t subtype) const {
    CEvent* event = FindEvent(kind, subtype);
    return event && event->owner == index ? event : nullptr;
}

// Drops entries whose record was declared by another object. Entries that were spread from the
// object's own collision events carry its index as owner and stay.
void CObject::RemoveInheritedEvents() {
    for (int i = 0; i < events.capacity;) {
        const auto& entry = events.entries[i];
        if (entry.hash != 0 && entry.value->owner != index) {
            events.RemoveAt(i);  // the entry that shifts back into i is looked at next
            ++g_ObjectEventTablesVersion;
        } else {
            ++i;
        }
    }
}

// Ancestors come nearest first and an existing key is never replaced, so the nearest definition
// wins: if 0 and 1 both define a step event and 2 descends from 1, then 2 gets the one from 1. The
// result is the same whether or not an ancestor has already inherited its own events, so objects
// can be handled in any order.
void CObject::InheritEvents() {
    ForEachAncestor(this, [this](CObject* ancestor) {
        int cursor = 0;
        int64_t key = 0;
        while (auto* entry = ancestor->events.Next(cursor, &key)) {
            if (events.FindIndex(key) < 0) {
                events.Insert(key, entry->value);
                ++g_ObjectEventTablesVersion;
            }
        }
    });
}

void CObject::ExpandCollisionEvents() {
    if (flags & OBJECT_COLLISIONS_EXPANDED) return;
    // Set before the recursion, so a cycle of parents ends at the first record met again and each
    // record is expanded once however many children ask for it.
    flags |= OBJECT_COLLISIONS_EXPANDED;
    CObject* parentRecord = Object_Data(parentIndex);
    if (parentRecord == this) parentRecord = nullptr;
    // The parent goes first because its expanded entries are copied further down.
    if (parentRecord) parentRecord->ExpandCollisionEvents();

    struct Collected {
        CObject* partner;
        CEvent* event;
    };
    // Collected beforehand because ExtendToDescendants inserts into this same event table, which
    // must not change while it is being walked.
    std::vector<Collected> collected;
    int cursor = 0;
    int64_t key = 0;
    while (auto* entry = events.Next(cursor, &key)) {
        if (EventKey_Kind(key) != EVENT_COLLISION) continue;
        int32_t partner = EventKey_Subtype(key);
        if (HasChildren(partner)) collected.push_back({Object_Data(partner), entry->value});
    }
    for (const Collected& c : collected) ExtendToDescendants(this, c.partner, c.event);

    // The parent's collision entries come last and fill only the gaps, so an event the object has,
    // directly or through a partner's ancestor, takes precedence. Entries for partners that no
    // longer exist are not copied.
    if (parentRecord) {
        cursor = 0;
        while (auto* entry = parentRecord->events.Next(cursor, &key)) {
            if (EventKey_Kind(key) != EVENT_COLLISION || !Object_Exists(EventKey_Subtype(key))) continue;
            if (events.FindIndex(key) < 0) {
                events.Insert(key, entry->value);
                ++g_ObjectEventTablesVersion;
            }
        }
    }
}

// An object does not count as its own ancestor, as the walk stops before returning to it.
bool CObject::HasAncestor(int32_t ancestor) const {
    bool found = false;
    ForEachAncestor(this, [&](CObject* at) { found = found || at->index == ancestor; });
    return found;
}

// Changes this record alone. The children tables of the old and new parent are not touched;
// Object_Insert and Object_LinkParents fill those.
void CObject::SetParentIndex(int32_t newParent) {
    parentIndex = newParent;
    if (newParent >= 0 && newParent <= 999999) parent = Object_Data(newParent);
}

// Lists the instance once among the object's own instances and once in the full list of the object
// and of each ancestor. With 2 under 1 under 0, an instance of 2 gets four nodes.
void CObject::AddInstance(CInstance* instance) {
    ObjectList_Append(this, false, instance);
    ObjectList_Append(this, true, instance);
    ForEachAncestor(this, [instance](CObject* ancestor) { ObjectList_Append(ancestor, true, instance); });
}

// Goes by the nodes the instance holds, not by this object's parents, so it removes the right ones
// even if the instance's object index or the parent chain has changed since they were added.
void CObject::RemoveInstance(CInstance* instance) {
    while (InstanceNode* node = instance->objectNodes) ObjectList_Unlink(node);
}

void CObject::ClearInstanceLists() {
    while (instances) ObjectList_Unlink(instances);
    while (allInstances) ObjectList_Unlink(allInstances);
}

// Marks the object and its descendants, stopping at a record that already has either flag, without
// visiting the children below it. The flag is set before the recursion, so a cycle ends too.
void CObject::MarkQueried() {
    if (flags & (OBJECT_HAS_COLLISIONS | OBJECT_QUERIED)) return;
    flags |= OBJECT_QUERIED;
    int cursor = 0;
    while (auto* entry = children.Next(cursor, nullptr)) entry->value->MarkQueried();
}

void Object_Init() {
    Object_FreeAll();
    // Reserves room only: the table is still empty and Object_Data returns null for each index.
    Table().reserve(512);
}

// Takes ownership of the record and deletes a different one already held under that index. A
// record with a negative index is not stored and remains the caller's.
void Object_Insert(CObject* object) {
    ++g_ObjectEventTablesVersion;
    auto& table = Table();
    if (object->index < 0) return;
    if (static_cast<size_t>(object->index) >= table.size())
        table.resize(static_cast<size_t>(object->index) + 1, nullptr);
    CObject*& slot = table[static_cast<size_t>(object->index)];
    if (slot && slot != object) delete slot;
    slot = object;
    if (g_objectCount <= object->index) g_objectCount = object->index + 1;
    // The whole table is linked again, not just the new record, because a child may have been
    // inserted before its parent and can only be linked now.
    for (CObject* record : table) {
        if (!record) continue;
        CObject* parent =
            record->parentIndex >= 0 && record->parentIndex <= 99999 ? Object_Data(record->parentIndex) : nullptr;
        record->parent = parent;
        if (parent && parent != record) parent->children.Insert(record->index, record);
    }
}

// Call once the objects and their events are in the table. The passes must stay in this order:
// inheriting needs each parent present, and expanding needs complete children tables as well as
// the inherited collision events.
void Object_LinkParents() {
    int64_t start = Timing_Time();
    auto& table = Table();
    for (CObject* record : table) {
        if (!record || record->parentIndex < 0 || record->parentIndex > 99999) continue;
        CObject* parent = Object_Data(record->parentIndex);
        if (!parent || parent == record) continue;
        record->parent = parent;
        parent->children.Insert(record->index, record);
    }
    for (CObject* record : table) {
        if (record) record->InheritEvents();
    }
    for (CObject* record : table) {
        if (record) record->ExpandCollisionEvents();
    }
    DebugConsole->Output("Collision Event time(microsecs)=%ld\n", static_cast<long>(Timing_Time() - start));
}

bool Object_Prepare() {
    DebugConsole->Output("Preparing %d objects:\n", g_objectCount);
    return true;
}

// Null for a negative index, one past the table and a hole left by a deletion, so callers can pass
// indexes on unchecked.
CObject* Object_Data(int32_t index) {
    const auto& table = Table();
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : nullptr;
}

bool Object_Exists(int32_t index) { return Object_Data(index) != nullptr; }

// Compares case-sensitively and returns the lowest matching index, or -1 for a null or unknown
// name.
int32_t Object_Find(const char* name) {
    if (!name) return -1;
    for (CObject* record : Table()) {
        if (record && record->name && std::strcmp(record->name, name) == 0) return record->index;
    }
    return -1;
}

// Never null. A real name belongs to the record and becomes invalid when the object is renamed or
// deleted.
const char* Object_Name(int32_t index) {
    CObject* object = Object_Data(index);
    return object && object->name ? object->name : "<undefined>";
}

int32_t Object_Count() { return g_objectCount; }

// Leaves the table's size alone, but moves the index that Object_Add uses next and the limit of
// the loops that run to the count.
void Object_SetCount(int32_t count) { g_objectCount = count; }

// Takes the index after the highest one, so a deleted index is not reused: with 0 to 2 inserted
// and 1 deleted, the new object is 3, named "__newobject3".
int32_t Object_Add() {
    int32_t index = g_objectCount;
    auto* object = new CObject(index);
    char name[32];
    std::snprintf(name, sizeof name, "__newobject%d", index);
    object->SetName(name);
    Object_Insert(object);
    return index;
}

void Object_Delete(int32_t index) {
    CObject* object = Object_Data(index);
    if (!object) return;
    ++g_ObjectEventTablesVersion;
    // Nothing may keep a link to the record: instances of the object become objectless (their
    // index stays), children lose their parent link, and the collision pairs naming it go. The
    // ancestors' lists lose the instances listed under it too: with the parent chain cut here, a
    // later removal of those instances would no longer reach them.
    std::vector<CInstance*> listed;
    // Copied first, because the unlinking that follows changes the lists and frees their nodes.
    for (InstanceNode* node = object->allInstances; node; node = node->next) listed.push_back(node->instance);
    ForEachAncestor(object, [&listed](CObject* ancestor) {
        // Removes the ancestor's node alone, so an instance of a descendant keeps its place in
        // that descendant's own lists.
        for (CInstance* instance : listed) ObjectList_Remove(ancestor, true, instance);
    });
    Instance_ForgetObject(object);
    for (CObject* record : Table()) {
        if (!record || record == object) continue;
        if (record->parent == object) record->parent = nullptr;
        int at = record->children.FindIndex(index);
        if (at >= 0) record->children.RemoveAt(at);
    }
    // Pairs hold raw pointers to both records, so they must go before the record is deleted.
    std::erase_if(g_collisionPairs, [object](const CollisionPair& pair) {
        return pair.firstObject == object || pair.secondObject == object;
    });
    Table()[static_cast<size_t>(index)] = nullptr;
    delete object;
}

void Object_ClearInstanceLists() {
    for (CObject* record : Table()) {
        if (record) record->ClearInstanceLists();
    }
}

void Object_FreeAll() {
    ++g_ObjectEventTablesVersion;
    for (CObject* record : Table()) {
        // Instances must let go of the record while it still exists, hence before the delete.
        if (record) Instance_ForgetObject(record);
        delete record;
    }
    Table().clear();
    g_objectCount = 0;
    g_collisionPairs.clear();
    // Freed after the records, whose event tables point into this store.
    Events().clear();
}

// Derives the event lists and collision pairs afresh from the current event tables. Run it after
// Object_LinkParents, as only events already in an object's table are seen.
void Object_RebuildEventLists() {
    struct Range {
        int32_t kind, last;
    };
    // The last subtype is inclusive: alarm 12 is listed and alarm 13 is not.
    static const Range kRanges[] = {
        {EVENT_CREATE, 0},     {EVENT_DESTROY, 0},      {EVENT_ALARM, 12},    {EVENT_STEP, 16},
        {EVENT_KEYBOARD, 128}, {EVENT_MOUSE, 128},      {EVENT_OTHER, 128},   {EVENT_DRAW, 77},
        {EVENT_KEYPRESS, 128}, {EVENT_KEYRELEASE, 128}, {EVENT_GESTURE, 128}, {EVENT_PRECREATE, 0},
    };
    // The last listed subtype of each kind, -1 for a kind not listed.
    static const auto kLast = [] {
        std::array<int32_t, EVENT_KIND_COUNT> last;
        last.fill(-1);
        for (const Range& range : kRanges) last[range.kind] = range.last;
        return last;
    }();
    for (auto& lists : g_eventLists) {
        for (auto& list : lists) list.clear();
    }
    // Each object's own table is walked once (its declared and inherited events), the objects in
    // index order so that every list stays in that order; collision partners are taken in index order.
    std::vector<int32_t> partners;
    auto eachEvent = [](CObject* object, auto&& visit) {
        int cursor = 0;
        int64_t key = 0;
        while (auto* entry = object->events.Next(cursor, &key)) {
            if (entry->value) visit(EventKey_Kind(key), EventKey_Subtype(key));
        }
    };
    for (int32_t i = 0; i < g_objectCount; ++i) {
        CObject* object = Object_Data(i);
        if (!object) continue;
        eachEvent(object, [&](int32_t kind, int32_t sub) {
            // Collision events have no range, so their limit is -1 and they never pass; they are
            // handled by the pair loop below.
            if (kind >= 0 && kind < EVENT_KIND_COUNT && sub >= 0 && sub <= kLast[kind]) {
                g_eventLists[kind][sub].push_back(i);
            }
        });
    }

    g_collisionPairs.clear();
    bool anyPhysics = false;
    for (CObject* record : Table()) anyPhysics = anyPhysics || (record && record->usesPhysics);
    // The pairs are stored only when something calls for them, but the collision flags below are
    // set either way.
    bool buildPairs = g_ObjectListSettings.forcePairs || anyPhysics || !g_CollisionTreeEnabled;
    for (int32_t i = 0; i < g_objectCount; ++i) {
        CObject* first = Object_Data(i);
        if (!first) continue;
        partners.clear();
        eachEvent(first, [&](int32_t kind, int32_t sub) {
            if (kind == EVENT_COLLISION && sub >= 0 && sub < g_objectCount) partners.push_back(sub);
        });
        // The walk over the event table follows its storage order, so sorting is what makes the
        // order of pairs predictable.
        std::sort(partners.begin(), partners.end());
        for (int32_t j : partners) {
            CObject* second = Object_Data(j);
            if (!second) continue;
            bool listed = false;
            for (const CollisionPair& pair : g_collisionPairs) {
                // A pair counts as the same in both directions. If 2 and 5 each have an event for
                // the other, {2, 5} is added at i = 2 and skipped at i = 5.
                listed = listed || (pair.first == i && pair.second == j) || (pair.first == j && pair.second == i);
            }
            if (listed) continue;
            first->flags |= OBJECT_HAS_COLLISIONS;
            second->flags |= OBJECT_HAS_COLLISIONS;
            if (buildPairs) g_collisionPairs.push_back({i, j, first, second, true});
        }
    }
}

void Object_FreeEventLists() {
    for (auto& lists : g_eventLists) {
        // Swapping with an empty vector releases the memory, which clear() would keep.
        for (auto& list : lists) std::vector<int32_t>().swap(list);
    }
    std::vector<CollisionPair>().swap(g_collisionPairs);
}

// The reference stays usable, but its contents change with the next rebuild or free, so don't hold
// an iterator across either.
const std::vector<int32_t>& Object_EventList(int32_t kind, int32_t subtype) {
    if (kind < 0 || kind >= EVENT_KIND_COUNT || subtype < 0 || subtype >= EVENT_LIST_SUBTYPES) return kNoObjects;
    return g_eventLists[kind][subtype];
}

const std::vector<CollisionPair>& Object_CollisionPairs() { return g_collisionPairs; }
