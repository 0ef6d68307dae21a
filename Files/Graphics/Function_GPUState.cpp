// The gpu_ built-ins over the GPU state manager's render and sampler states, the whole state as a
// ds_map, and the flush built-ins of the 3D group.
#include "Files/Debug/DebugMessages.h"
#include "Files/Graphics/Function_GPUState.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueConvert.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

namespace {

using Routine = void (*)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*);

// Blend factors.
constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendInvSrcColour = 4, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;
// Upper bound used by AnisotropyInRange. The message there spells out "between 1 and 16", so both
// have to change together.
constexpr int kMaxAnisotropy = 16;

// Ties a ds_map key to a state slot. isFloat says that the slot's 32-bit word holds the bits of a
// float, not an integer. F_GetState and ApplyStateEntry use the same rows, which is what lets a
// map written by one be read back by the other.
struct StateKey {
    const char* key;
    int id;
    bool isFloat;
};
// These keys are compared whole. Only the two fog distances are floats; a wrong flag here would
// turn a float's bit pattern into a huge integer in the map, or store an integer where float bits
// are expected.
constexpr StateKey kRenderKeys[] = {
    {"blendenable", RS_BlendEnable, false},
    {"ztestenable", RS_ZTestEnable, false},
    {"zfunc", RS_ZFunc, false},
    {"zwriteenable", RS_ZWriteEnable, false},
    {"fogenable", RS_FogEnable, false},
    {"fogcolor", RS_FogColour, false},
    {"fogstart", RS_FogStart, true},
    {"fogend", RS_FogEnd, true},
    {"cullmode", RS_CullMode, false},
    {"srcblend", RS_SrcBlend, false},
    {"destblend", RS_DestBlend, false},
    {"srcblendalpha", RS_SrcBlendAlpha, false},
    {"destblendalpha", RS_DestBlendAlpha, false},
    {"sepalphaenable", RS_SepAlphaEnable, false},
    {"colorwriteenable", RS_ColourWriteEnable, false},
    {"alphatestenable", RS_AlphaTestEnable, false},
    {"alphatestref", RS_AlphaTestRef, false},
    {"alphatestfunc", RS_AlphaTestFunc, false},
};
// These are key stems: the stage number is appended when writing and split off when reading. No
// stem may be the start of another, because ApplyStateEntry settles on the first stem that fits.
// With a stem "mip" ahead of "mipbias", the key "mipbias0" would match "mip", leave "bias0" as its
// stage and be dropped.
constexpr StateKey kSamplerKeys[] = {
    {"magfilter", SS_MagFilter, false}, {"minfilter", SS_MinFilter, false}, {"mipfilter", SS_MipFilter, false},
    {"addressu", SS_AddressU, false},   {"addressv", SS_AddressV, false},   {"mipmip", SS_MinMip, true},
    {"maxmip", SS_MaxMip, true},        {"mipbias", SS_MipBias, true},      {"maxaniso", SS_MaxAniso, false},
    {"mipenable", SS_MipEnable, false},
};

// Stages count from 0, so kSamplerStagesCount itself is already out of range.
bool StageInRange(int32_t stage) { return stage >= 0 && stage < kSamplerStagesCount; }

// Writes the same raw word to each stage; float values must already be converted to bits by
// SamplerWord.
void SetAllStages(int state, uint32_t value) {
    for (int stage = 0; stage < kSamplerStagesCount; ++stage) StateManager_SetSamplerState(stage, state, value);
}

// ---- setters --------------------------------------------------------------------------------------

// A setter of one render slot from one argument.
template <int Slot, bool Bool>
void SetRender(ScriptValue& result, int argc, ScriptValue* args, const char* message) {
    // Set before the count check so that the script gets a defined result on each path. It stays
    // -1 after a successful call too, so the result can't tell success from failure.
    Result_SetReal(result, -1);
    if (argc != 1) {
        Error_Report(message, false);
        return;
    }
    // With Bool the slot receives exactly 0 or 1. Without it the integer goes in unchanged, so 5
    // is stored as 5 and -1 as 0xFFFFFFFF. Both conversions yield uint32_t because the state
    // manager takes one word type for each slot.
    const uint32_t value = Bool ? (VLGetBool(args, 0) ? 1u : 0u) : static_cast<uint32_t>(VLGetInt32(args, 0));
    StateManager_SetRenderState(Slot, value);
}

// Wraps SetRender in a function with the signature a BuiltinRow needs. Slot and Bool become
// template arguments, so they must be compile-time constants.
#define RENDER_SETTER(Name, Slot, Bool, Message)                                     \
    void Name(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        SetRender<Slot, Bool>(r, argc, args, Message);                               \
    }

// Blend and depth test enables are stored as integers, depth write and alpha test enables as
// booleans. Passing 2 therefore stores 2 for the first pair and 1 for the second; the matching
// getters test for non-zero and return 1 either way, but the map from F_GetState shows the stored
// word.
RENDER_SETTER(F_SetBlendEnable, RS_BlendEnable, false,
              "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)")
