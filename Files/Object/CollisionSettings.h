#pragma once
// The runner-wide collision settings, from the game's options: whether the collision tree is in
// use, and whether it rounds positions. Bounding boxes truncate positions only when the tree is in
// use and rounding is off; the per-event object lists keep the pair list only without the tree.

extern bool g_CollisionTreeEnabled;
extern bool g_CollisionRoundPositions;

// Takes both settings from the game's options; game start calls it before the per-event object
// lists are built.
void Collision_ApplyOptions();
