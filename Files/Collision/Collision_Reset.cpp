// The collision tree and pass of a fresh program. The instances in the tree belong to the rooms
// and are freed by their owners.
#include "Files/Base/AreaModule.h"
#include "Files/Collision/CollisionPass.h"
#include "Files/Collision/CollisionTree.h"
#include "Files/Collision/Instance_BBox.h"
#include "Platform/StartUpValue.h"
#include "Files/Collision/Collision_Module.h"

void Collision_Reset() {
    CollisionTree_Reset();
    RESTORE_START_UP(g_CollisionAllObjectsInserted);
    RESTORE_START_UP(g_CollisionPassStamp);
    RESTORE_START_UP(g_CollisionPassStats);
}
