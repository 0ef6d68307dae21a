/*
 * Gathers what the program needs to run the physics area into one record: a start-up function that
 * installs the services whatever the start options, the reset, the hook slots the area deals with,
 * and its constants.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Object/Instance.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Room/Room.h"
#include "Files/Variable/Variable_PhysicsGroup.h"
#include "Files/Physics/Physics_Module.h"

namespace {

void Install(const StartOptions&) { Physics_InstallServices(); }

// Covers the instance, room and physics-variable hooks alike.
const HookSlot kHooks[] = {
    AREA_HOOK(g_InstanceHooks.destroyPhysics),     AREA_HOOK(g_InstanceHooks.createPhysicsBody),
    AREA_HOOK(g_InstanceHooks.currentPhysicsRoom), AREA_HOOK(g_RoomServices.createPhysicsWorld),
    AREA_HOOK(g_RoomServices.copyPhysicsWorld),    AREA_HOOK(g_RoomServices.destroyPhysicsWorld),
    AREA_HOOK(g_PhysicsVariableHost.get),          AREA_HOOK(g_PhysicsVariableHost.set),
};

}  // namespace

const AreaModule Physics_Module = {"Physics", {}, Install, Physics_Reset, kHooks, &Physics_Constants};
