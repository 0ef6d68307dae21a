#pragma once
// The background built-ins (background_* and the tileset texture queries).

#include "Files/Code/Code_Function.h"

// The resource group's rows, background_add … background_flush_multi.
extern const BuiltinTable Background_Builtins;
// tileset_get_texture, tileset_get_uvs, tileset_get_name: rows of the layer built-ins ("Velunor..").
extern const BuiltinTable Background_TilesetBuiltins;
// The graphic group's texture-page queries of backgrounds, each a run of its own: background_get_uvs,
// background_get_texture.
extern const BuiltinTable Background_UvsBuiltins;
extern const BuiltinTable Background_TextureBuiltins;

void F_BackgroundGetTexture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_BackgroundGetUvs(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
