// The room services, draw state, views and id counters of a fresh program. Rooms and layers belong
// to the room table and are freed by its owner.
#include "Files/Room/LayerDraw.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomInstances.h"
#include "Files/Room/RoomTable.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Room/Room_Module.h"

void Room_Reset() {
    RoomServices_Reset();
    RoomDraw_Reset();
    RESTORE_START_UP(g_RoomDrawServices);
    RESTORE_START_UP(g_ParticleDraw);
    RESTORE_START_UP(g_RoomAfterCreationCode);
    RESTORE_START_UP(g_RoomParticleHooks);
    RESTORE_START_UP(g_RoomHeaderVersion);
    RESTORE_START_UP(g_InstanceIdCounter);
    RESTORE_START_UP(g_InstancesAsReferences);
    RESTORE_START_UP(g_InstancesMarkedDestroyed);
    RESTORE_START_UP(g_TileIdCounter);
    RESTORE_START_UP(g_DebuggerRestarting);
    RESTORE_START_UP(g_GameRestartSettings);
    RESTORE_START_UP(g_TransitionKind);
}
