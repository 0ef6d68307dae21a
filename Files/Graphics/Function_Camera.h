#pragma once
// The camera_ and view_ script built-ins over the camera manager and the current room's views.

#include "Files/Code/Code_Function.h"

// The 47 camera and view built-ins; entered once during pre-start initialisation, before the
// built-in groups, so they are always present.
extern const BuiltinTable Camera_Builtins;
