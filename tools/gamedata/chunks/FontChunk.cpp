// "FONT" (fonts with their glyph tables, drawn from texture-page entries).
//
// {"tag": "FONT", "fonts": [null (an empty slot) or {"name", "typeface" (the name), "size" (12;
//   a fraction needs bytecode version 17), "bold", "italic" (false), "first" (32), "last" (127),
//   "charset" (0), "antialias" (none), "entry" (index of a TPAG entry; none), "scale_x", "scale_y"
//   (1), "ascender" (0; version 17 on), "glyphs": [{"code" or "char" (one character), "x", "y",
//   "w", "h", "shift" (w), "offset" (0), "kerning": [other, amount, other, amount …]}]}]}
// Glyphs are written in character order, as the runner's lookup requires.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Font/FontChunk.h"
#include "Files/Support/Support_UTF8.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// Builds the font chunk from its description and prints a parsed one. WriteFonts writes a table of
// font references, then for each font its record, a table of glyph references and the glyph
// records. ReadGlyph turns each glyph description into a GlyphDesc first, because the glyphs have
// to be sorted before any of them is written. The bytecode version in the build context decides
// how SizeWord may store a size and whether an ascender is written, so it must be set before this
// chunk is built.
struct GlyphDesc {
    uint32_t code = 0;
    int16_t x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0;
    std::vector<int64_t> kerning;
};

// Reads an integer and checks its range before narrowing it, so 40000 is an error and does not
// become a negative coordinate.
int16_t Field16(DescObject& object, const char* key, int64_t fallback) {
    int64_t value = object.Int(key, fallback);
    if (value < INT16_MIN || value > INT16_MAX) object.Fail(std::string("\"") + key + "\" does not fit 16 bits");
    return static_cast<int16_t>(value);
}

GlyphDesc ReadGlyph(DescObject& g) {
    GlyphDesc d;
    // "char" takes precedence; "code" is required only when it is absent.
    if (g.Has("char")) {
        std::string text = g.RequiredString("char");
        const char* cursor = text.c_str();
        d.code = UTF8_DecodeChar(&cursor);
        // Decoding moves the cursor past one character, so anything left means there were more:
        // "ab" stops at "b" and fails. The empty string has nothing left over and needs its own
        // test.
        if (text.empty() || *cursor) g.Fail("\"char\" is one character");
    } else {
        d.code = static_cast<uint32_t>(g.RequiredInt("code"));
    }
    // The code is stored in a 16-bit field, so 65535 is the highest that fits and 70000 is
    // refused.
    if (d.code > 0xFFFF) g.Fail("a glyph's character must fit 16 bits");
    d.x = Field16(g, "x", 0);
    d.y = Field16(g, "y", 0);
    d.w = Field16(g, "w", 0);
    d.h = Field16(g, "h", 0);
    // Must come after "w" is read, since the width is the default advance: a glyph with w 5 and no
    // "shift" gets 5.
    d.shift = Field16(g, "shift", d.w);
    d.offset = Field16(g, "offset", 0);
    d.kerning = g.Ints("kerning");
    if (d.kerning.size() % 2) g.Fail("\"kerning\" holds pairs: other character, amount");
    g.Finish();
    return d;
}

// Encodes the size in one word. A whole size is stored as an integer, 12 as 12. A fraction is
// stored as the bits of the negated float, so 9.5 becomes -9.5f, or 0xC1180000, whose set top bit
// keeps it apart from a positive whole size.
uint32_t SizeWord(DescObject& font, double size, int version) {
    if (size == std::floor(size)) return static_cast<uint32_t>(static_cast<int32_t>(size));
    if (version < 17) font.Fail("a fractional \"size\" needs bytecode version 17 or more");
    float negative = -static_cast<float>(size);
    uint32_t bits;
    std::memcpy(&bits, &negative, 4);
    return bits;
}

