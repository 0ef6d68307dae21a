#pragma once
// Saving the screen as PNG files and reading single pixels back from it.

#include <cstdint>

#include "Files/Code/Code_Function.h"

// The view being drawn (view_current), through which draw_getpixel maps room positions to the
// window. Room drawing installs its own; until then view 0.
extern int (*g_CurrentViewHook)();

// Sets byte 3 (alpha) of every pixel to 255.
void Image_ForceOpaque(uint8_t* pixels, int width, int height);
// Swaps bytes 0 and 2 of every pixel.
void Image_SwapRedBlue(uint8_t* pixels, int width, int height);

void F_ScreenSave(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ScreenSavePart(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetPixel(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawGetPixelExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
