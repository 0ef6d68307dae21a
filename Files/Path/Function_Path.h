#pragma once
// The path built-ins of the "Resource.." group: creating, inspecting and editing paths.

#include "Files/Code/Code_Function.h"

// path_add ... path_shift.
extern const BuiltinTable Path_Builtins;
