#pragma once
// The script-visible collision, placement, position and distance built-ins. They belong to the
// "Game.." group, whose order interleaves them with the motion and instance built-ins, so each
// stretch of the group has its own table and the motion table lists single routines.

#include "Files/Code/Code_Function.h"

// collision_point ... collision_line_list, in the group's order.
extern const BuiltinTable Collision_Builtins;

// Placement and distance built-ins; rows of the motion stretch of the group (Motion_Builtins).
void F_PlaceFree(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PlaceEmpty(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PlaceSnapped(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DistanceToPoint(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DistanceToObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Instance-stretch built-ins, registered with the instance built-ins in the group's order:
// instance_position 3, instance_position_list 4 (it reads five), instance_place 3,
// instance_place_list 5, position_empty 2, position_meeting 3.
void F_InstancePosition(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstancePositionList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstancePlace(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstancePlaceList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PositionEmpty(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PositionMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The six above in their relative order.
extern const BuiltinTable InstancePlacement_Builtins;
