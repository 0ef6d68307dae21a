#pragma once
// The legacy tile built-ins (tile_get_x … tile_layer_depth), registered in the "Graphic.." group
// after shader_enable_corner_id and before the surface built-ins.

void Function_Tile_Register();
