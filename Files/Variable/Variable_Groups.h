#pragma once
// The rows of the built-in variables that the variable area's model owns (the Variable module's
// rows; its bindings' rows are in Function_VariableGroups.h), and the working directory. The fixed
// order of the ids stands in Variable_BuiltIn.cpp.

#include <string>

#include "Files/Base/AreaModule.h"

// The phy_ variables of the instance group.
extern const BuiltinVariableTable Variable_PhysicsVariables;

// The working directory: computed once per game life from the game file's path (the folder up to
// and including its last separator), printed on the debug console; empty without a separator.
void Variable_InitWorkingDirectory(const std::string& gameFile);
void Variable_FreeWorkingDirectory();
const std::string& Variable_WorkingDirectory();

// A folder as the directory variables give it: with a separator at its end.
std::string Variable_DirectoryValue(const std::string& folder);