RENDER_SETTER(F_SetZTestEnable, RS_ZTestEnable, false,
              "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)")
RENDER_SETTER(F_SetZFunc, RS_ZFunc, false, "gpu_set_zfunc() - should be passed a single parameter")
RENDER_SETTER(F_SetZWriteEnable, RS_ZWriteEnable, true,
              "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)")
RENDER_SETTER(F_SetCullMode, RS_CullMode, false, "gpu_set_cullmode() - should be passed a single parameter")
RENDER_SETTER(F_SetAlphaTestEnable, RS_AlphaTestEnable, true,
              "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)")
RENDER_SETTER(F_SetAlphaTestRef, RS_AlphaTestRef, false,
              "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)")
RENDER_SETTER(F_SetAlphaTestFunc, RS_AlphaTestFunc, false,
              "gpu_set_alphatestfunc() - should be passed a single parameter")

void SetBlend(uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha, bool separate) {
    // The five slots are written together. The alpha pair is written even when separate is false,
    // since BlendMode compares it with the colour pair: factors left over from an earlier separate
    // blend would make gpu_get_blendmode return -1.
    StateManager_SetRenderState(RS_SrcBlend, src);
    StateManager_SetRenderState(RS_DestBlend, dest);
    StateManager_SetRenderState(RS_SrcBlendAlpha, srcAlpha);
    StateManager_SetRenderState(RS_DestBlendAlpha, destAlpha);
    StateManager_SetRenderState(RS_SepAlphaEnable, separate ? 1 : 0);
}

void F_SetBlendMode(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        Error_Report("gpu_set_blendmode() - should be passed a single parameter", false);
        return;
    }
    // These starting factors are mode 0, and they also serve any number the switch doesn't list.
    uint32_t src = kBlendSrcAlpha, dest = kBlendInvSrcAlpha;
    // Mode 1 gives factors 5 and 2, mode 2 gives 5 and 4, mode 3 gives 1 and 4. A mode of 7 falls
    // through to 5 and 6 and reads back as 0, not 7. BlendMode holds the reverse mapping, so a new
    // case belongs in both.
    switch (VLGetInt32(args, 0)) {
        case 1: dest = kBlendOne; break;
        case 2: dest = kBlendInvSrcColour; break;
        case 3:
            src = kBlendZero;
            dest = kBlendInvSrcColour;
            break;
        default: break;
    }
    SetBlend(src, dest, src, dest, false);
}

// The values of a setter that takes n separate arguments or one array; null after the report.
// exact: the array's first row must hold exactly n values (else at least n).
const ScriptValue* ValuesOf(int argc, ScriptValue* args, int n, bool exact, const char* countMessage,
                            const char* arrayMessage) {
    // Separate arguments need no unpacking. The callers ask for 2 or 4 values, so this can't be
    // confused with the single-array form tested next.
    if (argc == n) return args;
    if (argc != 1) {
        Error_Report(countMessage, false);
        return nullptr;
    }
    // Each condition guards the next access: the value must be an array before arr is read, and
    // the array must be non-null with at least one row before rows[0] is addressed. An empty array
    // therefore ends in arrayMessage, not in a bad read.
    const RefArray* array = args[0].IsArray() ? args[0].arr : nullptr;
    const ArrayRow* row = array && array->rowCount > 0 && array->rows ? &array->rows[0] : nullptr;
    // For n = 2 without exact, a row of 3 values passes and the third is ignored. For n = 4 with
    // exact, rows of 3 or 5 are both refused.
    if (!row || (exact ? row->length != n : row->length < n)) {
        Error_Report(arrayMessage, false);
        return nullptr;
    }
    // This points into the script's own array, or into args in the separate form, and not to a
    // copy. The caller reads it at once and must neither free it nor keep it after the call.
    return row->items;
}

void F_SetBlendModeExt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    const ScriptValue* v = ValuesOf(argc, args, 2, false, "gpu_set_blendmode_ext() - should be passed two parameters",
                                    "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
    if (!v) return;
    // Factors go in as given, without a range check. The same pair is then used for colour and
    // alpha, so a pair such as 5 and 2 reads back from gpu_get_blendmode as mode 1.
    const uint32_t src = static_cast<uint32_t>(VLGetInt32(v, 0)), dest = static_cast<uint32_t>(VLGetInt32(v, 1));
    SetBlend(src, dest, src, dest, false);
}

