#pragma once
// The script-visible collision, placement, position and distance built-ins. They belong to the
// "Game.." group, whose order interleaves them with the motion and instance built-ins, so each run
// of them has its own table, registered at its place in the group.

#include "Files/Code/Code_Function.h"

// place_free, place_empty, place_meeting, place_snapped (after move_random).
extern const BuiltinTable Collision_PlaceBuiltins;
// distance_to_point, distance_to_object (after motion_add).
extern const BuiltinTable Collision_DistanceBuiltins;
// collision_point ... collision_line_list (after the motion planning built-ins).
extern const BuiltinTable Collision_Builtins;
// instance_position, instance_position_list (after instance_number).
extern const BuiltinTable Collision_InstancePositionBuiltins;
// instance_place, instance_place_list (after instance_furthest).
extern const BuiltinTable Collision_InstancePlaceBuiltins;
// position_empty, position_meeting (after instance_destroy).
extern const BuiltinTable Collision_PositionBuiltins;
