/*
 * Fills three g_InstanceHooks slots with collision functions, so instance code can reach them
 * through pointers.
 */
#include "Files/Collision/CollisionTreeServices.h"

#include "Files/Collision/CollisionTree.h"
#include "Files/Collision/Instance_BBox.h"

void Collision_InstallServices() {
    g_InstanceHooks.collisionTreeRemove = CollisionTree_RemoveInstance;
    g_InstanceHooks.collisionTreeMarkMoved = CollisionTree_MarkMoved;
    g_InstanceHooks.computeBoundingBox = Instance_ComputeBoundingBox;
}
