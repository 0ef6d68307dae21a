#pragma once
// The legacy tile built-ins (tile_get_x … tile_layer_depth). Their place is the "Graphic.." group,
// between DrawState_CornerIdBuiltins (shader_enable_corner_id) and the surface built-ins.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Tile_Builtins;
