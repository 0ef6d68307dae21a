#pragma once
// The tilemap, tile word and tile drawing built-ins.

#include "Files/Code/Code_Function.h"

// layer_tilemap_*, tilemap_*, tile_*, draw_tilemap, draw_tile: in the "Velunor.." group, between
// the two halves of the layer group, in two parts around the tileset queries
// (Background_TilesetBuiltins): layer_tilemap_get_id … tilemap_set_at_pixel, then
// tilemap_get_tileset … tile_get_rotate.
extern const BuiltinTable Tilemap_Builtins;
extern const BuiltinTable Tilemap_CellBuiltins;
