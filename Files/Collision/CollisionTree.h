#pragma once
// The collision tree: which instances are kept in the spatial index, and the two lists that keep
// it current without touching instances that stand still. The moved list holds instances whose box
// must be entered again; the update list holds instances that must query the tree in the next
// collision pass. Queries and the collision pass bring the index up to date first
// (CollisionTree_ProcessMoved).
//
// An instance is entered when its object has collisions enabled and (every object has been
// queried, or its object has collision events or was queried, or the instance is solid).

#include <cstdint>

#include "Files/Object/CollisionTreeIndex.h"
#include "Files/Object/Instance.h"

// Set when a query asked for all instances: every object has been marked queried. The room set-up
// clears it.
extern bool g_CollisionAllObjectsInserted;

// Destroys the index and empties both lists (room end, game end).
void CollisionTree_Reset();
// Builds the index again from the current room; with clearMarks the queried marks of every object
// go first (room start, room set-up, after a saved game was loaded).
void CollisionTree_Rebuild(bool clearMarks);
// A new instance: enter it and let it query in the next pass.
void CollisionTree_AddInstance(CInstance* instance);
void CollisionTree_MarkMoved(CInstance* instance);
void CollisionTree_QueueUpdate(CInstance* instance);
// Takes the instance out of the index and both lists (the instance is leaving).
void CollisionTree_RemoveInstance(CInstance* instance);
// Moves the instance's entry from its old box to its current one when the membership rule holds.
void CollisionTree_UpdateInstance(CInstance* instance, const IntRect& oldBox);
// Enters the boxes of every instance on the moved list again and empties the list.
void CollisionTree_ProcessMoved();

// True when the tree is in use (the game asked for it).
bool CollisionTree_InUse();
// The index, or null before it is first needed.
CollisionIndex* CollisionTree_Index();
// Whether the instance's object keeps it in the tree.
bool CollisionTree_Qualifies(const CInstance* instance);

// How a query looks for candidates: -1 nothing can match, 1 search the tree, 2 scan the lists.
// For an object target, *object is set to its record.
int32_t CollisionTree_PrepareTarget(int32_t target, CObject** object);

// Asks for what the collision pass reads of an instance's record (its object, mask, position and
// image, box and flags, skeleton, tree links), ahead of its turn: the pass meets records in an
// order unrelated to where they lie.
inline void CollisionTree_PrefetchRecord(const CInstance* instance) {
    __builtin_prefetch(&instance->object);
    __builtin_prefetch(&instance->x);
    __builtin_prefetch(&instance->imageXScale);
    __builtin_prefetch(&instance->instanceFlags);
    __builtin_prefetch(&instance->bboxLeft);
    __builtin_prefetch(&instance->skeleton);
    __builtin_prefetch(&instance->treeLinks);
    __builtin_prefetch(&instance->treeLinks.entry);
}

// The instance's box with min and max ordered.
TreeBox CollisionTree_BoxOf(const CInstance* instance);

// The update list, head first; the collision pass walks it.
CInstance* CollisionTree_UpdateListHead();
CInstance* CollisionTree_UpdateListNext(CInstance* instance);
void CollisionTree_UnlinkUpdate(CInstance* instance);
// Empties the update list, then queues the given instances (in order) for the next pass.
void CollisionTree_ReplaceUpdateList(CInstance* const* instances, int32_t count);
bool CollisionTree_OnMovedList(const CInstance* instance);
bool CollisionTree_OnUpdateList(const CInstance* instance);
