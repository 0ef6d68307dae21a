#pragma once
// The per-instance built-in variables over the instance's path-and-timeline record: path_index,
// path_position, path_positionprevious, path_speed, path_scale, path_orientation, path_endaction,
// timeline_index, timeline_position, timeline_speed, timeline_running and timeline_loop. Reads of
// an instance without a record give the defaults (-1 for the indices, timeline_position and
// timeline_speed; 0 otherwise); writes make the record.

#include "Files/Base/AreaModule.h"

// Their rows (setter null: read-only), the Path module's built-in variables.
extern const BuiltinVariableTable Path_Variables;
