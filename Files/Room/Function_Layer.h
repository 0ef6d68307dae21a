#pragma once
// Registration of the layer built-in group: layers, background, sprite and tile elements, and the
// instance-layer built-ins. The group is registered last in the "Velunor.." group, after the
// platform and unsupported tile built-ins, in two halves: the tilemap built-ins (layer_tilemap_get_id
// … tile_get_rotate) take their places between them.

// layer_get_id … instance_deactivate_layer.
void LayerFunctions_RegisterLayers();
// layer_tile_exists … layer_instance_get_instance.
void LayerFunctions_RegisterTiles();
