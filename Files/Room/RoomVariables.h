#pragma once
// The room's built-in variables (room, room_first, room_last, transition_kind, instance_count,
// instance_id, room_*, background_* and view_*), in the fixed order of the global variable group.

#include "Files/Base/AreaModule.h"

// Their rows (setter null: read-only), the Room module's built-in variables.
extern const BuiltinVariableTable Room_Variables;
