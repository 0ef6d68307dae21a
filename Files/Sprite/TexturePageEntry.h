#pragma once
// A texture-page entry: where one image lies on a texture page. Game data stores these 22-byte
// records (eleven little-endian 16-bit fields) and sprites use them in place; sprites made at run
// time make their own entries, each covering a whole texture.

#include <cstdint>

struct TexturePageEntry {
    uint16_t x;
    uint16_t y;
    uint16_t width;   // of the trimmed image on the page
    uint16_t height;
    uint16_t xOffset;  // where the trimmed image starts inside the untrimmed one
    uint16_t yOffset;
    uint16_t cropWidth;  // the trimmed image's size before the page scaled it
    uint16_t cropHeight;
    uint16_t untrimmedWidth;
    uint16_t untrimmedHeight;
    uint16_t textureId;
};

static_assert(sizeof(TexturePageEntry) == 22, "texture-page entries are 22 bytes in the data file");

// How many times the page scaled the image down (crop width / width), at least 1 so that a damaged
// or odd entry never divides by zero.
inline int TexturePageEntry_ScaleFactor(const TexturePageEntry& entry) {
    if (entry.width == 0) return 1;
    int scale = entry.cropWidth / entry.width;
    return scale < 1 ? 1 : scale;
}
