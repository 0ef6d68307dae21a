#pragma once
// The built-in default font's data, rendered at build time from a monospaced face that Debian
// ships (see DefaultFontGen_main.cpp): a PNG page and one glyph record per character 32 to 127.

#include <cstddef>
#include <cstdint>

struct DefaultFontGlyph {
    uint16_t code;
    int16_t x, y, width, height, shift, offset;
};

extern const uint8_t kDefaultFontImage[];
extern const size_t kDefaultFontImageSize;
extern const DefaultFontGlyph kDefaultFontGlyphs[];
extern const int kDefaultFontGlyphCount;
extern const char kDefaultFontTypeface[];
