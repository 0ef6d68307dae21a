/*
 * Keeps a spatial index of instance boxes current without visiting instances that stand still. A
 * move threads the instance onto a moved list through its own treeLinks and, when its object has
 * collision events, onto an update list as well. CollisionTree_ProcessMoved drains the moved list
 * and recomputes boxes, and CollisionTree_UpdateInstance swaps an entry from its old box to its
 * new one. INSTANCE_IN_COLLISION_TREE records that an instance has an entry, so each insert or
 * removal has to change flag and index together. Objects without collision events are entered
 * lazily, when CollisionTree_PrepareTarget first meets a query for them.
 */
#include "Files/Collision/CollisionTree.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Sprite/Sprite_Main.h"

bool g_CollisionAllObjectsInserted = false;

namespace {

// Owns the index but not the instances: both heads point into records that belong to the rooms, so
// an instance has to be unlinked before it is freed.
struct TreeState {
    std::unique_ptr<CollisionIndex> index;
    CInstance* movedHead = nullptr;
    CInstance* updateHead = nullptr;
};

TreeState& State() {
    static TreeState state;
    return state;
}

// The onMoved flag decides membership, because the only instance on a list has two null links,
// just like one that is on no list.
void UnlinkMoved(CInstance* instance) {
    CollisionTreeLinks& links = instance->treeLinks;
    if (!links.onMoved) return;
    if (links.movedPrevious)
        links.movedPrevious->treeLinks.movedNext = links.movedNext;
    else
        State().movedHead = links.movedNext;
    if (links.movedNext) links.movedNext->treeLinks.movedPrevious = links.movedPrevious;
    links.movedPrevious = links.movedNext = nullptr;
    links.onMoved = false;
}

void UnlinkUpdateLinks(CInstance* instance) {
    CollisionTreeLinks& links = instance->treeLinks;
    if (!links.onUpdate) return;
    if (links.updatePrevious)
        links.updatePrevious->treeLinks.updateNext = links.updateNext;
    else
        State().updateHead = links.updateNext;
    if (links.updateNext) links.updateNext->treeLinks.updatePrevious = links.updatePrevious;
    links.updatePrevious = links.updateNext = nullptr;
    links.onUpdate = false;
}

// Unlinking first keeps an instance on the list once however often it moves; a repeated move only
// brings it back to the front.
void PushMoved(CInstance* instance) {
    UnlinkMoved(instance);
    CollisionTreeLinks& links = instance->treeLinks;
    links.movedNext = State().movedHead;
    if (links.movedNext) links.movedNext->treeLinks.movedPrevious = instance;
    State().movedHead = instance;
    links.onMoved = true;
}

void PushUpdate(CInstance* instance) {
    UnlinkUpdateLinks(instance);
    CollisionTreeLinks& links = instance->treeLinks;
    links.updateNext = State().updateHead;
    if (links.updateNext) links.updateNext->treeLinks.updatePrevious = instance;
    State().updateHead = instance;
    links.onUpdate = true;
}

// Each unlink advances the head, which ends the loops. Going one by one also clears the links and
// flags inside the instances, which dropping the two heads would leave set.
void ClearLists() {
    while (CInstance* head = State().movedHead) UnlinkMoved(head);
    while (CInstance* head = State().updateHead) UnlinkUpdateLinks(head);
}

CObject* ObjectOf(const CInstance* instance) { return instance->object; }

bool Solid(const CInstance* instance) { return (instance->instanceFlags & INSTANCE_SOLID) != 0; }
bool InTree(const CInstance* instance) { return (instance->instanceFlags & INSTANCE_IN_COLLISION_TREE) != 0; }

// Instances whose moves the tree follows.
bool Followed(const CInstance* instance) {
    const CObject* object = ObjectOf(instance);
    // An instance without an object is not followed, even when it is solid.
    if (!object) return false;
    return (object->flags & (OBJECT_HAS_COLLISIONS | OBJECT_QUERIED)) || Solid(instance);
}

CollisionIndex& Index() {
    if (!State().index) State().index = std::make_unique<CollisionIndex>();
    return *State().index;
}

// Sorts each axis on its own: left 30 and right 10 come out as 10 and 30, while top and bottom
// stay as they are if already in order.
TreeBox Ordered(const IntRect& box) {
    return {std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
            std::max(box.top, box.bottom)};
}

// Removes the entry under the box, or, when it is not there, wherever it is.
void RemoveEntry(CInstance* instance, const TreeBox& box) {
    CollisionIndex& index = Index();
    if (!index.Remove(box, instance, &instance->treeLinks.entry)) index.Remove(index.Cover(), instance);
}

// The caller checks InTree first, since a second insert would leave two entries for one instance.
// A dirty box is computed before the insert so that the entry is not filed under outdated bounds.
void InsertCurrentBox(CInstance* instance) {
    if (instance->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(instance, false);
    Index().Insert(CollisionTree_BoxOf(instance), instance, &instance->treeLinks.entry);
    instance->instanceFlags |= INSTANCE_IN_COLLISION_TREE;
}

void ClearQueriedMarks() {
    for (int32_t i = 0; i < Object_Count(); ++i) {
        if (CObject* object = Object_Data(i)) object->flags &= ~OBJECT_QUERIED;
    }
}

// A mask index of zero or more replaces the sprite: mask -1 with sprite 5 tests sprite 5, mask 0
// with sprite 5 tests sprite 0.
bool MaskExists(const CInstance* instance) {
    return Sprite_Exists(instance->maskIndex >= 0 ? instance->maskIndex : instance->spriteIndex);
}

}  // namespace

bool CollisionTree_InUse() { return g_CollisionTreeEnabled; }

CollisionIndex* CollisionTree_Index() { return State().index.get(); }

TreeBox CollisionTree_BoxOf(const CInstance* instance) {
    return Ordered({instance->bboxLeft, instance->bboxTop, instance->bboxRight, instance->bboxBottom});
}

// Narrower than Followed: a solid instance is followed when it moves, yet gets no entry through
// this rule while its object has collisions disabled.
bool CollisionTree_Qualifies(const CInstance* instance) {
    const CObject* object = ObjectOf(instance);
    return object && (object->flags & OBJECT_COLLISIONS_ENABLED) && Followed(instance);
}

// Emptying the lists writes to the instances still on them, so those must still exist at this
// point. The in-tree flags of instances are left alone; CollisionTree_Rebuild is what clears them.
void CollisionTree_Reset() {
    State().index = std::make_unique<CollisionIndex>();
    ClearLists();
}

void CollisionTree_Rebuild(bool clearMarks) {
    State().index = std::make_unique<CollisionIndex>();
    if (!g_CurrentRoomInstances) return;
    // The marks go before the walk because Followed reads them when it decides which instances
    // join the moved list.
    if (clearMarks) ClearQueriedMarks();
    for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
        // The new index is empty, so the old flag no longer holds. It is cleared before the box is
        // computed, or the instance would count as already entered.
        at->instanceFlags &= ~INSTANCE_IN_COLLISION_TREE;
        at->instanceFlags |= INSTANCE_BBOX_DIRTY;
        CollisionTree_MarkMoved(at);
        const CObject* object = ObjectOf(at);
        // Only live instances of objects with collisions enabled get their box now; the others
        // stay marked dirty.
        if (at->IsLive() && object && (object->flags & OBJECT_COLLISIONS_ENABLED)) {
            Instance_ComputeBoundingBox(at, true);
        }
    }
    // Inactive instances only lose the flag; they are neither queued nor given a box here.
    for (CInstance* at = g_CurrentRoomInstances->inactive.first; at; at = at->nextInRoom) {
        at->instanceFlags &= ~INSTANCE_IN_COLLISION_TREE;
    }
}

