/*
 * Holds a font's glyph records, finds them by character code and measures text with them. Drawing
 * and measuring rest on FindGlyph, which searches the sorted pointers, substitutes the fallback
 * character and, for a dynamic font, makes sure the glyph has a cache slot stamped with the
 * current frame. Page entries are resolved on first request, and Clear returns the object to its
 * initial state for reuse or destruction.
 */
#include "Files/Font/Font_Class.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "Files/Font/FontServices.h"
#include "Files/Font/GlyphCache.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Platform/MemoryManager.h"

CFontZD::CFontZD() = default;

CFontZD::~CFontZD() { Clear(); }

void CFontZD::Clear() {
    Mem_Free(name);
    name = nullptr;
    // The order matters: the cache was set up with the face, so it goes first, and FreeType reads
    // the font file from fileData, so those bytes must outlive FT_Done_Face.
    cache.reset();  // frees the cache texture
    if (face) FT_Done_Face(face);
    face = nullptr;
    fileData.clear();
    fileData.shrink_to_fit();
    slotOfGlyph.clear();
    glyphs.clear();
    ownedGlyphs.clear();
    ownEntry.reset();
    if (ownTextureId >= 0) GR_Texture_Free(ownTextureId);
    ownTextureId = -1;
    pageEntry = nullptr;
    pageEntryFileOffset = 0;
    size = 12.0f;
    ascenderOffset = 0;
    bold = italic = false;
    charset = 0;
    antialias = 0;
    first = 32;
    last = 128;
    sprite = -1;
    pageWidth = pageHeight = 0;
    lineHeight = 0;
    texture = -1;
    scaleX = scaleY = 1.0f;
    texelInset = 0.0f;
}

void CFontZD::SetGlyphs(std::vector<FontGlyph> records) {
    // glyphs will point into this vector, so adding or removing records later would leave those
    // pointers dangling. The order is kept as given, and Search needs ascending codes.
    ownedGlyphs = std::move(records);
    glyphs.clear();
    lineHeight = 0;
    for (FontGlyph& g : ownedGlyphs) {
        glyphs.push_back(&g);
        lineHeight = std::max<int32_t>(lineHeight, g.height);
    }
}

const FontGlyph* CFontZD::Search(uint32_t code) const {
    if (code > 0xFFFF) return nullptr;
    // Without glyphs high starts at −1, so the loop is skipped and the result is null.
    int low = 0, high = static_cast<int>(glyphs.size()) - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        uint32_t here = glyphs[static_cast<size_t>(middle)]->code;
        if (here == code) return glyphs[static_cast<size_t>(middle)];
        if (code > here) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return nullptr;
}

int CFontZD::IndexOf(const FontGlyph* glyph) const {
    // Fonts whose records are stored in code order (dynamic fonts) index by position.
    if (!ownedGlyphs.empty() && glyph >= ownedGlyphs.data() && glyph < ownedGlyphs.data() + ownedGlyphs.size()) {
        size_t i = static_cast<size_t>(glyph - ownedGlyphs.data());
        if (i < glyphs.size() && glyphs[i] == glyph) return static_cast<int>(i);
    }
    auto at = std::find(glyphs.begin(), glyphs.end(), glyph);
    return at == glyphs.end() ? -1 : static_cast<int>(at - glyphs.begin());
}

const FontGlyph* CFontZD::FindGlyph(uint32_t code) {
    const FontGlyph* found = Search(code);
    // The recursion is one level deep: a missing 0x41 looks up 0x25AF, and if that is missing too
    // the result is null.
    if (!found) return code == kFallbackGlyphCode ? nullptr : FindGlyph(kFallbackGlyphCode);
    if (cache) {
        // Dynamic font: render on first need, then stamp the slot with this frame.
        auto* glyph = const_cast<FontGlyph*>(found);
        int index = IndexOf(found);
        const uint64_t frame = Font_Frame();
        if (!glyph->Cached()) {
            // The glyph that gives up the slot keeps a stale entry; it is uncached, so its next
            // lookup assigns it a slot again before the entry is read.
            GlyphSlot* slot = cache->Assign(glyph, frame, antialias != 0);
            if (index >= 0 && static_cast<size_t>(index) < slotOfGlyph.size())
                slotOfGlyph[static_cast<size_t>(index)] = slot;
        }
        if (index >= 0 && static_cast<size_t>(index) < slotOfGlyph.size() && slotOfGlyph[static_cast<size_t>(index)]) {
            // Every lookup refreshes the stamp, including those from GetShift and TextWidth, so
            // measuring text also renders its glyphs and marks them as used.
            slotOfGlyph[static_cast<size_t>(index)]->lastUsed = frame;
        }
    }
    return found;
}

int CFontZD::GetShift(uint32_t code) {
    const FontGlyph* g = FindGlyph(code);
    return g ? g->shift : 0;
}

int CFontZD::TextWidth(const uint32_t* characters) {
    if (!characters) return 0;
    float total = 0;
    for (const uint32_t* c = characters; *c; ++c) {
        const FontGlyph* g = FindGlyph(*c);
        // Truncating at each step makes the width depend on the running total: two glyphs of shift
        // 7 at scaleX 1.5 give 10, then 20, not 21.
        if (g) total = static_cast<float>(static_cast<int>(total + g->shift * scaleX));
    }
    return static_cast<int>(total);
}

int CFontZD::GetLineHeight() const { return static_cast<int>(lineHeight * scaleY); }

const TexturePageEntry* CFontZD::PageEntry() {
    if (!pageEntry && pageEntryFileOffset != 0) {
        pageEntry = TexturePage_AtFileOffset(pageEntryFileOffset);
        if (pageEntry) {
            // Cleared once the entry is found; until then each call tries the lookup again.
            pageEntryFileOffset = 0;
            pageWidth = pageEntry->w;
            pageHeight = pageEntry->h;
        }
    }
    return pageEntry;
}

FontTexture CFontZD::GetTexture() {
    FontTexture t;
    t.entry = PageEntry();
    if (!pageEntry) t.textureId = texture;
    return t;
}
