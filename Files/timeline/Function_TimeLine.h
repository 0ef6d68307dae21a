#pragma once
// The timeline built-ins of the "Resource.." group.

#include "Files/Code/Code_Function.h"

// timeline_add ... timeline_moment_clear.
extern const BuiltinTable TimeLine_Builtins;
