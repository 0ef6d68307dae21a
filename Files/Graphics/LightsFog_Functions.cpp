/*
 * Script-facing layer over the lights and fog: each routine converts its script arguments, calls
 * the light or fog code, and reports a refused call as an error without stopping. Light setters
 * rely on the range check in Light_DefineDirection, Light_DefinePoint and Light_Enable, while
 * draw_light_get checks the index itself because it reads g_Lights directly. There are two ways to
 * set fog: d3d_set_fog goes through GR_SetFog and updates g_FogSettings, whereas gpu_set_fog
 * writes render states alone. The tables at the end bind script names to routines and argument
 * counts.
 */
#include "Files/Graphics/LightsFog_Functions.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/ColourHelpers.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/LightsFog.h"

namespace {

const char* const kLightIndexMessage = "Light index out of range - must be between 0 and 7 (inclusive)";

// Turns the false of a refused light call into the script error; the light itself is already known
// to be unchanged.
void ReportIfRefused(bool done) {
    if (!done) Error_Report(kLightIndexMessage, false);
}

// Fog of gpu_set_fog: the state is only switched off when disabled, so the colour and range stay.
void SetFogStates(int32_t enable, uint32_t colour, float start, float end) {
    // The number is passed on as given, so 5 is written as 5; F_GPUGetFog folds any non-zero state
    // to 1.
    StateManager_SetRenderState(RS_FogEnable, static_cast<uint32_t>(enable));
    if (enable == 0) return;
    StateManager_SetRenderState(RS_FogColour, Colour_WithAlpha(colour, 0xFF));
    // Start and end travel as the bit pattern of a float, since a render state is a 32-bit word.
    // Fractions such as 10.5 therefore survive, unlike in GR_SetFog.
    StateManager_SetRenderState(RS_FogStart, StateManager_FloatBits(start));
    StateManager_SetRenderState(RS_FogEnd, StateManager_FloatBits(end));
}

}  // namespace

void F_D3DLightDefineAmbient(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Light_DefineAmbient(static_cast<uint32_t>(VLGetInt32(args, 0)));
}

void F_D3DLightDefineDirection(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    ReportIfRefused(Light_DefineDirection(VLGetInt32(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2),
                                          VLGetFloat(args, 3), static_cast<uint32_t>(VLGetInt32(args, 4))));
}

void F_D3DLightDefinePoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    ReportIfRefused(Light_DefinePoint(VLGetInt32(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2),
                                      VLGetFloat(args, 3), VLGetFloat(args, 4),
                                      static_cast<uint32_t>(VLGetInt32(args, 5))));
}

void F_D3DLightEnable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    ReportIfRefused(Light_Enable(VLGetInt32(args, 0), VLGetBool(args, 1)));
}

void F_D3DSetLighting(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetLighting(VLGetBool(args, 0));
}

void F_DrawLightGetAmbient(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The unsigned word converts to a double exactly, so white comes back as 4294967295 and not as
    // -1.
    result = ScriptValue::Real(static_cast<double>(g_Lights.ambient));
}

// Gives a seven-number array: enabled, kind, the four numbers of the slot in use, and the colour
// word. On an error the result is left as the caller passed it.
void F_DrawLightGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc != 1) {
        Error_Report("draw_light_get() - wrong number of arguments - should take light index", false);
        return;
    }
    int32_t index = VLGetInt32(args, 0);
    // This check must come before the table is indexed; the cast makes negative indices fail it
    // too.
    if (static_cast<unsigned>(index) >= kLightCount) {
        Error_Report("draw_light_get() - light index out of range", false);
        return;
    }
    // Kind picks the slot that carries data. A directional light yields its negated unit direction
    // and 1, a point light its position and range.
    const float* slot = g_Lights.kind[index] == 0 ? g_Lights.directions[index] : g_Lights.positions[index];
    // Releases whatever the result held before the array is built in its place.
    ScriptValue_Free(&result);
    ScriptValue_MakeRealArray(
        &result, {g_Lights.enabled[index] != 0.0f ? 1.0 : 0.0, static_cast<double>(g_Lights.kind[index]), slot[0],
                  slot[1], slot[2], slot[3], static_cast<double>(Light_ColourWord(index))});
}

void F_DrawGetLighting(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue::Real(g_Lights.lightingOn ? 1.0 : 0.0);
}

