#pragma once
// The view that screen pixel reads map room positions through, and the pixel conversions of saved
// screens.

#include <cstdint>

// Sets byte 3 (alpha) of every pixel to 255.
void Image_ForceOpaque(uint8_t* pixels, int width, int height);
// Swaps bytes 0 and 2 of every pixel.
void Image_SwapRedBlue(uint8_t* pixels, int width, int height);
