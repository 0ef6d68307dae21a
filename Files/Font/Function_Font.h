#pragma once
// Script built-ins for fonts, text measuring and text drawing.

#include <cstdint>

class VLObjectBase;
struct ScriptValue;

// font_get_uvs, font_get_texture, string_width, string_height, string_width_ext and
// string_height_ext, in that order: members of the "Graphic.." group.
void Function_Font_RegisterGraphic();
// font_set_cache_size … font_get_dynamic_texture_size in the resource group's order: members of the
// "Resource.." group.
void Function_Font_RegisterResource();
// draw_text and its family, draw_set_font / draw_get_font and the alignment setters and getters,
// in table order: members of the "Graphic.." group.
void Function_Text_RegisterGraphic();

// The built-in variable font_texture_page_size: reads the dynamic texture size as a 64-bit
// integer; writing sets it.
bool GV_FontTexturePageSize(VLObjectBase* self, int32_t arrayIndex, ScriptValue* out);
bool SV_FontTexturePageSize(VLObjectBase* self, int32_t arrayIndex, const ScriptValue* value);
