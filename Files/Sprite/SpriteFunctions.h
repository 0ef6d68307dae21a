#pragma once
// Registration of the script-visible sprite built-ins.

// The resource group: every built-in whose name begins with "sprite_".
void Sprite_RegisterBuiltins();
// The graphics group's sprite built-ins: sprite_get_uvs, sprite_get_texture, collision_shape.
void Sprite_RegisterGraphicsBuiltins();

// The graphics group's sprite bodies, for a group that registers them at its own places.
#include "Files/Code/Code_Function.h"
void F_SpriteGetUvs(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SpriteGetTexture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionShape(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Registration helpers of the two built-in files.
void SpriteFunctions_RegisterQueries();
void SpriteFunctions_RegisterCreation();
