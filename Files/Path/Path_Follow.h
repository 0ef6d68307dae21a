#pragma once
// Instances following paths: the instance's path state (its InstancePath record, made on first
// use), starting and ending a path, the per-step movement along it, and the friction and gravity
// step that the motion phase runs just before it.
//
// The motion phase calls, per active instance: Instance_ApplyFrictionGravity, then
// Instance_FollowPath; when that returns true (and the instance is not newer than the phase) it
// performs other event 8 (end of path); then it moves the instance by (hspeed, vspeed).

#include <cstdint>

#include "Files/Object/Instance.h"

constexpr int32_t PATH_ACTION_STOP = 0;
constexpr int32_t PATH_ACTION_RESTART = 1;
constexpr int32_t PATH_ACTION_CONTINUE = 2;
constexpr int32_t PATH_ACTION_REVERSE = 3;

// The instance's record, made with its defaults when it has none.
InstancePath* Instance_PathRecord(CInstance* instance);

// Setters of the record's fields (each makes the record first). The two positions are clamped to
// 0..1; the others store the value as given.
void Instance_SetPathIndex(CInstance* instance, int32_t index);
void Instance_SetPathPosition(CInstance* instance, float position);
void Instance_SetPathPositionPrevious(CInstance* instance, float position);
void Instance_SetPathSpeed(CInstance* instance, float speed);
void Instance_SetPathScale(CInstance* instance, float scale);
void Instance_SetPathOrientation(CInstance* instance, float degrees);
void Instance_SetPathEndAction(CInstance* instance, int32_t action);
void Instance_SetPathXStart(CInstance* instance, float x);
void Instance_SetPathYStart(CInstance* instance, float y);
// Stores the timeline index; the timeline's position and running state stay as they are.
void Instance_SetTimelineIndex(CInstance* instance, int32_t index);

// Starts following a path, or stops with a negative index. A missing path, one of no length or a
// negative scale leaves the instance following nothing. Absolute starts move the instance onto the
// path's first point (its last with a negative speed); relative ones anchor the path's start at
// the instance.
void Instance_StartPath(CInstance* instance, int32_t pathIndex, float speed, float scale, float orientation,
                        bool relative, int32_t endAction);
// One motion step along the instance's path; true when an end was reached with a non-zero path
// speed. The collision pass moves solid instances on with it.
bool Instance_FollowPath(CInstance* instance);
// One step of friction and gravity.
void Instance_ApplyFrictionGravity(CInstance* instance);
