#pragma once
// The tilemap, tile word and tile drawing built-ins.

// Registers them (layer_tilemap_*, tilemap_*, tile_*, draw_tilemap, draw_tile).
void Tilemap_RegisterBuiltins();
