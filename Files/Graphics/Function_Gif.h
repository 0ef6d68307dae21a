#pragma once
// Animated GIF recording: gif_add_surface, gif_save, gif_save_buffer, gif_open (newer model only,
// in the misc group). Frames are encoded by giflib into a script buffer, which gif_save writes into
// the save area and gif_save_buffer hands to the script.

#include <cstdint>

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Gif_Builtins;

// The fixed 256-colour palette: 8 levels of red and green, 4 of blue.
uint8_t Gif_FixedIndex(uint8_t red, uint8_t green, uint8_t blue);

// Learned palette of one frame: `pixels` are width × height words, red in the lowest byte.
// Writes 256 RGB triples into palette and one index per pixel into raster. The caller makes sure
// there are at least 503 pixels.
void Gif_LearnPalette(const uint32_t* pixels, int count, uint8_t palette[256][3], uint8_t* raster);

// Closes every open recording and frees its buffer.
void Gif_FreeAll();