void CollisionTree_AddInstance(CInstance* instance) {
    if (!CollisionTree_InUse()) return;
    // Called for its side effect: the index exists before the box is computed.
    Index();
    Instance_ComputeBoundingBox(instance, true);
    CollisionTree_QueueUpdate(instance);
}

// The two lists have different conditions. A solid instance whose object has no collision events
// joins the moved list, but QueueUpdate turns it away, so others can find it while it makes no
// queries itself.
void CollisionTree_MarkMoved(CInstance* instance) {
    if (!CollisionTree_InUse() || !Followed(instance)) return;
    PushMoved(instance);
    CollisionTree_QueueUpdate(instance);
}

void CollisionTree_QueueUpdate(CInstance* instance) {
    if (!CollisionTree_InUse()) return;
    const CObject* object = ObjectOf(instance);
    if (!object || !(object->flags & OBJECT_HAS_COLLISIONS)) return;
    PushUpdate(instance);
}

// Does not ask whether the tree is in use, so an instance can still leave the index and lists
// after the tree was switched off. If its box changed since it was entered, RemoveEntry falls back
// to searching the whole index.
void CollisionTree_RemoveInstance(CInstance* instance) {
    if (InTree(instance)) {
        if (State().index) RemoveEntry(instance, CollisionTree_BoxOf(instance));
        instance->instanceFlags &= ~INSTANCE_IN_COLLISION_TREE;
    }
    UnlinkMoved(instance);
    UnlinkUpdateLinks(instance);
}

