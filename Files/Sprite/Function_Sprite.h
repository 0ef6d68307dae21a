#pragma once
// The script-visible sprite built-ins.

#include "Files/Code/Code_Function.h"

// The resource group's sprite_ built-ins: the queries, then creation and editing.
extern const BuiltinTable Sprite_QueryBuiltins;
extern const BuiltinTable Sprite_CreationBuiltins;

// The graphics group's sprite queries, each a run of its own between the group's other runs:
// sprite_get_uvs, sprite_get_texture, then collision_shape (before the sprite drawing).
extern const BuiltinTable Sprite_UvsBuiltins;
extern const BuiltinTable Sprite_TextureBuiltins;
extern const BuiltinTable Sprite_CollisionShapeBuiltins;

// The graphics group's sprite query bodies.
void F_SpriteGetUvs(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SpriteGetTexture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionShape(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