void F_SetBlendModeExtSepAlpha(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    const ScriptValue* v =
        ValuesOf(argc, args, 4, true, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                 "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    if (!v) return;
    // The order is colour source, colour destination, alpha source, alpha destination. Separate
    // alpha is switched on even if both pairs are equal.
    SetBlend(static_cast<uint32_t>(VLGetInt32(v, 0)), static_cast<uint32_t>(VLGetInt32(v, 1)),
             static_cast<uint32_t>(VLGetInt32(v, 2)), static_cast<uint32_t>(VLGetInt32(v, 3)), true);
}

void F_SetColourWriteEnable(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    const ScriptValue* v =
        ValuesOf(argc, args, 4, true, "gpu_set_colourwriteenable() - should be passed four parameters",
                 "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
    if (!v) return;
    uint32_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        // Value i becomes bit i, so 1, 1, 0, 1 gives 1 + 2 + 8 = 11. The values are read as reals,
        // which makes 0.5 count as on where an integer conversion could lose it.
        // F_GetColourWriteEnable unpacks the bits in the same order.
        if (VLGetReal(v, i) != 0.0) mask |= 1u << i;
    }
    StateManager_SetRenderState(RS_ColourWriteEnable, mask);
}

// Sampler setters: the plain form sets every stage, the _ext form (stage, value) one stage.
enum class SamplerValue { Int, Float, Linear, Repeat };

// Turns a script value into the 32-bit word kept in a sampler slot. Repeat is inverted: true is
// stored as 0 and false as 1, the opposite of Linear. SamplerShown undoes these conversions, so
// the two have to agree.
uint32_t SamplerWord(SamplerValue kind, const ScriptValue* args, int i) {
    switch (kind) {
        case SamplerValue::Float: return StateManager_FloatBits(VLGetFloat(args, i));
        case SamplerValue::Linear: return VLGetBool(args, i) ? 1u : 0u;
        case SamplerValue::Repeat: return VLGetBool(args, i) ? 0u : 1u;
        default: return static_cast<uint32_t>(VLGetInt32(args, i));
    }
}

// The value arrives as unsigned, so a script's -1 has become 4294967295 and fails the upper bound;
// 0 fails the lower one. A refusal is written to the console and does not go through Error_Report,
// and the callers then leave the state as it was.
bool AnisotropyInRange(uint32_t value) {
    if (value >= 1 && value <= static_cast<uint32_t>(kMaxAnisotropy)) return true;
    ReleaseConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
    return false;
}

// StateB is a second slot that gets the same word, or -1 when there is none. The value is
// converted once and then written to the stages of StateA and, if present, of StateB.
template <int StateA, int StateB, SamplerValue Kind>
void SetSamplerAll(ScriptValue& result, int argc, ScriptValue* args, const char* message) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        Error_Report(message, false);
        return;
    }
    const uint32_t value = SamplerWord(Kind, args, 0);
    // StateA is a template argument, so for the other slots this condition is false and their
    // values pass without a range test.
    if (StateA == SS_MaxAniso && !AnisotropyInRange(value)) return;
    SetAllStages(StateA, value);
    if (StateB >= 0) SetAllStages(StateB, value);
}

// The value is the second argument here, not the first. Apart from that the steps follow
// SetSamplerAll, with one stage in place of the loop.
template <int StateA, int StateB, SamplerValue Kind>
void SetSamplerStage(ScriptValue& result, int argc, ScriptValue* args, const char* message) {
    Result_SetReal(result, -1);
    if (argc != 2) {
        Error_Report(message, false);
        return;
    }
    const uint32_t value = SamplerWord(Kind, args, 1);
    // Tested before the stage is read, so a bad anisotropy value is reported even if the stage is
    // out of range as well.
    if (StateA == SS_MaxAniso && !AnisotropyInRange(value)) return;
    const int32_t stage = VLGetInt32(args, 0);
    // A stage out of range is ignored without a message, and no slot is written.
    if (!StageInRange(stage)) return;
    StateManager_SetSamplerState(stage, StateA, value);
    if (StateB >= 0) StateManager_SetSamplerState(stage, StateB, value);
}

// Generates both forms from one row, so they share slots and conversion. The _ext function gets
// its name by pasting Ext onto Name, which is how F_SetTexFilter comes with F_SetTexFilterExt in
// the tables below.
#define SAMPLER_SETTERS(Name, StateA, StateB, Kind, Message, ExtMessage)                  \
    void Name(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {      \
        SetSamplerAll<StateA, StateB, Kind>(r, argc, args, Message);                      \
    }                                                                                     \
    void Name##Ext(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        SetSamplerStage<StateA, StateB, Kind>(r, argc, args, ExtMessage);                 \
    }

// Filter writes the magnify and minify slots together, and repeat writes both address axes. The
// matching getters read only the first slot of each pair, so they describe both slots only while
// the pair is kept equal. The remaining rows use one slot and pass -1 for the second.
SAMPLER_SETTERS(F_SetTexFilter, SS_MagFilter, SS_MinFilter, SamplerValue::Linear,
                "gpu_set_texfilter() - should be passed a single parameter",
                "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)")
SAMPLER_SETTERS(F_SetTexRepeat, SS_AddressU, SS_AddressV, SamplerValue::Repeat,
                "gpu_set_texrepeat() - should be passed a single parameter",
                "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)")
SAMPLER_SETTERS(F_SetTexMipFilter, SS_MipFilter, -1, SamplerValue::Int,
                "gpu_set_texmipfilter() - should be passed a single parameter",
                "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)")
