#pragma once
// The rows of the built-in variables this area owns, one table per group file (the Variable
// module's rows). The fixed order of the ids stands in Variable_BuiltIn.cpp.

#include <string>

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
// The phy_ variables of the instance group.
extern const BuiltinVariableTable Variable_PhysicsVariables;

// The working directory: computed once per game life from the game file's path (the folder up to
// and including its last separator), printed on the debug console; empty without a separator.
void Variable_InitWorkingDirectory(const std::string& gameFile);
void Variable_FreeWorkingDirectory();
const std::string& Variable_WorkingDirectory();

// A folder as the directory variables give it: with a separator at its end.
std::string Variable_DirectoryValue(const std::string& folder);
