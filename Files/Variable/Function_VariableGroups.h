#pragma once
// The rows of the built-in variables that the variable area's binding files define, one table per
// group file, and the record that lists them (Files/Variable/Function_VariableModule.cpp). The fixed
// order of the ids stands in Variable_BuiltIn.cpp.

#include "Files/Base/AreaModule.h"

// The instance's own fields and state, and the read-only async_load, event_data, display_aa,
// delta_time and webgl_enabled.
extern const BuiltinVariableTable Variable_InstanceVariables;
// The arguments of the running script, constant-like values, the running event, the error state and
// the platform's six.
extern const BuiltinVariableTable Variable_GlobalVariables;
// Score, lives, health and captions, game facts and folders, dates, frame rates, the cursor.
extern const BuiltinVariableTable Variable_GameVariables;
// keyboard_*, mouse_* (values in the input layer, Files/IO/IO_Input.h).
extern const BuiltinVariableTable Variable_InputVariables;
