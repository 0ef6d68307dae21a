#pragma once
// Script built-ins for fonts, text measuring and text drawing.

#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Graphics/GraphicsGroupBodies.h"

class VLObjectBase;

// font_set_cache_size … font_get_dynamic_texture_size in the resource group's order: members of the
// "Resource.." group. The font, measuring and text-drawing names of the "Graphic.." group are rows
// of the drawing's tables (GraphicsRegistration.h; bodies below).
extern const BuiltinTable Font_Builtins;

// The built-in variable font_texture_page_size: reads the dynamic texture size as a 64-bit
// integer; writing sets it.
bool GV_FontTexturePageSize(VLObjectBase* self, int32_t arrayIndex, ScriptValue* out);
bool SV_FontTexturePageSize(VLObjectBase* self, int32_t arrayIndex, const ScriptValue* value);

// The bodies of the "Graphic.." group's font and text names are declared with that group's table
// (Files/Graphics/GraphicsGroupBodies.h).