SAMPLER_SETTERS(F_SetTexMipBias, SS_MipBias, -1, SamplerValue::Float,
                "gpu_set_texmipbias() - should be passed a single parameter",
                "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)")
SAMPLER_SETTERS(F_SetTexMinMip, SS_MinMip, -1, SamplerValue::Float,
                "gpu_set_texminmip() - should be passed a single parameter",
                "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)")
SAMPLER_SETTERS(F_SetTexMaxMip, SS_MaxMip, -1, SamplerValue::Float,
                "gpu_set_texmaxmip() - should be passed a single parameter",
                "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)")
SAMPLER_SETTERS(F_SetTexMaxAniso, SS_MaxAniso, -1, SamplerValue::Int,
                "gpu_set_texmaxaniso() - should be passed a single parameter",
                "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)")
SAMPLER_SETTERS(F_SetTexMipEnable, SS_MipEnable, -1, SamplerValue::Int,
                "gpu_set_texmipenable() - should be passed a single parameter",
                "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)")

// ---- getters --------------------------------------------------------------------------------------

uint32_t Render(int slot) { return StateManager_GetRenderState(slot); }

// A getter without a stage: its default, then the value unless arguments were given.
template <typename F>
void Get(ScriptValue& result, int argc, double fallback, const char* message, F value) {
    // The fallback goes in first, so a call with a wrong count still returns a number. The
    // callback overwrites it, and runs only once the count has been accepted.
    Result_SetReal(result, fallback);
    if (argc != 0) {
        Error_Report(message, false);
        return;
    }
    value(result);
}

// A getter of one stage: default, an argument count other than 1 reported, a bad stage kept.
template <typename F>
void GetStage(ScriptValue& result, int argc, ScriptValue* args, double fallback, const char* message, F value) {
    // The fallback is also what the script sees for a stage out of range, which is not reported;
    // only a wrong argument count is.
    Result_SetReal(result, fallback);
    if (argc != 1) {
        Error_Report(message, false);
        return;
    }
    const int32_t stage = VLGetInt32(args, 0);
    if (StageInRange(stage)) value(result, stage);
}

// Expression sits inside a lambda, so the state is read after the argument check and not when Get
// is called. The lambda captures nothing, so Expression can use only constants and namespace-level
// functions such as Render.
#define RENDER_GETTER(Name, Expression, Message)                                                                  \
    void Name(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue*) {                                   \
        Get(r, argc, 0, Message, [](ScriptValue& out) { Result_SetReal(out, static_cast<double>(Expression)); }); \
    }

// The enable getters reduce the stored word to 1 or 0, while the others return it as it stands. A
// double holds each 32-bit unsigned value exactly, so the cast loses nothing.
RENDER_GETTER(F_GetBlendEnable, Render(RS_BlendEnable) != 0 ? 1 : 0,
              "gpu_get_blendenable() - shouldn't take any arguments")
RENDER_GETTER(F_GetZTestEnable, Render(RS_ZTestEnable) != 0 ? 1 : 0,
              "gpu_get_ztestenable() - shouldn't take any arguments")
RENDER_GETTER(F_GetZFunc, Render(RS_ZFunc), "gpu_get_zfunc() - shouldn't take any arguments")
RENDER_GETTER(F_GetZWriteEnable, Render(RS_ZWriteEnable) != 0 ? 1 : 0,
              "gpu_get_zwriteenable() - shouldn't take any arguments")
RENDER_GETTER(F_GetCullMode, Render(RS_CullMode), "gpu_get_cullmode() - shouldn't take any arguments")
RENDER_GETTER(F_GetBlendSrc, Render(RS_SrcBlend), "gpu_get_blendmode_src() - shouldn't take any arguments")
RENDER_GETTER(F_GetBlendDest, Render(RS_DestBlend), "gpu_get_blendmode_dest() - shouldn't take any arguments")
RENDER_GETTER(F_GetBlendSrcAlpha, Render(RS_SrcBlendAlpha),
              "gpu_get_blendmode_srcalpha() - shouldn't take any arguments")
RENDER_GETTER(F_GetBlendDestAlpha, Render(RS_DestBlendAlpha),
              "gpu_get_blendmode_destalpha() - shouldn't take any arguments")
RENDER_GETTER(F_GetAlphaTestEnable, Render(RS_AlphaTestEnable) != 0 ? 1 : 0,
              "gpu_get_alphatestenable() - shouldn't take any arguments")
RENDER_GETTER(F_GetAlphaTestRef, Render(RS_AlphaTestRef), "gpu_get_alphatestref() - shouldn't take any arguments")
RENDER_GETTER(F_GetAlphaTestFunc, Render(RS_AlphaTestFunc), "gpu_get_alphatestfunc() - shouldn't take any arguments")

