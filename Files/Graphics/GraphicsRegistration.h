#pragma once
// The "Graphic.." group of built-ins: 325 names in a fixed order (the order fixes their positions
// in the function table). Names spelled with color and colour are two records with one body. The
// group interleaves these runs with the runs of the areas built on the drawing (sprites, tiles);
// the registration groups list them all in order.

#include "Files/Code/Code_Function.h"

// display_get_width … draw_vertex_texture_colour; sprite_get_uvs follows.
extern const BuiltinTable Graphics_Builtins;
// background_get_uvs, font_get_uvs; sprite_get_texture follows.
extern const BuiltinTable Graphics_PageQueryBuiltins;
// background_get_texture … draw_text_ext_transformed_colour; the sprite drawing built-ins follow.
extern const BuiltinTable Graphics_TextureBuiltins;
// shader_enable_corner_id; the legacy tile built-ins (Tile_Builtins) follow.
extern const BuiltinTable Graphics_CornerIdBuiltins;
// surface_create … surface_copy_part; the skeletal animation built-ins follow.
extern const BuiltinTable Graphics_SurfaceBuiltins;
// draw_enable_swf_aa … draw_get_swf_aa_level, the group's last names.
extern const BuiltinTable Graphics_SwfBuiltins;

// Points the compiled-code entry points, the texture table and the front end at the surfaces and the
// path drawing (the sprite area installs its own: Sprite_InstallDrawServices). Start-up calls it;
// safe to call more than once.
void GraphicsDraw_InstallServices();

// The body of the group's names whose owner has not landed yet (skeletal animation): it does
// nothing and leaves the result undefined. The owner puts its bodies in those rows.
void F_GraphicsNotAvailable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
