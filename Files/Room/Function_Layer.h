#pragma once
// The layer built-in group: layers, background, sprite and tile elements, and the instance-layer
// built-ins. The group closes the "Velunor.." group, after the platform and unsupported tile
// built-ins, in this order:
//   Layer_Builtins, LayerInstance_Builtins, Layer_PropertyBuiltins, LayerBackground_Builtins,
//   LayerSprite_Builtins, LayerInstance_ActivationBuiltins, then the tilemap built-ins
//   (Tilemap_Builtins, the tileset queries Background_TilesetBuiltins, Tilemap_CellBuiltins), then
//   LayerTile_Builtins and LayerInstance_QueryBuiltins.

#include "Files/Code/Code_Function.h"

// layer_get_id … layer_destroy.
extern const BuiltinTable Layer_Builtins;
// layer_destroy_instances, layer_add_instance, layer_has_instance.
extern const BuiltinTable LayerInstance_Builtins;
// layer_set_visible … layer_get_forced_depth.
extern const BuiltinTable Layer_PropertyBuiltins;
// layer_background_get_id … layer_background_get_speed.
extern const BuiltinTable LayerBackground_Builtins;
// layer_sprite_get_id … layer_sprite_get_y.
extern const BuiltinTable LayerSprite_Builtins;
// instance_activate_layer, instance_deactivate_layer.
extern const BuiltinTable LayerInstance_ActivationBuiltins;
// layer_tile_exists … layer_tile_get_visible.
extern const BuiltinTable LayerTile_Builtins;
// layer_instance_get_instance.
extern const BuiltinTable LayerInstance_QueryBuiltins;
