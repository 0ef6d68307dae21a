// The instance, event and collision state of a fresh program. The instances and objects themselves
// belong to the room and object tables and are freed by their owners.
#include "Files/Object/CollisionPass.h"
#include "Files/Object/CollisionTree.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"

void Object_Reset() {
    InstanceHooks_Reset();
    EventDispatch_Reset();
    CollisionTree_Reset();
    Instance_PendingActivation.Clear();
    Instance_PendingObjectChange.Clear();
    Instance_PendingDepthChange.Clear();
    RESTORE_START_UP(g_CurrentRoomInstances);
    RESTORE_START_UP(g_ArgumentRelative);
    RESTORE_START_UP(g_EventDataMap);
    RESTORE_START_UP(g_CurrentEvent);
    RESTORE_START_UP(g_CurrentRoomPersistent);
    RESTORE_START_UP(g_ActiveListChanged);
    RESTORE_START_UP(g_DeactivatedListChanged);
    RESTORE_START_UP(g_EventStamp);
    RESTORE_START_UP(g_InstanceNewerModel);
    RESTORE_START_UP(g_CollisionRoundPositions);
    RESTORE_START_UP(g_CollisionTreeEnabled);
    RESTORE_START_UP(g_CollisionTreeUpdate);
    RESTORE_START_UP(g_CollisionAllObjectsInserted);
    RESTORE_START_UP(g_CollisionPassStamp);
    RESTORE_START_UP(g_CollisionPassStats);
    RESTORE_START_UP(Object_MarkerFlag);
    RESTORE_START_UP(g_ObjectListSettings);
}
