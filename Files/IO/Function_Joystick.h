#pragma once
// The legacy joystick built-ins (older engine model). The interaction group registers them.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Joystick_Builtins;
