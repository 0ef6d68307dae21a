#pragma once
// The light and fog built-ins. The 3D group registers them in its own order and only for the model
// of the game (legacy: the d3d_ names and d3d_set_fog; newer: the draw_ names, gpu_set_fog and
// gpu_get_fog). Each table sits at its place in that group: the two light tables, and each fog
// built-in as a one-row table between the d3d_ or gpu_ rows. Each draw_light_ twin shares its d3d_
// routine.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable LightsFog_LegacyBuiltins;
extern const BuiltinTable LightsFog_Builtins;
// d3d_set_fog (legacy), gpu_set_fog and gpu_get_fog (newer).
extern const BuiltinTable LightsFog_D3DSetFogBuiltins;
extern const BuiltinTable LightsFog_GPUSetFogBuiltins;
extern const BuiltinTable LightsFog_GPUGetFogBuiltins;

struct ScriptValue;
class CInstance;

void F_D3DLightDefineAmbient(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_D3DLightDefineDirection(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_D3DLightDefinePoint(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_D3DLightEnable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_D3DSetLighting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawLightGetAmbient(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawLightGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetLighting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_D3DSetFog(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GPUSetFog(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GPUGetFog(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
