#pragma once
// The gamepad built-ins of the "Gamepad.." group, over the pad slots and the mapping database.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Gamepad_Builtins;
