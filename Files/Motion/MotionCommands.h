#pragma once
// The motion workers behind the move_* and motion_* built-ins, shared with the action library and
// motion planning. Directions are degrees counter-clockwise with y growing downward; a unit step
// in direction d is (cos d, -sin d). "Free" means touching no solid instance, or, for the `all`
// forms, touching no instance at all.

#include <cstdint>

#include "Files/Object/Instance.h"

// Whether the instance at (x, y) touches no solid instance (all: no instance).
bool Motion_IsFree(CInstance* instance, float x, float y, bool all);

// Unit steps along the direction while the next place is free, at most the maximum rounded
// (1000 steps when the maximum is 0 or less). Nothing when the instance is not free where it is.
void Motion_Contact(CInstance* instance, float direction, float maximum, bool all);
// Unit steps along the direction until the instance is free, at most the maximum as above.
// Nothing when it is free where it is.
void Motion_Outside(CInstance* instance, float direction, float maximum, bool all);
// Bounces off what the instance would touch next: reverses hspeed and vspeed as the blocked sides
// say, or (advanced) turns to the mirror of the free directions around it.
void Motion_Bounce(CInstance* instance, bool advanced, bool all);
// Heads for the point at the speed (with speed 0 the direction still points there).
void Motion_TowardsPoint(CInstance* instance, float x, float y, float speed);
// Moves onto the nearest grid point (ties to even) of each positive snap.
void Motion_Snap(CInstance* instance, float hsnap, float vsnap);
// Entry for compiled code.
void ZSL_move_snap(CInstance* instance, float hsnap, float vsnap);
// move_random: up to 100 random places inside the room (the whole box inside when the instance
// has a mask); the first free one is taken, otherwise the instance stays.
void Motion_Random(CInstance* instance, int32_t hsnap, int32_t vsnap);
// move_wrap: a position more than the margin outside the room comes in at the other side.
void Motion_MoveWrap(CInstance* instance, bool horizontal, bool vertical, float margin);
// The action library's wrap: by the sprite's scaled size, in the direction of motion.
void Motion_Wrap(CInstance* instance, bool horizontal, bool vertical);

// The current room's size; false (and 0 by 0) when there is no room.
bool Motion_RoomSize(int32_t* width, int32_t* height);
