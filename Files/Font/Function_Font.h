#pragma once
// Script built-ins for fonts, text measuring and text drawing.

#include <cstdint>

#include "Files/Code/Code_Function.h"

class VLObjectBase;

// font_set_cache_size … font_get_dynamic_texture_size in the resource group's order: members of the
// "Resource.." group.
extern const BuiltinTable Font_Builtins;

// The graphic group's font runs, each in its place between the group's others: font_get_uvs,
// font_get_texture, and string_width … string_height_ext.
extern const BuiltinTable Font_UvsBuiltins;
extern const BuiltinTable Font_TextureBuiltins;
extern const BuiltinTable Font_MeasureBuiltins;
// The graphic group's text runs (Function_Text.cpp): draw_get_font … draw_set_valign, and draw_text
// … draw_text_ext_transformed_colour.
extern const BuiltinTable Text_StateBuiltins;
extern const BuiltinTable Text_DrawBuiltins;

// The built-in variable font_texture_page_size: reads the dynamic texture size as a 64-bit
// integer; writing sets it.
bool GV_FontTexturePageSize(VLObjectBase* self, int32_t arrayIndex, ScriptValue* out);
bool SV_FontTexturePageSize(VLObjectBase* self, int32_t arrayIndex, const ScriptValue* value);

// The bodies of the graphic group's font, measuring and text names.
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
