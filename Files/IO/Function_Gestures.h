#pragma once
// The gesture settings built-ins (newer engine model only): a setter and a getter for each setting
// of g_GestureSettings. Times are given and read in seconds.

// gesture_drag_time ... gesture_tap_count (one argument each), then the matching gesture_get_
// names (none). Ends the "Interaction.." group.
#include "Files/Code/Code_Function.h"

extern const BuiltinTable Gestures_Builtins;