int BlendMode() {
    const uint32_t s = Render(RS_SrcBlend), d = Render(RS_DestBlend);
    // A named mode needs equal colour and alpha factors. The comparison uses the factors and not
    // RS_SepAlphaEnable, so separate factors of 5, 6, 5, 6 still read as mode 0, while 5, 6, 2, 6
    // gives -1.
    if (s != Render(RS_SrcBlendAlpha) || d != Render(RS_DestBlendAlpha)) return -1;
    if (s == kBlendSrcAlpha && d == kBlendInvSrcAlpha) return 0;
    if (s == kBlendSrcAlpha && d == kBlendOne) return 1;
    if (s == kBlendSrcAlpha && d == kBlendInvSrcColour) return 2;
    if (s == kBlendZero && d == kBlendInvSrcColour) return 3;
    // Factor pairs set through the ext form that match none of the four modes end here.
    return -1;
}

void F_GetBlendMode(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue*) {
    Get(r, argc, -1, "gpu_get_blendmode() - shouldn't take any arguments",
        [](ScriptValue& out) { Result_SetReal(out, BlendMode()); });
}

void F_GetBlendModeExt(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue*) {
    Get(r, argc, -1, "gpu_get_blendmode_ext() - shouldn't take any arguments", [](ScriptValue& out) {
        // Get has already put -1 in out, so the value is released before it is rebuilt as an
        // array.
        ScriptValue_Free(&out);
        ScriptValue_MakeRealArray(
            &out, {static_cast<double>(Render(RS_SrcBlend)), static_cast<double>(Render(RS_DestBlend))});
    });
}

void F_GetBlendModeExtSepAlpha(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue*) {
    Get(r, argc, -1, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments", [](ScriptValue& out) {
        // The order of the four values is the order F_SetBlendModeExtSepAlpha takes them in, so a
        // script can save the factors and set them again. The same release as in the two-value
        // getter has to come first.
        ScriptValue_Free(&out);
        ScriptValue_MakeRealArray(
            &out, {static_cast<double>(Render(RS_SrcBlend)), static_cast<double>(Render(RS_DestBlend)),
                   static_cast<double>(Render(RS_SrcBlendAlpha)), static_cast<double>(Render(RS_DestBlendAlpha))});
    });
}

void F_GetColourWriteEnable(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue*) {
    Get(r, argc, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments", [](ScriptValue& out) {
        // The mask is read once so that the four flags come from the same state. A mask of 11
        // becomes 1, 1, 0, 1.
        const uint32_t mask = Render(RS_ColourWriteEnable);
        ScriptValue_Free(&out);
        ScriptValue_MakeRealArray(
            &out, {(mask & 1) ? 1.0 : 0.0, (mask & 2) ? 1.0 : 0.0, (mask & 4) ? 1.0 : 0.0, (mask & 8) ? 1.0 : 0.0});
    });
}

// The reading counterpart of SamplerValue: it picks how a stored sampler word is turned back into
// a script number, with Raw taking the place of Int.
enum class Shown { Raw, Float, Linear, Repeat };

// Linear is true only for a stored 1 and Repeat only for a stored 0. A filter word of 2, which
// gpu_set_state can store, therefore reads as 0 here although it isn't zero.
double SamplerShown(Shown shown, int stage, int state) {
    const uint32_t v = StateManager_GetSamplerState(stage, state);
    switch (shown) {
        case Shown::Float: return StateManager_BitsFloat(v);
        case Shown::Linear: return v == 1 ? 1 : 0;
        case Shown::Repeat: return v == 0 ? 1 : 0;
        default: return v;
    }
}

// The form without a stage reads stage 0 to stand for the rest. That matches after a plain setter,
// which writes each stage, but says nothing about stages changed later through an _ext setter.
#define SAMPLER_GETTERS(Name, State, Show, Fallback, Message, ExtMessage)                                             \
    void Name(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue*) {                                       \
        Get(r, argc, Fallback, Message, [](ScriptValue& out) { Result_SetReal(out, SamplerShown(Show, 0, State)); }); \
    }                                                                                                                 \
    void Name##Ext(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {                             \
        GetStage(r, argc, args, Fallback, ExtMessage,                                                                 \
                 [](ScriptValue& out, int stage) { Result_SetReal(out, SamplerShown(Show, stage, State)); });         \
    }

// The fallback is 0 for the two yes-or-no getters and -1 for the others. For the mip bias, -1 can
// also be a real value, so a script can't take it as proof of an error.
SAMPLER_GETTERS(F_GetTexFilter, SS_MagFilter, Shown::Linear, 0, "gpu_get_texfilter() - shouldn't take any arguments",
                "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index")
SAMPLER_GETTERS(F_GetTexRepeat, SS_AddressU, Shown::Repeat, 0, "gpu_get_texrepeat() - shouldn't take any arguments",
                "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index")
SAMPLER_GETTERS(F_GetTexMipFilter, SS_MipFilter, Shown::Raw, -1,
                "gpu_get_texmipfilter() - shouldn't take any arguments",
                "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index")
SAMPLER_GETTERS(F_GetTexMipBias, SS_MipBias, Shown::Float, -1, "gpu_get_texmipbias() - shouldn't take any parameters",
                "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index")
