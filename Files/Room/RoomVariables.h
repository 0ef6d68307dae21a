#pragma once
// The room's built-in variables (room, room_first, room_last, transition_kind, instance_count,
// instance_id, room_*, background_* and view_*), installed by the global variable group.

#include "Files/Code/RuntimeHooks.h"

// The getter and setter (null: read-only) of a room variable; false for any other name.
bool Variable_RoomAccessors(const char* name, BuiltinGetter* getter, BuiltinSetter* setter);
