#pragma once
// The background built-ins (background_* and the tileset texture queries).

#include "Files/Code/Code_Function.h"
#include "Files/Graphics/GraphicsGroupBodies.h"

// The resource group's rows, background_add … background_flush_multi.
extern const BuiltinTable Background_Builtins;
// tileset_get_texture, tileset_get_uvs, tileset_get_name: rows of the layer built-ins ("Velunor..").
extern const BuiltinTable Background_TilesetBuiltins;
