#pragma once
// One glyph of a font: where its cell lies on the font's texture, how far the pen moves past it and
// where the cell sits relative to the pen. The 16 bytes below are the record as the game data file
// stores it (followed there by its kerning pairs); fonts made at run time use the same fields.

#include <cstdint>

struct FontGlyph {
    uint16_t code = 0;  // character code (16-bit: characters above 0xFFFF never match)
    int16_t x = 0;      // cell on the page entry; dynamic fonts: in the cache texture, -1 while not cached
    int16_t y = 0;
    int16_t width = 0;  // sprite fonts: the sprite frame drawn for the character
    int16_t height = 0;
    int16_t shift = 0;   // horizontal advance, unscaled pixels
    int16_t offset = 0;  // from the pen to the cell's left edge, unscaled pixels
    uint16_t kerningCount = 0;
    // (other character, amount) pairs. Carried, never applied: advances come from shift alone.
    const int16_t* kerning = nullptr;

    bool Cached() const { return !(x == -1 && y == -1); }
};

// Size of the fixed part of a glyph record in the game data file, and of one kerning pair.
constexpr uint32_t kGlyphRecordSize = 16;
constexpr uint32_t kKerningPairSize = 4;

// The character that stands in for every character a font lacks (WHITE VERTICAL RECTANGLE).
constexpr uint32_t kFallbackGlyphCode = 0x25AF;
