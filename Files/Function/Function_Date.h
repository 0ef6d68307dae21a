#pragma once
// The date built-ins (49 names). They belong to the "Misc.." group, between the clipboard and the
// game-speed built-ins.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Date_Builtins;