void F_D3DSetFog(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    bool on = VLGetBool(args, 0);
    // Fetched as 64 bits and cut to the low 32, so a colour word above 2147483647 keeps its top
    // bit.
    auto colour = static_cast<uint32_t>(VLGetInt64(args, 1));
    GR_SetFog(on, colour, VLGetInt32(args, 2), VLGetInt32(args, 3));
}

void F_GPUSetFog(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Set before the checks, so accepted and refused calls alike return -1; a script can't tell
    // them apart by the result.
    result = ScriptValue::Real(-1.0);
    const ScriptValue* values = args;
    if (argc == 1) {
        const RefArray* array = args[0].IsArray() ? args[0].arr : nullptr;
        // The order matters: the pointer and the row count are tested before row 0 is touched. The
        // length must be exactly 4, so a longer array is refused rather than cut short.
        if (!array || array->rowCount < 1 || array->rows[0].length != 4) {
            Error_Report("gpu_set_fog() - invalid array (must be 4 values)", false);
            return;
        }
        // From here both call forms look alike: values points at four consecutive items, either
        // the array's first row or the arguments themselves.
        values = array->rows[0].items;
    } else if (argc != 4) {
        Error_Report("gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))", false);
        return;
    }
    SetFogStates(VLGetInt32(values, 0), static_cast<uint32_t>(VLGetInt32(values, 1)), VLGetFloat(values, 2),
                 VLGetFloat(values, 3));
}

// Reads the render states rather than g_FogSettings, so it reports fog set by either built-in. The
// array has the order gpu_set_fog accepts: enable, colour, start, end.
void F_GPUGetFog(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_Free(&result);
    ScriptValue_MakeRealArray(&result, {StateManager_GetRenderState(RS_FogEnable) != 0 ? 1.0 : 0.0,
                                        static_cast<double>(StateManager_GetRenderState(RS_FogColour)),
                                        StateManager_BitsFloat(StateManager_GetRenderState(RS_FogStart)),
                                        StateManager_BitsFloat(StateManager_GetRenderState(RS_FogEnd))});
}

// The last number of each row is the argument count, which has to match the highest index its
// routine fetches: d3d_light_define_point reads args 0 to 5 and so has 6.
constexpr BuiltinRow kLightsFogLegacyBuiltins[] = {
    {"d3d_light_define_ambient", F_D3DLightDefineAmbient, 1},
    {"d3d_light_define_direction", F_D3DLightDefineDirection, 5},
    {"d3d_light_define_point", F_D3DLightDefinePoint, 6},
    {"d3d_light_enable", F_D3DLightEnable, 2},
    {"d3d_set_lighting", F_D3DSetLighting, 1},
};
const BuiltinTable LightsFog_LegacyBuiltins = kLightsFogLegacyBuiltins;

// The first five rows reuse the routines of the legacy table, so a change to one of those routines
// affects both names. The three getters have no legacy name.
constexpr BuiltinRow kLightsFogBuiltins[] = {
    {"draw_light_define_ambient", F_D3DLightDefineAmbient, 1},
    {"draw_light_define_direction", F_D3DLightDefineDirection, 5},
    {"draw_light_define_point", F_D3DLightDefinePoint, 6},
    {"draw_light_enable", F_D3DLightEnable, 2},
    {"draw_set_lighting", F_D3DSetLighting, 1},
    {"draw_light_get_ambient", F_DrawLightGetAmbient, 0},
    {"draw_light_get", F_DrawLightGet, 1},
    {"draw_get_lighting", F_DrawGetLighting, 0},
};
const BuiltinTable LightsFog_Builtins = kLightsFogBuiltins;

// The fog rows, each a run of its own between the d3d_ or gpu_ rows of the group.
constexpr BuiltinRow kD3DSetFogBuiltins[] = {
    {"d3d_set_fog", F_D3DSetFog, 4},
};
const BuiltinTable LightsFog_D3DSetFogBuiltins = kD3DSetFogBuiltins;

// The count is -1 because the routine takes either one array or four values and checks argc
// itself.
constexpr BuiltinRow kGPUSetFogBuiltins[] = {
    {"gpu_set_fog", F_GPUSetFog, -1},
};
const BuiltinTable LightsFog_GPUSetFogBuiltins = kGPUSetFogBuiltins;

constexpr BuiltinRow kGPUGetFogBuiltins[] = {
    {"gpu_get_fog", F_GPUGetFog, 0},
};
const BuiltinTable LightsFog_GPUGetFogBuiltins = kGPUGetFogBuiltins;
