#pragma once
// The legacy tile built-ins (tile_get_x … tile_layer_depth). Their place is the "Graphic.." group,
// after shader_enable_corner_id and before the surface built-ins. When the graphics group already
// registered these names with placeholder bodies, this fills in the bodies where they stand, so it
// may run right after Function_Graphics_Register; otherwise it adds them in that order.

void Function_Tile_Register();
