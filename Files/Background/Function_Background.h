#pragma once
// The background built-ins (background_* and the tileset texture queries).

#include "Files/Code/Code_Function.h"

// The resource group's rows, background_add … tileset_get_uvs.
extern const BuiltinTable Background_Builtins;

// background_get_texture and background_get_uvs: rows of the graphics group (Graphics_Builtins).
void F_BackgroundGetTexture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_BackgroundGetUvs(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
