#pragma once
// The rows of the built-in variables that the variable area's model owns (the Variable module's
// rows; its bindings' rows are in Function_VariableGroups.h). The fixed order of the ids stands in
// Variable_BuiltIn.cpp; the working directory is Function_GameVariables.h's.

#include "Files/Base/AreaModule.h"

// The phy_ variables of the instance group.
extern const BuiltinVariableTable Variable_PhysicsVariables;
