#pragma once
// The instance-state changes that collision and motion code makes, in one place: position and the
// motion fields, each keeping the derived state consistent (speed and direction against hspeed and
// vspeed, the bounding box marked out of date, the collision tree told of the move).

#include "Files/Object/Instance.h"

// No change when both coordinates equal the stored ones.
void Instance_SetPosition(CInstance* instance, float x, float y);
// No change when equal; otherwise speed and direction follow.
void Instance_SetHspeed(CInstance* instance, float value);
void Instance_SetVspeed(CInstance* instance, float value);
// No change when equal; otherwise hspeed and vspeed follow.
void Instance_SetSpeed(CInstance* instance, float value);
// Stores the remainder by 360 (sign kept); hspeed and vspeed follow.
void Instance_SetDirection(CInstance* instance, float degrees);
// hspeed and vspeed from speed and direction, each snapped to a whole number within 0.0001.
void Instance_ComputeHVSpeed(CInstance* instance);
