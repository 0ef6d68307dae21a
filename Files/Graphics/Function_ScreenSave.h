#pragma once
// The screen built-ins: saving the screen, or a part of it, as a PNG file, and reading one pixel.

#include "Files/Code/Code_Function.h"

// screen_save, screen_save_part, draw_getpixel, draw_getpixel_ext.
extern const BuiltinTable ScreenSave_Builtins;

void F_ScreenSave(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ScreenSavePart(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetPixel(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetPixelExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
