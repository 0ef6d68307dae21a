#pragma once
// The built-ins of the 3D group over the GPU state manager, each table at its place in that group:
// the gpu_ setters, getters, state stack and state maps (newer model), draw_texture_flush and
// draw_flush (every model), and the legacy alpha-blend switch under its two names.

#include "Files/Code/Code_Function.h"

// gpu_set_blendenable … gpu_set_zwriteenable, gpu_set_cullmode … gpu_get_zwriteenable and
// gpu_get_cullmode … gpu_set_state; gpu_set_fog and gpu_get_fog stand between them
// (LightsFog_GPUSetFogBuiltins, LightsFog_GPUGetFogBuiltins).
extern const BuiltinTable GPUState_Builtins;
extern const BuiltinTable GPUState_FromSetCullModeBuiltins;
extern const BuiltinTable GPUState_FromGetCullModeBuiltins;
extern const BuiltinTable GPUState_FlushBuiltins;
extern const BuiltinTable GPUState_LegacyBuiltins;
