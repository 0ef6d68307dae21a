#pragma once
// The script-visible motion, motion-planning and geometry built-ins, each stretch of the "Game.."
// group registered in the group's order.

// move_random ... path_end, with the placement and distance built-ins between them.
void Function_Motion_Register();
// mp_linear_step ... mp_grid_to_ds_grid.
void Function_MotionPlanning_Register();
// point_in_rectangle ... rectangle_in_circle.
void Function_Geometry_Register();
