#pragma once
// Building, taking apart and mixing script colours (0xBBGGRR): linear merging and the HSV
// conversions, on the scale 0..255 for hue, saturation and value alike (hue 255 stands for 360°).

#include <cstdint>

struct ColourHSV {
    float hue, saturation, value;
};
// Three bytes in the order blue, green, red.
struct ColourBytes {
    uint8_t bytes[3];
};

// Per channel the nearest whole number (halves to even) of a·(1 − t) + b·t in single precision;
// the low 8 bits of each make the channel. No alpha.
uint32_t Colour_Merge(uint32_t a, uint32_t b, float t);
ColourHSV Colour_ClampHSV(float hue, float saturation, float value);
ColourBytes Colour_HSVToRGB(const ColourHSV& hsv);
uint32_t Colour_FromHSV(const ColourHSV& hsv);
// packed holds red in bits 16-23 and blue in bits 0-7.
ColourHSV Colour_RGBToHSV(uint32_t packed);
ColourHSV Colour_ToHSV(uint32_t colour);
ColourBytes Colour_StoreBytes(int red, int green, int blue);
uint32_t Colour_PackBytes(const ColourBytes& bytes);
