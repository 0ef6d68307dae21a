#pragma once
// The draw-state built-ins (colour, alpha, circle precision, blending, alpha test, colour writes,
// clears, the draw-event switch, corner ids, SWF settings, draw_self). Colour names
// are registered twice on one body (color and colour).

#include "Files/Code/Code_Function.h"

void F_DrawSetColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetAlpha(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetAlpha(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetCirclePrecision(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetCirclePrecision(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetBlendMode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetBlendModeExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetAlphaTest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetAlphaTestRefValue(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetAlphaTest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetAlphaTestRefValue(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetColourWriteEnable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawClearAlpha(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawEnableDrawEvent(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShaderEnableCornerId(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawEnableSwfAA(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSetSwfAALevel(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetSwfAALevel(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSelf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
