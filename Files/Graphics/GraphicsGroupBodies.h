#pragma once
// The bodies of the graphics group's rows (GraphicsRegistration.h) that areas built on the drawing front
// end define: the group lists them in its own order, so their declarations stand here, below the
// areas that define them.

#include "Files/Code/Code_Function.h"

// background_get_texture and background_get_uvs (Files/Background/Function_Background.cpp).
void F_BackgroundGetTexture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_BackgroundGetUvs(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The font, measuring and text-drawing names (Files/Font/Function_Font.cpp, Function_Text.cpp).
#define FONT_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
FONT_BUILTIN(F_FontGetUVs);
FONT_BUILTIN(F_FontGetTexture);
FONT_BUILTIN(F_StringWidth);
FONT_BUILTIN(F_StringHeight);
FONT_BUILTIN(F_StringWidthExt);
FONT_BUILTIN(F_StringHeightExt);
FONT_BUILTIN(F_DrawGetFont);
FONT_BUILTIN(F_DrawSetFont);
FONT_BUILTIN(F_DrawGetHAlign);
FONT_BUILTIN(F_DrawSetHAlign);
FONT_BUILTIN(F_DrawGetVAlign);
FONT_BUILTIN(F_DrawSetVAlign);
FONT_BUILTIN(F_DrawText);
FONT_BUILTIN(F_DrawTextExt);
FONT_BUILTIN(F_DrawTextTransformed);
FONT_BUILTIN(F_DrawTextExtTransformed);
FONT_BUILTIN(F_DrawTextColour);
FONT_BUILTIN(F_DrawTextTransformedColour);
FONT_BUILTIN(F_DrawTextExtColour);
FONT_BUILTIN(F_DrawTextExtTransformedColour);
#undef FONT_BUILTIN
