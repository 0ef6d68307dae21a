#pragma once
// The "Graphic.." group of built-ins: 325 names in a fixed order (the order fixes their positions
// in the function table). Names spelled with color and colour are two records with one body.

#include "Files/Code/Code_Function.h"

// display_get_width … shader_enable_corner_id; the legacy tile built-ins (Tile_Builtins) follow.
extern const BuiltinTable Graphics_Builtins;
// surface_create … draw_get_swf_aa_level, after the legacy tile built-ins.
extern const BuiltinTable Graphics_SurfaceBuiltins;

// Points the front end, the compiled-code entry points, the texture table and the sprite code at
// the sprite drawing and the surfaces. Start-up calls it; safe to call more than once.
void GraphicsDraw_InstallServices();

// The body of the group's names whose owner has not landed yet (skeletal animation): it does
// nothing and leaves the result undefined. The owner puts its bodies in those rows.
void F_GraphicsNotAvailable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
