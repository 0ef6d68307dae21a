#pragma once
// The view that screen pixel reads map room positions through, and the pixel conversions of saved
// screens.

#include <cstdint>

// The view being drawn (view_current), through which draw_getpixel maps room positions to the
// window. Room drawing installs its own; until then view 0.
extern int (*g_CurrentViewHook)();

// Sets byte 3 (alpha) of every pixel to 255.
void Image_ForceOpaque(uint8_t* pixels, int width, int height);
// Swaps bytes 0 and 2 of every pixel.
void Image_SwapRedBlue(uint8_t* pixels, int width, int height);
