/*
 * Creates dynamic fonts: loads a font file, opens it with FreeType and records the metrics of its
 * characters without keeping any bitmaps. CreateFromFile resets the font and stores the settings,
 * then LoadFreeType builds the sorted records and a glyph cache, from which FindGlyph later
 * requests each glyph. Font_InitFreeType has to run first, as without a library every load fails.
 * The antialiasing and texture-size settings are read at creation, so changing them does not alter
 * existing fonts.
 */
#include "Files/Font/Font_FreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/GlyphCache.h"
#include "Platform/MemoryManager.h"

namespace {

FT_Library g_library = nullptr;
bool g_antialias = true;
int g_dynamicTextureSize = 1024;
constexpr FT_UInt kDpi = 96;

char* CopyText(const char* text) {
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Mem_Alloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

void Font_InitFreeType() {
    // FT_Done_FreeType also destroys the faces opened from the library, so fonts holding a face
    // must be cleared before this is called again.
    if (g_library) FT_Done_FreeType(g_library);
    g_library = nullptr;
    FT_Error error = FT_Init_FreeType(&g_library);
    if (error != 0) {
        ReleaseConsole->Output("Error while initialising FreeType %d\n", error);
        g_library = nullptr;
    }
}

FT_LibraryRec_* Font_FreeTypeLibrary() { return g_library; }
void Font_SetAntialiasing(bool enable) { g_antialias = enable; }
bool Font_GetAntialiasing() { return g_antialias; }
void Font_SetDynamicTextureSize(int size) { g_dynamicTextureSize = size; }
int Font_GetDynamicTextureSize() { return g_dynamicTextureSize; }
// FreeType's 26.6 format counts 64ths: 10.5 points become 672, and anything finer than 1/64 is cut
// off.
long Font_CharSize26_6(float points) { return static_cast<long>(points * 64.0f); }

void CFontZD::CreateFromFile(const char* fileName, float pointSize, bool isBold, bool isItalic, int firstChar,
                             int lastChar) {
    Clear();
    name = CopyText(fileName ? fileName : "");
    size = pointSize;
    bold = isBold;
    italic = isItalic;
    // The range serves to size the cache; LoadFreeType records the face's characters whether or
    // not they lie inside it.
    first = std::max(firstChar, 0);
    last = std::min(lastChar, 255);
    antialias = g_antialias ? 3 : 0;
    texelInset = 0.0f;
    LoadFreeType();
}

bool CFontZD::LoadFreeType() {
    int64_t length = 0;
    uint8_t* bytes = name[0] ? LoadSave_LoadFoundFile(name, &length) : nullptr;
    if (!bytes) {
        ReleaseConsole->Output("FreeType :: unable to find font file %s\n", name);
        return false;
    }
    // FT_New_Memory_Face does not copy its input, so the bytes move into the font, where they must
    // stay unchanged while the face is open.
    fileData.assign(bytes, bytes + length);
    Mem_Free(bytes);

    FT_Face opened = nullptr;
    FT_Error error =
        g_library ? FT_New_Memory_Face(g_library, fileData.data(), static_cast<FT_Long>(fileData.size()), 0, &opened)
                  : FT_Err_Invalid_Library_Handle;
    if (error != 0) {
        ReleaseConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error, name);
        fileData.clear();
        return false;
    }
    face = opened;
    // Width 0 means the same as the height. At 96 dpi a 12-point font gets 16 pixels per em.
    error = FT_Set_Char_Size(face, 0, Font_CharSize26_6(size), kDpi, kDpi);
    if (error != 0) {
        ReleaseConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
        return false;
    }
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        ReleaseConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", error,
                               error);
        return false;
    }

    const FT_Size_Metrics& metrics = face->size->metrics;
    std::vector<FontGlyph> records;
    // Space is recorded even if the face does not map it. Its x and y stay 0, so Cached() is true
    // and this record asks for no cache slot.
    FontGlyph space;
    space.code = 32;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), 0) == 0) {
        space.shift = static_cast<int16_t>(FontCeil26_6(face->glyph->metrics.horiAdvance));
    }
    records.push_back(space);
    FT_UInt index = 0;
    // FreeType reports the end of the character map with glyph index 0.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
        if (code >= 0x10000) continue;
        FontGlyph g;
        g.code = static_cast<uint16_t>(code);
        // Marks the glyph as uncached, so FindGlyph renders it on first use. If loading fails
        // below, the record stays with zero metrics.
        g.x = g.y = -1;
        if (FT_Load_Glyph(face, index, 0) == 0) {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            g.width = static_cast<int16_t>(FontCeil26_6(m.width));
            // The cell reaches from the ascender line down to the glyph's bottom: ascender 20,
            // height 15 and bearing 12 pixels give 23, that is 3 below the baseline.
            g.height = static_cast<int16_t>(FontCeil26_6(metrics.ascender + m.height - m.horiBearingY));
            g.shift = static_cast<int16_t>(FontCeil26_6(m.horiAdvance));
            g.offset = static_cast<int16_t>(FontCeil26_6(m.horiBearingX));
        }
        if (code == 0x21) {
            DebugConsole->Output("Font character (%04x) glyph=%d width=%d, shift=%d, offset=%d\n",
                                 static_cast<unsigned>(code), index, g.width, g.shift, g.offset);
        }
        records.push_back(g);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; });
    const int count = static_cast<int>(records.size());
    SetGlyphs(std::move(records));
    // Replaces the tallest-cell height set by SetGlyphs with the face's own line spacing, so this
    // must follow that call.
    lineHeight = FontCeil26_6(metrics.height);

    // Cache texture: halved while it would hold more than four times the cells wanted.
    const long slotWidth = std::max(1, FontCeil26_6(metrics.max_advance));
    const long slotHeight = std::max(1, FontCeil26_6(metrics.height));
    const long cell = (slotWidth + 4) * (slotHeight + 4);
    // Characters 32 to 128 give a range of 96 and at most 97 cells; an empty or reversed range
    // falls back to all records.
    const int range = last - first > 0 ? last - first : count;
    const int wanted = std::min(count, range + 1);
    // With a 480-pixel cell and 97 wanted, the limit is 388 cells: 1024 holds 2184 and 512 holds
    // 546, so the side ends at 256, which holds 136.
    long side = g_dynamicTextureSize;
    while (side > 0 && side * side / cell > 4L * wanted) side /= 2;
    cache = std::make_unique<CGlyphCache>();
    if (!cache->Init(static_cast<int>(side), static_cast<int>(side), face, wanted)) {
        // Without a cache nothing can be drawn: the font keeps no glyphs.
        cache.reset();
        glyphs.clear();
        ownedGlyphs.clear();
        lineHeight = 0;
        return false;
    }
    // Indexed like glyphs, so it is sized after the records are sorted and handed over.
    slotOfGlyph.assign(glyphs.size(), nullptr);
    texture = cache->TextureId();
    texelInset = 0.0f;
    return true;
}