void WriteFonts(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    auto fonts = entry.Objects("fonts");
    entry.Finish();
    const int version = context.bytecodeVersion;
    blob.U32(static_cast<uint32_t>(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i]) {
            blob.Ref(AtLabel("FONT#" + std::to_string(i)));
        } else {
            blob.U32(0);
        }
    }
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (!fonts[i]) continue;
        const std::string label = "FONT#" + std::to_string(i);
        // The new path puts the font's index into error messages, as in "fonts[0].entry".
        DescObject font = fonts[i]->Renamed(entry.Path() + " fonts[" + std::to_string(i) + "]");
        std::string name = font.RequiredString("name");
        blob.Label(label);
        blob.TextRef(name);
        blob.TextRef(font.String("typeface", name));
        blob.U32(SizeWord(font, font.Number("size", 12), version));
        blob.U32(font.Bool("bold", false) ? 1 : 0);
        blob.U32(font.Bool("italic", false) ? 1 : 0);
        uint32_t first = static_cast<uint32_t>(font.Int("first", 32)) & 0xFFFF;
        uint32_t charset = static_cast<uint32_t>(font.Int("charset", 0)) & 0xFF;
        // Stored one higher so that zero can stand for "none": an explicit 0 is written as 1, and
        // a missing key as 0.
        uint32_t antialias = font.Has("antialias") ? (static_cast<uint32_t>(font.Int("antialias", 0)) + 1) & 0xFF : 0;
        // Three values share this word: the first character in bits 0 to 15, the charset in 16 to
        // 23 and the antialias value in 24 to 31. With 32, 0 and an explicit antialias of 0 it is
        // 0x01000020.
        blob.U32(first | charset << 16 | antialias << 24);
        blob.I32(static_cast<int32_t>(font.Int("last", 127)));
        if (font.Has("entry")) {
            int64_t index = font.RequiredIndex("entry", IndexTable::TexturePage);
            if (index < 0) font.Fail("\"entry\" is the index of a TPAG entry");
            // The label is not defined in this chunk; it belongs to the texture-page entry with
            // that index.
            blob.Ref(AtLabel("TPAG#" + std::to_string(index)));
        } else {
            blob.U32(0);
        }
        blob.F32(static_cast<float>(font.Number("scale_x", 1)));
        blob.F32(static_cast<float>(font.Number("scale_y", 1)));
        // Read for every version so that a nonzero value in an older file is reported instead of
        // being lost. The extra word moves the glyph count from byte 40 of the record to byte 44.
        int64_t ascender = font.Int("ascender", 0);
        if (version >= 17) {
            blob.I32(static_cast<int32_t>(ascender));
        } else if (ascender != 0) {
            font.Fail("\"ascender\" needs bytecode version 17 or more");
        }
        std::vector<GlyphDesc> glyphs;
        auto items = font.Objects("glyphs");
        for (size_t j = 0; j < items.size(); ++j) {
            if (!items[j]) font.Fail("glyphs[" + std::to_string(j) + "] must be an object");
            DescObject g = items[j]->Renamed(font.Path() + " glyphs[" + std::to_string(j) + "]");
            glyphs.push_back(ReadGlyph(g));
        }
        font.Finish();
        // Sorting comes before the labels are given out, so glyph label 0 is the lowest code.
        // Being stable, it keeps glyphs with equal codes in the order of the description.
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [](const GlyphDesc& a, const GlyphDesc& b) { return a.code < b.code; });
        blob.U32(static_cast<uint32_t>(glyphs.size()));
        for (size_t j = 0; j < glyphs.size(); ++j) blob.Ref(AtLabel(label + ".glyph#" + std::to_string(j)));
        for (size_t j = 0; j < glyphs.size(); ++j) {
            const GlyphDesc& g = glyphs[j];
            blob.Label(label + ".glyph#" + std::to_string(j));
            blob.U16(static_cast<uint16_t>(g.code));
            // Negative values go out in two's complement, so an offset of -1 is written as 0xFFFF.
            for (int16_t v : {g.x, g.y, g.w, g.h, g.shift, g.offset}) blob.U16(static_cast<uint16_t>(v));
            // The count is in pairs, not numbers: [66, -2] gives 1, followed by the two values.
            blob.U16(static_cast<uint16_t>(g.kerning.size() / 2));
            for (int64_t k : g.kerning) blob.U16(static_cast<uint16_t>(k));
        }
    }
}

bool DumpFonts(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    std::vector<FontChunkRecord> fonts;
    if (!Font_ParseChunk(chunk, info, fonts)) return false;
    out.Line("fonts %zu (glyph count at record offset %u)", fonts.size(),
             FontRecord_GlyphCountAt(info.bytecodeVersion));
    for (size_t i = 0; i < fonts.size(); ++i) {
        const FontChunkRecord& f = fonts[i];
        // A file offset of zero marks a slot that was null when the chunk was written.
        if (f.fileOffset == 0) {
            out.Line("%zu empty", i);
            continue;
        }
        out.Line(
            "%zu at %u %s typeface %s size %g%s%s chars %d-%d charset %d antialias %d entry at %u scale %g,%g "
            "ascender %d glyphs %zu",
            i, f.fileOffset, DumpText::Quote(f.assetName).c_str(), DumpText::Quote(f.typeface).c_str(), f.size,
            f.bold ? " bold" : "", f.italic ? " italic" : "", f.first, f.last, f.charset, f.antialias,
            f.pageEntryOffset, f.scaleX, f.scaleY, f.ascenderOffset, f.glyphs.size());
        for (const FontGlyph& g : f.glyphs) {
            out.Line("  %u: x %d y %d w %d h %d shift %d offset %d kerning %u", g.code, g.x, g.y, g.width, g.height,
                     g.shift, g.offset, g.kerningCount);
        }
    }
    return true;
}

}  // namespace

extern const ChunkModule kFontsModule = {{"FONT", nullptr}, WriteFonts, DumpFonts};
