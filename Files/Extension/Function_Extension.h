#pragma once
// extension_get_string: an extension's option as options.ini beside the game data file lists it.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Extension_Builtins;
