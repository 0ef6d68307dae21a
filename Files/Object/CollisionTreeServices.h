#pragma once
// Joins the collision tree and the motion grids to the rest of the runner.

// Points the instance hooks (an instance leaving, an instance moved) and the bounding-box update
// hook at the collision tree, and shutdown's grid release at the grid table. Start-up calls it once
// (with the other object services), before any instance exists.
void Collision_InstallServices();
// Takes the tree and rounding settings from the game's options; game start calls it before the
// per-event object lists are built, since whether the pair list is kept depends on it.
void Collision_ApplyOptions();
