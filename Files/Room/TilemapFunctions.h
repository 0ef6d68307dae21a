#pragma once
// The tilemap, tile word and tile drawing built-ins.

#include "Files/Code/Code_Function.h"

// layer_tilemap_*, tilemap_*, tile_*, draw_tilemap, draw_tile: in the "Velunor.." group, between
// the two halves of the layer group.
extern const BuiltinTable Tilemap_Builtins;
