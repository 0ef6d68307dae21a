#pragma once
// The palettes of recorded GIF frames: the fixed 256-colour one and one learned from a frame.

#include <cstdint>

// The fixed 256-colour palette: 8 levels of red and green, 4 of blue.
uint8_t Gif_FixedIndex(uint8_t red, uint8_t green, uint8_t blue);

// Learned palette of one frame: `pixels` are width × height words, red in the lowest byte.
// Writes 256 RGB triples into palette and one index per pixel into raster. The caller makes sure
// there are at least 503 pixels.
void Gif_LearnPalette(const uint32_t* pixels, int count, uint8_t palette[256][3], uint8_t* raster);
