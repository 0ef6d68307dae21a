/*
 * Builds the two default fonts from data compiled into the program. Each maker fills in the font's
 * settings, hands its glyph records to SetGlyphs and then creates a texture, which UsePage
 * attaches through an entry covering the whole image. If no texture can be had, the font is still
 * returned with its glyphs and metrics, but without a page.
 */
#include "Files/Font/Font_Default.h"

#include <cstring>

#include "Files/Font/DefaultFontData.h"
#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Platform/MemoryManager.h"

namespace {

// The copy comes from Mem_Alloc because CFontZD::Clear releases the name with Mem_Free.
char* CopyText(const char* text) {
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Mem_Alloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// An entry covering a whole width × height image on texture `id`.
std::unique_ptr<TexturePageEntry> WholeImageEntry(int id, int width, int height) {
    auto entry = std::make_unique<TexturePageEntry>();
    *entry = {};
    // x, y and the crop offsets stay 0 from the reset above, so glyph cells can be given directly
    // in image pixels.
    entry->w = entry->tw = entry->bw = static_cast<int16_t>(width);
    entry->h = entry->th = entry->bh = static_cast<int16_t>(height);
    entry->texture = static_cast<int16_t>(id);
    return entry;
}

void UsePage(CFontZD& font, int textureId, int width, int height) {
    // From here the font owns the texture and frees it in Clear. pageEntry merely points at
    // ownEntry, so the two must be replaced together.
    font.ownTextureId = textureId;
    font.ownEntry = WholeImageEntry(textureId, width, height);
    font.pageEntry = font.ownEntry.get();
    font.pageWidth = width;
    font.pageHeight = height;
}

}  // namespace

std::unique_ptr<CFontZD> Font_MakeBuiltinDefault() {
    auto font = std::make_unique<CFontZD>();
    font->Clear();
    font->name = CopyText(kDefaultFontTypeface);
    font->size = 11;
    font->bold = true;
    font->antialias = 2;
    font->first = 32;
    font->last = 127;
    std::vector<FontGlyph> glyphs;
    for (int i = 0; i < kDefaultFontGlyphCount; ++i) {
        const DefaultFontGlyph& d = kDefaultFontGlyphs[i];
        FontGlyph g;
        g.code = d.code;
        g.x = d.x, g.y = d.y, g.width = d.width, g.height = d.height, g.shift = d.shift, g.offset = d.offset;
        glyphs.push_back(g);
    }
    font->SetGlyphs(std::move(glyphs));
    int id = GR_Texture_CreateFromImage(kDefaultFontImage, kDefaultFontImageSize);
    TextureEntry* e = GR_Texture_GetLoaded(id);
    if (e) UsePage(*font, id, e->width, e->height);
    return font;
}

std::unique_ptr<CFontZD> Font_MakeLegacyDefault() {
    auto font = std::make_unique<CFontZD>();
    font->name = CopyText("debug");
    font->size = 10;
    font->antialias = 3;
    font->first = kLegacyFontFirst;
    font->last = kLegacyFontLast;
    font->texelInset = 0.5f;
    std::vector<FontGlyph> glyphs;
    // Both ends are included, and counting upwards yields the ascending codes that Search relies
    // on.
    for (int c = kLegacyFontFirst; c <= kLegacyFontLast; ++c) {
        FontGlyph g;
        g.code = static_cast<uint16_t>(c);
        BuiltinImages_LegacyFontGlyph(c, &g.x, &g.y, &g.width, &g.height);
        // Taken after the call above has filled in the width; with offset left at 0, neighbouring
        // cells touch without gap or overlap.
        g.shift = g.width;
        glyphs.push_back(g);
    }
    font->SetGlyphs(std::move(glyphs));
    int id = GR_Texture_AddExisting(GR_D3D_CreateEmbeddedTexture(kBuiltinImageLegacyFont), 256, 128);
    if (id >= 0) UsePage(*font, id, 256, 128);
    return font;
}
