#pragma once
// The instance built-ins' tables; the workers they share with the action library, the
// instance-layer built-ins and compiled code stand in Files/Room/RoomInstances.h.

#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Room/RoomInstances.h"

// instance_find … instance_place_list; instance_create (legacy model only); instance_create_depth …
// instance_id_get; the position and place queries in their places.
extern const BuiltinTable Instance_Builtins;
extern const BuiltinTable Instance_LegacyCreateBuiltins;
extern const BuiltinTable Instance_LifecycleBuiltins;
