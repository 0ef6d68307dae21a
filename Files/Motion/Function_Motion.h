#pragma once
// The script-visible motion, motion-planning and geometry built-ins, each stretch of the "Game.."
// group registered in the group's order.

#include "Files/Code/Code_Function.h"

// move_random; move_snap ... motion_add; path_start, path_end. The placement and distance
// built-ins stand between them (Files/Collision/Function_Collision.h).
extern const BuiltinTable Motion_Builtins;
extern const BuiltinTable Motion_MoveBuiltins;
extern const BuiltinTable Motion_PathBuiltins;
// mp_linear_step ... mp_grid_to_ds_grid.
extern const BuiltinTable MotionPlanning_Builtins;
// point_in_rectangle ... rectangle_in_circle.
extern const BuiltinTable Geometry_Builtins;
