/*
 * Exports the bodies that read and change the drawing state, together with the tables that name
 * them for scripts. The tables are separate because other runs of the same group are registered
 * between them, so joining two would move names within the group. Setters leave result untouched
 * and getters answer a real number. The state itself lives in the modules behind these calls, not
 * here.
 */
#pragma once
// The draw-state built-ins (colour, alpha, circle precision, blending, alpha test, colour writes,
// clears, the draw-event switch, corner ids, SWF settings). Colour names
// are registered twice on one body (color and colour).

#include "Files/Code/Code_Function.h"

// The graphic group's draw-state runs, in its order: draw_enable_drawevent; draw_set_color …
// draw_get_alpha; draw_set_blend_mode … draw_clear_alpha; the circle precision; the corner ids;
// draw_enable_swf_aa … draw_get_swf_aa_level.
extern const BuiltinTable DrawState_DrawEventBuiltins;
// Holds the colour and alpha names, setters and getters together.
extern const BuiltinTable DrawState_ColourBuiltins;
// Besides blending, this run carries the alpha test, the colour writes and the two clears.
extern const BuiltinTable DrawState_BlendBuiltins;
extern const BuiltinTable DrawState_CirclePrecisionBuiltins;
extern const BuiltinTable DrawState_CornerIdBuiltins;
extern const BuiltinTable DrawState_SwfBuiltins;

// The colour is passed on with all its bits, while the matching getter returns only the lower 24.
void F_DrawSetColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetAlpha(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetAlpha(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetCirclePrecision(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetCirclePrecision(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetBlendMode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetBlendModeExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Turns the test on or off; the value it compares with is set separately by the call below.
void F_DrawSetAlphaTest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetAlphaTestRefValue(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetAlphaTest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetAlphaTestRefValue(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Needs four arguments, one for each channel switch.
void F_DrawSetColourWriteEnable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Replaces the top byte of the given colour with full opacity; use the alpha form to clear to
// anything else.
void F_DrawClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawClearAlpha(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Changes a global flag, so its effect is not limited to the calling instance.
void F_DrawEnableDrawEvent(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShaderEnableCornerId(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawEnableSwfAA(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Limits the level to the range 0 to 1 before storing it, so the getter can return a different
// number from the one set.
void F_DrawSetSwfAALevel(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetSwfAALevel(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