SAMPLER_GETTERS(F_GetTexMinMip, SS_MinMip, Shown::Float, -1, "gpu_get_texminmip() - shouldn't take any parameters",
                "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index")
SAMPLER_GETTERS(F_GetTexMaxMip, SS_MaxMip, Shown::Float, -1, "gpu_get_texmaxmip() - shouldn't take any parameters",
                "gpu_get_texmaxmip_ext() - should take stage index")
SAMPLER_GETTERS(F_GetTexMaxAniso, SS_MaxAniso, Shown::Raw, -1, "gpu_get_texmaxaniso() - shouldn't take any parameters",
                "gpu_get_texmaxaniso_ext() - should take stage index")
SAMPLER_GETTERS(F_GetTexMipEnable, SS_MipEnable, Shown::Raw, -1,
                "gpu_get_texmipenable() - shouldn't take any parameters",
                "gpu_get_texmipenable_ext() - should take stage index")

// ---- the state stack and the whole state as a map -------------------------------------------------

void F_PushState(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { StateManager_PushState(); }
// Push and pop leave the result and the arguments alone; keeping the calls paired is up to the
// script.
void F_PopState(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { StateManager_PopState(); }

// Turns a state word into the number stored in the map. From here on the plain name Shown means
// this function: the enum of the same name is hidden unless it is followed by :: or written as
// "enum Shown".
double Shown(uint32_t value, bool isFloat) { return isFloat ? StateManager_BitsFloat(value) : value; }

// Builds a new map on each call and returns its index. Nothing here destroys the map, so the
// script that receives the index has to.
void F_GetState(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, -1);
    // Held to the end of the function, so that creating the map, looking it up and filling it
    // happen under one lock.
    DsMutexHold hold;
    const int32_t index = DsMap_CreateWithPairs(0, nullptr);
    CDS_Map* map = DsMap_Find(index);
    // Leaves the -1 set above as the result when the new map can't be found.
    if (!map) return;
    for (const StateKey& k : kRenderKeys) map->AddKeyValue(k.key, Shown(Render(k.id), k.isFloat), nullptr);
    for (const StateKey& k : kSamplerKeys) {
        for (int stage = 0; stage < kSamplerStagesCount; ++stage) {
            // Each sampler value gets one entry per stage, such as "magfilter0" and "magfilter1".
            // ApplyStateEntry takes these names apart again, so the format must stay stem first,
            // then plain decimal digits.
            const std::string key = k.key + std::to_string(stage);
            map->AddKeyValue(key.c_str(), Shown(StateManager_GetSamplerState(stage, k.id), k.isFloat), nullptr);
        }
    }
    // The index replaces -1 only after the map has been filled.
    Result_SetReal(result, index);
}

// The inverse of Shown. Float slots narrow the map's double to float before taking its bits; the
// others go through a signed 32-bit integer and keep its bit pattern.
uint32_t StateWord(const ScriptValue& value, bool isFloat) {
    const double v = VLGetReal(&value, 0);
    return isFloat ? StateManager_FloatBits(static_cast<float>(v)) : static_cast<uint32_t>(Real_TruncToInt32(v));
}

// Applies one map entry to the state. Render keys are tried first by full name, then sampler stems
// by prefix. An entry that fits neither is ignored, so a map may carry unrelated keys.
void ApplyStateEntry(const DsMapEntry& entry) {
    // Maps can have keys that aren't strings. The type is tested before str is read, and str
    // before its text.
    if (!entry.key.IsString() || !entry.key.str || !entry.key.str->text) return;
    const char* key = entry.key.str->text;
    for (const StateKey& k : kRenderKeys) {
        if (std::strcmp(key, k.key) != 0) continue;
        StateManager_SetRenderState(k.id, StateWord(entry.value, k.isFloat));
        return;
    }
    for (const StateKey& k : kSamplerKeys) {
        const size_t length = std::strlen(k.key);
        // Only the stem is compared, since the stage number still follows it in the key. Once a
        // stem fits, the entry is settled below: each path from there returns and no later stem is
        // tried.
        if (std::strncmp(key, k.key, length) != 0) continue;
        const char* digits = key + length;
        // A stem without a stage, such as "magfilter", is dropped. The limit of three digits keeps
        // the number at 999 or less, so atoi can't overflow.
        if (*digits == '\0' || std::strlen(digits) > 3) return;
        for (const char* p = digits; *p; ++p) {
            // A sign or a letter rejects the key, so "magfilter-1" and "magfilter1x" change
            // nothing. The cast to unsigned char is needed because isdigit is undefined for
            // negative char values.
            if (!std::isdigit(static_cast<unsigned char>(*p))) return;
        }
        // "addressu2" leaves "2" and gives stage 2. Leading zeros are accepted, so "addressu02"
        // names the same stage. A number beyond the last stage is dropped by the range test that
        // follows.
        const int stage = std::atoi(digits);
        if (StageInRange(stage)) StateManager_SetSamplerState(stage, k.id, StateWord(entry.value, k.isFloat));
        return;
    }
}

// Applies the entries one by one, so slots the map doesn't mention keep their current values. A
// map with a few keys works as a partial update.
void F_SetState(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        Error_Report("gpu_set_state() - wrong number of arguments - should take ds_map", false);
        return;
    }
    bool found = false;
    {
        // The lock covers both the lookup and the walk, because the map pointer is used until
        // ForEach is done. The inner braces end the hold before the error report, and found
        // carries the outcome out of them.
        DsMutexHold hold;
        if (const CDS_Map* map = DsMap_Find(VLGetInt32(args, 0))) {
            found = true;
            map->ForEach([](const DsMapEntry& entry) { ApplyStateEntry(entry); });
        }
    }
    // Reported once the lock is given back.
    if (!found) Error_Report("gpu_set_state() - ds_map index is invalid", false);
}

