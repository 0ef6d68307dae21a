#pragma once
// Small helpers on colour words (red in the low byte, then green, blue, and alpha in the top byte).

#include <cstdint>

// alpha clamped to 0..1, × 255, truncated.
int Colour_AlphaToByte(double alpha);
// The low 24 bits of colour with alphaByte on top.
uint32_t Colour_WithAlpha(uint32_t colour, uint32_t alphaByte);
// Per colour byte: the nearest whole number to a · (1 − t) + b · t. The result has no alpha byte.
uint32_t Colour_Lerp(uint32_t a, uint32_t b, double t);
