#pragma once
// The instance built-ins' tables; the workers they share with the action library, the
// instance-layer built-ins and compiled code stand in Files/Room/RoomInstances.h.

#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Room/RoomInstances.h"

// The group's instance runs, in its order: instance_find … instance_number; instance_nearest,
// instance_furthest; instance_create (legacy model only); instance_create_depth … instance_destroy;
// position_destroy, position_change, instance_id_get. The position and place queries stand between
// them (Files/Collision/Function_Collision.h).
extern const BuiltinTable Instance_Builtins;
extern const BuiltinTable Instance_NearestBuiltins;
extern const BuiltinTable Instance_LegacyCreateBuiltins;
extern const BuiltinTable Instance_LifecycleBuiltins;
extern const BuiltinTable Instance_PositionChangeBuiltins;