// ---- flushes and the legacy switch ----------------------------------------------------------------

void F_DrawFlush(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The flush built-ins return 0, unlike the state setters, which return -1.
    Result_SetReal(result, 0);
    VertexBuilder_Flush();
}

void F_DrawTextureFlush(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, 0);
    // Vertices go first, because geometry still waiting to be drawn may use the textures that the
    // next call flushes.
    VertexBuilder_Flush();
    GR_Texture_FlushAll(false);
    // The message is built only when debug messages are wanted; the flush itself doesn't depend on
    // it.
    if (Debug_GameMessagesWanted()) Debug_AddMessagef(4, "Flushed all textures");
}

// Writes the same slot as gpu_set_blendenable but sets no result and doesn't look at argc. It
// reads args[0] directly, so it relies on being called with the one argument its rows declare.
void F_EnableAlphaBlend(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    StateManager_SetRenderState(RS_BlendEnable, static_cast<uint32_t>(VLGetInt32(args, 0)));
}

}  // namespace

// The functions above are local to this file, so scripts reach them only through these tables. The
// last number in a row is the argument count, and the setters check argc again themselves.
constexpr BuiltinRow kGPUStateBuiltins[] = {
    {"gpu_set_blendenable", F_SetBlendEnable, 1},
    {"gpu_set_ztestenable", F_SetZTestEnable, 1},
    {"gpu_set_zfunc", F_SetZFunc, 1},
    {"gpu_set_zwriteenable", F_SetZWriteEnable, 1},
};
// The built-ins are split over several tables because other built-ins come between them, as the
// notes on the next two tables say. Moving a row to another table changes its place in that
// sequence.
const BuiltinTable GPUState_Builtins = kGPUStateBuiltins;

// After gpu_set_fog (a lights-and-fog built-in).
constexpr BuiltinRow kGPUStateFromSetCullModeBuiltins[] = {
    {"gpu_set_cullmode", F_SetCullMode, 1},
    {"gpu_set_blendmode", F_SetBlendMode, 1},
    {"gpu_set_blendmode_ext", F_SetBlendModeExt, -1},
    {"gpu_set_blendmode_ext_sepalpha", F_SetBlendModeExtSepAlpha, -1},
    {"gpu_set_colorwriteenable", F_SetColourWriteEnable, -1},
    {"gpu_set_colourwriteenable", F_SetColourWriteEnable, -1},
    {"gpu_set_alphatestenable", F_SetAlphaTestEnable, 1},
    {"gpu_set_alphatestref", F_SetAlphaTestRef, 1},
    {"gpu_set_alphatestfunc", F_SetAlphaTestFunc, 1},
    {"gpu_set_texfilter", F_SetTexFilter, 1},
    {"gpu_set_texfilter_ext", F_SetTexFilterExt, 2},
    {"gpu_set_texrepeat", F_SetTexRepeat, 1},
    {"gpu_set_texrepeat_ext", F_SetTexRepeatExt, 2},
    {"gpu_set_tex_filter", F_SetTexFilter, 1},
    {"gpu_set_tex_filter_ext", F_SetTexFilterExt, 2},
    {"gpu_set_tex_repeat", F_SetTexRepeat, 1},
    {"gpu_set_tex_repeat_ext", F_SetTexRepeatExt, 2},
    {"gpu_set_tex_mip_filter", F_SetTexMipFilter, 1},
    {"gpu_set_tex_mip_filter_ext", F_SetTexMipFilterExt, 2},
    {"gpu_set_tex_mip_bias", F_SetTexMipBias, 1},
    {"gpu_set_tex_mip_bias_ext", F_SetTexMipBiasExt, 2},
    {"gpu_set_tex_min_mip", F_SetTexMinMip, 1},
    {"gpu_set_tex_min_mip_ext", F_SetTexMinMipExt, 2},
    {"gpu_set_tex_max_mip", F_SetTexMaxMip, 1},
    {"gpu_set_tex_max_mip_ext", F_SetTexMaxMipExt, 2},
    {"gpu_set_tex_max_aniso", F_SetTexMaxAniso, 1},
    {"gpu_set_tex_max_aniso_ext", F_SetTexMaxAnisoExt, 2},
    {"gpu_set_tex_mip_enable", F_SetTexMipEnable, 1},
    {"gpu_set_tex_mip_enable_ext", F_SetTexMipEnableExt, 2},
    {"gpu_get_blendenable", F_GetBlendEnable, 0},
    {"gpu_get_ztestenable", F_GetZTestEnable, 0},
    {"gpu_get_zfunc", F_GetZFunc, 0},
    {"gpu_get_zwriteenable", F_GetZWriteEnable, 0},
};
// The -1 rows belong to functions that go through ValuesOf, which accepts either separate values
// or one array, so no single count would fit. Several names share a function, such as both
// spellings of colour and the texfilter and tex_filter forms; a change to one function shows under
// each of its names. The table runs on into the first four getters.
const BuiltinTable GPUState_FromSetCullModeBuiltins = kGPUStateFromSetCullModeBuiltins;

