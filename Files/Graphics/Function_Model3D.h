#pragma once
// The d3d_model_ built-ins of the legacy model: create, fill, draw, load and save 3D models.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Model3D_Builtins;
