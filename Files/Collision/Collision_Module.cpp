/*
 * Defines the collision area's constant module record, which ties together its install step, its
 * reset and the list of the three hook slots that the install step fills.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Collision/CollisionTreeServices.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Instance.h"
#include "Files/Collision/Collision_Module.h"

namespace {

void Install(const StartOptions&) { Collision_InstallServices(); }

const HookSlot kHooks[] = {
    AREA_HOOK(g_InstanceHooks.collisionTreeRemove),
    AREA_HOOK(g_InstanceHooks.collisionTreeMarkMoved),
    AREA_HOOK(g_InstanceHooks.computeBoundingBox),
};

}  // namespace

const AreaModule Collision_Module = {"Collision", {}, Install, Collision_Reset, kHooks};