// After gpu_get_fog (a lights-and-fog built-in).
constexpr BuiltinRow kGPUStateFromGetCullModeBuiltins[] = {
    {"gpu_get_cullmode", F_GetCullMode, 0},
    {"gpu_get_blendmode", F_GetBlendMode, 0},
    {"gpu_get_blendmode_ext", F_GetBlendModeExt, 0},
    {"gpu_get_blendmode_ext_sepalpha", F_GetBlendModeExtSepAlpha, 0},
    {"gpu_get_blendmode_src", F_GetBlendSrc, 0},
    {"gpu_get_blendmode_dest", F_GetBlendDest, 0},
    {"gpu_get_blendmode_srcalpha", F_GetBlendSrcAlpha, 0},
    {"gpu_get_blendmode_destalpha", F_GetBlendDestAlpha, 0},
    {"gpu_get_colorwriteenable", F_GetColourWriteEnable, 0},
    {"gpu_get_colourwriteenable", F_GetColourWriteEnable, 0},
    {"gpu_get_alphatestenable", F_GetAlphaTestEnable, 0},
    {"gpu_get_alphatestref", F_GetAlphaTestRef, 0},
    {"gpu_get_alphatestfunc", F_GetAlphaTestFunc, 0},
    {"gpu_get_texfilter", F_GetTexFilter, 0},
    {"gpu_get_texfilter_ext", F_GetTexFilterExt, 1},
    {"gpu_get_texrepeat", F_GetTexRepeat, 0},
    {"gpu_get_texrepeat_ext", F_GetTexRepeatExt, 1},
    {"gpu_get_tex_filter", F_GetTexFilter, 0},
    {"gpu_get_tex_filter_ext", F_GetTexFilterExt, 1},
    {"gpu_get_tex_repeat", F_GetTexRepeat, 0},
    {"gpu_get_tex_repeat_ext", F_GetTexRepeatExt, 1},
    {"gpu_get_tex_mip_filter", F_GetTexMipFilter, 0},
    {"gpu_get_tex_mip_filter_ext", F_GetTexMipFilterExt, 1},
    {"gpu_get_tex_mip_bias", F_GetTexMipBias, 0},
    {"gpu_get_tex_mip_bias_ext", F_GetTexMipBiasExt, 1},
    {"gpu_get_tex_min_mip", F_GetTexMinMip, 0},
    {"gpu_get_tex_min_mip_ext", F_GetTexMinMipExt, 1},
    {"gpu_get_tex_max_mip", F_GetTexMaxMip, 0},
    {"gpu_get_tex_max_mip_ext", F_GetTexMaxMipExt, 1},
    {"gpu_get_tex_max_aniso", F_GetTexMaxAniso, 1},
    {"gpu_get_tex_max_aniso_ext", F_GetTexMaxAnisoExt, 2},
    {"gpu_get_tex_mip_enable", F_GetTexMipEnable, 0},
    {"gpu_get_tex_mip_enable_ext", F_GetTexMipEnableExt, 1},
    {"gpu_push_state", F_PushState, 0},
    {"gpu_pop_state", F_PopState, 0},
    {"gpu_get_state", F_GetState, 0},
    {"gpu_set_state", F_SetState, 1},
};
// Holds the rest of the getters, again with double names for some, and then the push, pop and
// whole-state built-ins.
const BuiltinTable GPUState_FromGetCullModeBuiltins = kGPUStateFromGetCullModeBuiltins;

// Kept apart from the state tables because these two belong to the 3D group. Both take no
// arguments and neither checks argc.
constexpr BuiltinRow kGPUFlushBuiltins[] = {
    {"draw_texture_flush", F_DrawTextureFlush, 0},
    {"draw_flush", F_DrawFlush, 0},
};
const BuiltinTable GPUState_FlushBuiltins = kGPUFlushBuiltins;

// Two script names for one function, so they always behave alike.
constexpr BuiltinRow kGPULegacyBuiltins[] = {
    {"Velunor_EnableAlphaBlend", F_EnableAlphaBlend, 1},
    {"draw_enable_alphablend", F_EnableAlphaBlend, 1},
};
const BuiltinTable GPUState_LegacyBuiltins = kGPULegacyBuiltins;
