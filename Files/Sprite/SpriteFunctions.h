#pragma once
// The script-visible sprite built-ins.

#include "Files/Code/Code_Function.h"

// The resource group's sprite_ built-ins: the queries, then creation and editing.
extern const BuiltinTable Sprite_QueryBuiltins;
extern const BuiltinTable Sprite_CreationBuiltins;

// The graphics group's texture-page queries of sprites, each a run of its own between the group's
// other runs: sprite_get_uvs, then sprite_get_texture.
extern const BuiltinTable Sprite_UvsBuiltins;
extern const BuiltinTable Sprite_TextureBuiltins;

// The graphics group's sprite bodies (sprite_get_uvs, sprite_get_texture; collision_shape, a row of
// Sprite_DrawBuiltins).
void F_SpriteGetUvs(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SpriteGetTexture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionShape(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
