// The instance, event and collision-setting state of a fresh program. The instances and objects themselves
// belong to the room and object tables and are freed by their owners.
#include "Files/Object/CollisionSettings.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Object/Object_Module.h"

void Object_Reset() {
    InstanceHooks_Reset();
    EventDispatch_Reset();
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
    RESTORE_START_UP(Object_MarkerFlag);
    RESTORE_START_UP(g_ObjectListSettings);
    RESTORE_START_UP(g_InstanceSlotCount);
}
