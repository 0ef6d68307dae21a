#pragma once
// The FONT chunk of the game data file: u32 font count, then the file offset of each font record
// (0: an empty slot). A record holds its names, size, style, character range, texture-page entry,
// scale, from format version 17 an ascender offset, and the offsets of its glyph records in
// ascending character order.

#include <cstdint>
#include <vector>

#include "Files/Font/FontGlyph.h"
#include "Files/File/ChunkReceiver.h"

struct FontChunkRecord {
    uint32_t fileOffset = 0;          // 0: empty slot
    const char* assetName = nullptr;  // texts point into the file
    const char* typeface = nullptr;
    float size = 0.0f;
    bool bold = false;
    bool italic = false;
    int32_t first = 0;
    int32_t charset = -1;    // -1 when the record leaves it out (bits 16-23 zero)
    int32_t antialias = -1;  // -1 when the record leaves it out (bits 24-31 zero)
    int32_t last = 0;
    uint32_t pageEntryOffset = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t ascenderOffset = 0;
    std::vector<FontGlyph> glyphs;  // in file order; kerning pairs point into the file
};

// Where the glyph count stands in a font record of a format (bytecode) version.
constexpr uint32_t FontRecord_GlyphCountAt(int version) { return version >= 17 ? 44 : 40; }
// The size word: whole points; from version 17 a negative word is the bit pattern of a float
// with its sign flipped.
float FontRecord_DecodeSize(int32_t word, int version);

// Reads the whole chunk. False (with the reader failed) when a record, name or glyph lies
// outside the file.
bool Font_ParseChunk(ChunkReader& chunk, const GameFileInfo& info, std::vector<FontChunkRecord>& out);
