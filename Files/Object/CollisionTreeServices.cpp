/*
 * Points hooks at the collision tree's functions, so that whatever calls the hooks reaches the
 * tree, and copies two options into globals, which follow a later option change only once
 * Collision_ApplyOptions runs again.
 */
#include "Files/Object/CollisionTreeServices.h"

#include "Files/Object/CollisionTree.h"
#include "Files/Object/Instance_BBox.h"
#include "Files/Option/Options.h"

namespace {

void OnBoxUpdated(CInstance* instance, const IntRect& oldBox) { CollisionTree_UpdateInstance(instance, oldBox); }

}  // namespace

void Collision_InstallServices() {
    g_InstanceHooks.collisionTreeRemove = CollisionTree_RemoveInstance;
    g_InstanceHooks.collisionTreeMarkMoved = CollisionTree_MarkMoved;
    g_CollisionTreeUpdate = OnBoxUpdated;
}

void Collision_ApplyOptions() {
    g_CollisionTreeEnabled = g_Options.useCollisionTree;
    g_CollisionRoundPositions = g_Options.collisionTreeCompat;
}
