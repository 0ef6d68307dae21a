/*
 * Turns the chunk's bytes into one record per slot of its offset table: Font_ParseChunk walks the
 * table and ParseRecord follows each offset that isn't 0. Table positions count from the start of
 * the chunk, record and glyph positions from the start of the file. Kerning pointers and texts aim
 * into the file's bytes, so the file must outlive the records.
 */
#include "Files/Font/FontChunk.h"

#include <cstring>

// The sign bit tells the forms apart: 12 is the plain word 12, while 12.5 is stored as the bits of
// -12.5f (0xC1480000), a negative integer, and negated back here.
float FontRecord_DecodeSize(int32_t word, int version) {
    if (version >= 17 && word < 0) {
        float value;
        std::memcpy(&value, &word, sizeof value);
        return -value;
    }
    return static_cast<float>(word);
}

namespace {

bool ParseRecord(ChunkReader& chunk, int version, uint32_t at, FontChunkRecord& r) {
    const uint32_t countAt = FontRecord_GlyphCountAt(version);
    // Covers the fixed part up to and including the glyph count: 48 bytes from version 17, 44
    // before.
    if (!chunk.CheckFileRange(at, countAt + 4, "font record")) return false;
    r.fileOffset = at;
    r.assetName = chunk.Name(chunk.FileU32(at), "a font");
    r.typeface = chunk.Text(chunk.FileU32(at + 4));
    r.size = FontRecord_DecodeSize(chunk.FileI32(at + 8), version);
    r.bold = chunk.FileU32(at + 12) != 0;
    r.italic = chunk.FileU32(at + 16) != 0;
    // One word packs three fields: 0x03010041 gives first 65, charset 1 and antialias 2. Antialias
    // is stored plus one, so that a stored 1 means 0 and a stored 0 means left out.
    const uint32_t range = chunk.FileU32(at + 20);
    r.first = static_cast<int32_t>(range & 0xFFFF);
    if ((range >> 16) & 0xFF) r.charset = static_cast<int32_t>((range >> 16) & 0xFF);
    if (range >> 24) r.antialias = static_cast<int32_t>(range >> 24) - 1;
    r.last = chunk.FileI32(at + 24);
    r.pageEntryOffset = chunk.FileU32(at + 28);
    uint32_t bits = chunk.FileU32(at + 32);
    std::memcpy(&r.scaleX, &bits, 4);
    bits = chunk.FileU32(at + 36);
    std::memcpy(&r.scaleY, &bits, 4);
    r.ascenderOffset = version >= 17 ? chunk.FileI32(at + 40) : 0;
    const uint32_t count = chunk.FileU32(at + countAt);
    // Multiplied in 64 bits, since a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
    // pass. Checking before the reserve also bounds the memory a damaged count can ask for.
    if (!chunk.CheckFileRange(at + countAt + 4, static_cast<uint64_t>(count) * 4, "glyph list")) return false;
    r.glyphs.reserve(count);
    const uint8_t* file = chunk.Chunk().file->Data();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t g = chunk.FileU32(at + countAt + 4 + 4 * i);
        if (!chunk.CheckFileRange(g, kGlyphRecordSize, "glyph")) return false;
        FontGlyph glyph;
        glyph.code = chunk.FileU16(g);
        glyph.x = static_cast<int16_t>(chunk.FileU16(g + 2));
        glyph.y = static_cast<int16_t>(chunk.FileU16(g + 4));
        glyph.width = static_cast<int16_t>(chunk.FileU16(g + 6));
        glyph.height = static_cast<int16_t>(chunk.FileU16(g + 8));
        glyph.shift = static_cast<int16_t>(chunk.FileU16(g + 10));
        glyph.offset = static_cast<int16_t>(chunk.FileU16(g + 12));
        glyph.kerningCount = chunk.FileU16(g + 14);
        if (glyph.kerningCount &&
            !chunk.CheckFileRange(g + kGlyphRecordSize, uint64_t{glyph.kerningCount} * kKerningPairSize, "kerning")) {
            return false;
        }
        glyph.kerning = glyph.kerningCount ? reinterpret_cast<const int16_t*>(file + g + kGlyphRecordSize) : nullptr;
        r.glyphs.push_back(glyph);
    }
    return !chunk.Failed();
}

}  // namespace

bool Font_ParseChunk(ChunkReader& chunk, const GameFileInfo& info, std::vector<FontChunkRecord>& out) {
    out.clear();
    const uint32_t count = chunk.U32(0);
    // The count is checked against the chunk before it sizes the vector.
    if (!chunk.CheckCount(4, count, 4, "font offsets")) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = chunk.U32(4 + 4 * i);
        // An empty slot keeps its default record, so a record's index stays its position in the
        // table.
        if (at != 0 && !ParseRecord(chunk, info.bytecodeVersion, at, out[i])) return false;
    }
    return !chunk.Failed();
}
