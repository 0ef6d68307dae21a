#pragma once
// Registration of the script-visible sprite built-ins.

// The resource group: every built-in whose name begins with "sprite_".
void Sprite_RegisterBuiltins();
// The graphics group's sprite built-ins: sprite_get_uvs, sprite_get_texture, collision_shape.
void Sprite_RegisterGraphicsBuiltins();

// Registration helpers of the two built-in files.
void SpriteFunctions_RegisterQueries();
void SpriteFunctions_RegisterCreation();
