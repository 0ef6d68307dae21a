#pragma once
// The script-visible motion, motion-planning and geometry built-ins, each stretch of the "Game.."
// group registered in the group's order.

#include "Files/Code/Code_Function.h"

// move_random ... path_end, with the placement and distance built-ins between them.
extern const BuiltinTable Motion_Builtins;
// mp_linear_step ... mp_grid_to_ds_grid.
extern const BuiltinTable MotionPlanning_Builtins;
// point_in_rectangle ... rectangle_in_circle.
extern const BuiltinTable Geometry_Builtins;
