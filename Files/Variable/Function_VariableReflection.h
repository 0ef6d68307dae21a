#pragma once
// variable_global_exists/get/set, variable_instance_exists/get/set, variable_instance_get_names and
// variable_instance_names_count, registered in the "Misc.." group.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable VariableReflection_Builtins;
