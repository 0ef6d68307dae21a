#pragma once
// Script built-ins for textures and texture groups: flush, prefetch, readiness, the texture debug
// messages and the lists of a group's textures, sprites, fonts and tile sets.

#include "Files/Code/Code_Function.h"

// texture_flush, texture_prefetch, texture_is_ready, texture_debug_messages and
// texturegroup_get_textures / _sprites / _fonts / _tilesets.
extern const BuiltinTable Texture_Builtins;