// oldBox should be the box the entry was filed under, since the removal looks there first.
void CollisionTree_UpdateInstance(CInstance* instance, const IntRect& oldBox) {
    if (!CollisionTree_InUse()) return;
    const bool inTree = InTree(instance);
    // An instance that is not live gets no new entry, but one that already has an entry goes on to
    // the checks below.
    if (!inTree && !instance->IsLive()) return;
    if (!CollisionTree_Qualifies(instance)) {
        // An entry the rule no longer keeps would go stale where it stands: take it out.
        if (inTree && State().index) {
            RemoveEntry(instance, Ordered(oldBox));
            instance->instanceFlags &= ~INSTANCE_IN_COLLISION_TREE;
        }
        return;
    }
    CollisionIndex& index = Index();
    const TreeBox before = Ordered(oldBox);
    const TreeBox now = CollisionTree_BoxOf(instance);
    // An unchanged box saves the removal and insert. The inTree test matters: a first entry must
    // go in even when the old and new boxes are equal.
    if (inTree && before == now) return;
    // The old entry comes out first because Insert is handed the same treeLinks.entry that the
    // removal uses to find it.
    if (inTree) RemoveEntry(instance, before);
    index.Insert(now, instance, &instance->treeLinks.entry);
    instance->instanceFlags |= INSTANCE_IN_COLLISION_TREE;
}

namespace {

// Asks for every line of an index node: a removal reads its boxes, entries, parent link and places.
void PrefetchNode(const CollisionIndexNode* node) {
    const char* at = reinterpret_cast<const char*>(node);
    // Steps by 64 bytes: a node of 200 bytes would be asked for at offsets 0, 64, 128 and 192.
    for (size_t line = 0; line < sizeof(CollisionIndexNode); line += 64) __builtin_prefetch(at + line);
}

}  // namespace

void CollisionTree_ProcessMoved() {
    // The moved instances, their leaves and the leaves' parents lie far apart: each record is asked
    // for a few instances before its turn, its leaf once the record has had time to arrive, and the
    // leaf's parent once the leaf has.
    constexpr int kRecordsAhead = 8, kLeavesAhead = 4, kParentsAhead = 2;
    const CollisionIndex* index = State().index.get();
    CInstance* recordAhead = State().movedHead;
    CInstance* leafAhead = State().movedHead;
    CInstance* parentAhead = State().movedHead;
    // Gives the three cursors their lead. With a long list, the loop below starts with the first
    // instance at the head, recordAhead on the ninth, leafAhead on the fifth and parentAhead on
    // the third. Each then advances once per turn and keeps its distance until it runs off the
    // end.
    for (int i = 0; i < kRecordsAhead && recordAhead; ++i) {
        __builtin_prefetch(&recordAhead->treeLinks);
        recordAhead = recordAhead->treeLinks.movedNext;
    }
    for (int i = 0; i < kLeavesAhead && leafAhead; ++i) {
        if (const CollisionIndexNode* leaf = leafAhead->treeLinks.entry.leaf) PrefetchNode(leaf);
        leafAhead = leafAhead->treeLinks.movedNext;
    }
    for (int i = 0; i < kParentsAhead && parentAhead; ++i) parentAhead = parentAhead->treeLinks.movedNext;
    while (CInstance* instance = State().movedHead) {
        if (recordAhead) {
            CollisionTree_PrefetchRecord(recordAhead);
            recordAhead = recordAhead->treeLinks.movedNext;
        }
        if (leafAhead) {
            // An instance not in the tree yet has no leaf.
            if (const CollisionIndexNode* leaf = leafAhead->treeLinks.entry.leaf) PrefetchNode(leaf);
            leafAhead = leafAhead->treeLinks.movedNext;
        }
        if (parentAhead) {
            // A place left from an earlier index names a node that is gone: only this index's are read.
            const CollisionIndexNode* leaf = index ? index->LeafOf(parentAhead->treeLinks.entry) : nullptr;
            if (leaf && leaf->parent) PrefetchNode(leaf->parent);
            parentAhead = parentAhead->treeLinks.movedNext;
        }
        // Unlinking clears movedNext, which does no harm to the cursors because they have already
        // passed this instance. It happens for instances that are not live too, otherwise the head
        // would never advance and the loop would not end.
        UnlinkMoved(instance);
        if (instance->IsLive()) Instance_ComputeBoundingBox(instance, true);
    }
    if (State().index) State().index->CompactWhenScattered();
}

