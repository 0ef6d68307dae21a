#pragma once
// The built-ins of the 3D group over the GPU state manager, each table at its place in that group:
// the gpu_ setters, getters, state stack and state maps (newer model), draw_texture_flush and
// draw_flush (every model), and the legacy alpha-blend switch under its two names.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable GPUState_Builtins;
extern const BuiltinTable GPUState_FlushBuiltins;
extern const BuiltinTable GPUState_LegacyBuiltins;
