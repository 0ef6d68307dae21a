#pragma once
// The game-shader built-ins of the "Shaders.." group (shader_set ... shaders_are_supported) and the
// texture-stage built-ins registered with them (texture_set_stage, texture_get_texel_width and
// texture_get_texel_height), in registration order.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Shader_Builtins;
