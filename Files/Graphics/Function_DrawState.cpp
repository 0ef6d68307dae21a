/*
 * Gives scripts access to the drawing state. Most bodies convert their arguments and call the
 * draw-state or front-end module, which keeps the value; the draw-event, corner-id and SWF
 * settings are written straight into globals. A setting stays in force until another call changes
 * it, and the getters read it back from the same place. The rows are split into several small
 * tables so that registration can place each run among the other names of its group.
 */
#include "Files/Graphics/Function_DrawState.h"

#include <algorithm>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"

// The cast keeps all 32 bits, so a negative script number passes through as its bit pattern.
void F_DrawSetColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_SetColour(static_cast<uint32_t>(VLGetInt32(args, 0)));
}

void F_DrawGetColour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The top byte is masked off so that scripts see only the 24 colour bits: 0xFF0000FF comes
    // back as 255.
    Result_SetReal(result, Draw_GetColour() & 0xFFFFFFu);
}

void F_DrawSetAlpha(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_SetAlpha(VLGetFloat(args, 0));
}

void F_DrawGetAlpha(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Draw_GetAlpha());
}

void F_DrawSetCirclePrecision(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_SetCirclePrecision(VLGetInt32(args, 0));
}

void F_DrawGetCirclePrecision(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Draw_GetCirclePrecision());
}

void F_DrawSetBlendMode(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetBlendMode(VLGetInt32(args, 0));
}

// Takes two separate blend factors in script order, where the plain form takes a single mode
// number.
void F_DrawSetBlendModeExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetBlendModeExt(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

void F_DrawSetAlphaTest(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetAlphaTest(VLGetBool(args, 0));
}

void F_DrawSetAlphaTestRefValue(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetAlphaTestRef(VLGetInt32(args, 0));
}

void F_DrawGetAlphaTest(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Scripts receive a real 1 or 0, not a boolean value.
    Result_SetReal(result, GR_GetAlphaTest() ? 1.0 : 0.0);
}

void F_DrawGetAlphaTestRefValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, GR_GetAlphaTestRef());
}

// Four independent switches, read by position; all of them must be supplied, so one channel cannot
// be changed alone.
void F_DrawSetColourWriteEnable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetColourWriteEnable(VLGetBool(args, 0), VLGetBool(args, 1), VLGetBool(args, 2), VLGetBool(args, 3));
}

// draw_clear always clears opaque.
void F_DrawClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The top byte is forced to full, whatever the script passed there: 0x0000FF clears with
    // 0xFF0000FF.
    Draw_Clear(static_cast<uint32_t>(VLGetInt32(args, 0)) | 0xFF000000u);
}

// Unlike draw_clear, the alpha travels as a separate number and no opaque byte is added to the
// colour.
void F_DrawClearAlpha(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_ClearAlpha(static_cast<uint32_t>(VLGetInt32(args, 0)), VLGetFloat(args, 1));
}

// Writes a global switch that stays as set after the calling event ends.
void F_DrawEnableDrawEvent(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Run_DrawEnabled = VLGetBool(args, 0);
}

void F_ShaderEnableCornerId(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    g_DrawState.cornerIdMode = VLGetBool(args, 0);
}

void F_DrawEnableSwfAA(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    g_DrawState.swfAntialias = VLGetBool(args, 0);
}

void F_DrawSetSwfAALevel(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Values outside 0 to 1 are pulled to the nearer end, so 1.5 is stored as 1 and -0.2 as 0. The
    // bounds are float literals because std::clamp needs all three arguments to have one type.
    g_DrawState.swfAntialiasLevel = std::clamp(VLGetFloat(args, 0), 0.0f, 1.0f);
}

// Answers the stored level, which may differ from the number the script passed, since the setter
// limits it.
void F_DrawGetSwfAALevel(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, g_DrawState.swfAntialiasLevel);
}

// The graphic group's draw-state names stand in five runs between its other runs.
constexpr BuiltinRow kDrawEventBuiltins[] = {
    {"draw_enable_drawevent", F_DrawEnableDrawEvent, 1},
};
const BuiltinTable DrawState_DrawEventBuiltins = kDrawEventBuiltins;

// Both spellings point at the same body, so a change in behaviour reaches both names at once.
constexpr BuiltinRow kColourBuiltins[] = {
    {"draw_set_color", F_DrawSetColour, 1},  {"draw_set_colour", F_DrawSetColour, 1},
    {"draw_set_alpha", F_DrawSetAlpha, 1},   {"draw_get_color", F_DrawGetColour, 0},
    {"draw_get_colour", F_DrawGetColour, 0}, {"draw_get_alpha", F_DrawGetAlpha, 0},
};
const BuiltinTable DrawState_ColourBuiltins = kColourBuiltins;

// Each count covers the highest argument the body reads: the colour-write row has 4 because its
// body reads positions 0 to 3.
constexpr BuiltinRow kBlendBuiltins[] = {
    {"draw_set_blend_mode", F_DrawSetBlendMode, 1},
    {"draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2},
    {"draw_set_color_write_enable", F_DrawSetColourWriteEnable, 4},
    {"draw_set_colour_write_enable", F_DrawSetColourWriteEnable, 4},
    {"draw_set_alpha_test", F_DrawSetAlphaTest, 1},
    {"draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRefValue, 1},
    {"draw_get_alpha_test", F_DrawGetAlphaTest, 0},
    {"draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRefValue, 0},
    {"draw_clear", F_DrawClear, 1},
    {"draw_clear_alpha", F_DrawClearAlpha, 2},
};
const BuiltinTable DrawState_BlendBuiltins = kBlendBuiltins;

constexpr BuiltinRow kCirclePrecisionBuiltins[] = {
    {"draw_get_circle_precision", F_DrawGetCirclePrecision, 0},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1},
};
const BuiltinTable DrawState_CirclePrecisionBuiltins = kCirclePrecisionBuiltins;

// Stands in a table of its own because the corner-id name is registered apart from the other
// draw-state names.
constexpr BuiltinRow kCornerIdBuiltins[] = {
    {"shader_enable_corner_id", F_ShaderEnableCornerId, 1},
};
const BuiltinTable DrawState_CornerIdBuiltins = kCornerIdBuiltins;

// The switch and the level are independent: setting a level does not turn antialiasing on.
constexpr BuiltinRow kSwfBuiltins[] = {
    {"draw_enable_swf_aa", F_DrawEnableSwfAA, 1},
    {"draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1},
    {"draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0},
};
const BuiltinTable DrawState_SwfBuiltins = kSwfBuiltins;