int32_t CollisionTree_PrepareTarget(int32_t target, CObject** objectOut) {
    if (objectOut) *objectOut = nullptr;
    // An instance id needs no tree search, so it is answered with 2, as is any target while the
    // tree is off; objectOut then stays null.
    if (target >= INSTANCE_ID_BASE || !CollisionTree_InUse()) return 2;
    if (target != -3) {
        CObject* object = Object_Data(target);
        if (objectOut) *objectOut = object;
        if (!object || !object->allInstances) return -1;
        // Scans the lists when the object has fewer instances than the root's level. The count
        // stops at that level, so a long list is not walked to its end: level 3 with two instances
        // answers 2, with three or more it goes on. Without an index the level is 0 and the scan
        // is not chosen here.
        const int32_t level = State().index ? State().index->RootLevel() : 0;
        int32_t count = 0;
        for (InstanceNode* node = object->allInstances; node && count < level; node = node->next) ++count;
        if (count < level) return 2;
        if ((object->flags & (OBJECT_QUERIED | OBJECT_HAS_COLLISIONS)) || g_CollisionAllObjectsInserted) return 1;
        // First query for this object: its moves were followed only for solid instances, so the
        // others have to be entered now. The mark makes Followed accept all of them from here on.
        object->MarkQueried();
        for (InstanceNode* node = object->allInstances; node; node = node->next) {
            CInstance* instance = node->instance;
            if (instance->IsLive() && !InTree(instance)) InsertCurrentBox(instance);
        }
        return 1;
    }
    if (!g_CollisionAllObjectsInserted) {
        // Set once, so later queries for all instances skip the walk. Objects already marked are
        // passed over because their own first query entered their instances.
        g_CollisionAllObjectsInserted = true;
        for (int32_t i = 0; i < Object_Count(); ++i) {
            CObject* object = Object_Data(i);
            if (!object || (object->flags & OBJECT_QUERIED)) continue;
            object->flags |= OBJECT_QUERIED;
            for (InstanceNode* node = object->instances; node; node = node->next) {
                CInstance* instance = node->instance;
                if (instance->IsLive() && !InTree(instance) && MaskExists(instance)) InsertCurrentBox(instance);
            }
        }
    }
    return 1;
}

CInstance* CollisionTree_UpdateListHead() { return State().updateHead; }

// Read the next instance before unlinking the current one, since unlinking sets updateNext to
// null.
CInstance* CollisionTree_UpdateListNext(CInstance* instance) { return instance->treeLinks.updateNext; }

void CollisionTree_UnlinkUpdate(CInstance* instance) { UnlinkUpdateLinks(instance); }

// Skips the tests of CollisionTree_QueueUpdate, so the caller chooses who belongs. A repeated
// instance keeps its first place: A, B, A becomes A, B.
void CollisionTree_ReplaceUpdateList(CInstance* const* instances, int32_t count) {
    while (CInstance* head = State().updateHead) UnlinkUpdateLinks(head);
    // Pushing at the head reverses, so push from the last.
    for (int32_t i = count - 1; i >= 0; --i) PushUpdate(instances[i]);
}

bool CollisionTree_OnMovedList(const CInstance* instance) { return instance->treeLinks.onMoved; }

bool CollisionTree_OnUpdateList(const CInstance* instance) { return instance->treeLinks.onUpdate; }
