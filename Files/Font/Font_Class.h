#pragma once
// CFontZD: a font as the text drawing sees it. Its glyphs are sorted by character code and drawn
// from one of three sources:
//   page fonts     a texture-page entry (fonts of the game data file and the built-in default fonts)
//   sprite fonts   one sprite frame per character (font_add_sprite)
//   dynamic fonts  a glyph-cache texture that FreeType fills as characters are first needed (font_add)

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Font/FontGlyph.h"

struct TexturePageEntry;
struct FT_FaceRec_;
class CGlyphCache;
struct GlyphSlot;

// What a font draws from: its page entry, or without one a texture id (-1 for none).
struct FontTexture {
    const TexturePageEntry* entry = nullptr;
    int textureId = -1;
};

class CFontZD {
public:
    CFontZD();
    virtual ~CFontZD();
    CFontZD(const CFontZD&) = delete;
    CFontZD& operator=(const CFontZD&) = delete;

    // Frees what the font owns and resets it: size 12, not bold or italic, ascender 0, scale 1,
    // characters 32 to 128, no sprite, no texture, inset 0, line height 0, no glyphs.
    void Clear();

    // ---- glyphs --------------------------------------------------------------------------------
    // Binary search by code; a character the font lacks falls back to 0x25AF (once: the fallback
    // itself has none). Dynamic fonts render a glyph found directly into their cache when needed.
    const FontGlyph* FindGlyph(uint32_t code);
    int GetShift(uint32_t code);  // 0 for a character without glyph
    // Scaled advance of a zero-terminated line, truncated to a whole number after every character.
    int TextWidth(const uint32_t* characters);
    // The tallest glyph height × scale y, truncated.
    int GetLineHeight() const;
    FontTexture GetTexture();
    // The page entry, looked up by its file offset on first use (the FONT chunk may come before
    // the page entries are loaded); its w and h become the page size.
    const TexturePageEntry* PageEntry();
    int GlyphCount() const { return static_cast<int>(glyphs.size()); }
    const FontGlyph* GlyphAt(int i) const { return glyphs[static_cast<size_t>(i)]; }

    // ---- construction ----------------------------------------------------------------------------
    // Takes over glyph records (sorted or not, as given) and sets the line height from them.
    void SetGlyphs(std::vector<FontGlyph> records);
    // A sprite font (the characters are UTF-8, one per frame). Empty when the sprite is missing
    // or has no texture-page frames.
    void CreateFromSprite(int sprite, const char* characters, bool proportional, int separation);
    // A dynamic font; without a usable file it has no glyphs.
    void CreateFromFile(const char* fileName, float size, bool bold, bool italic, int first, int last);

    // ---- drawing one line (the layout has already split the text) --------------------------------
    void Draw(float x, float y, const uint32_t* characters, uint32_t colour, float alpha);
    void DrawColour(float x, float y, const uint32_t* characters, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                    float alpha);
    void DrawTransformed(float x, float y, const uint32_t* characters, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha);
    void DrawTransformedColour(float x, float y, const uint32_t* characters, float xscale, float yscale, float angle,
                               uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    // ---- fields --------------------------------------------------------------------------------
    char* name = nullptr;  // owned: typeface, file name, or "debug"; null for sprite fonts
    float size = 12.0f;
    int32_t ascenderOffset = 0;
    bool bold = false;
    bool italic = false;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32;
    int32_t last = 128;
    int32_t sprite = -1;
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    int32_t lineHeight = 0;  // tallest glyph, unscaled
    int32_t texture = -1;    // the glyph cache's texture id (dynamic fonts)
    const TexturePageEntry* pageEntry = nullptr;
    uint32_t pageEntryFileOffset = 0;  // 0: none, or already resolved
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float texelInset = 0.0f;  // 0.5 for the legacy default font

    std::vector<FontGlyph*> glyphs;              // sorted by code
    std::vector<FontGlyph> ownedGlyphs;          // the records glyphs point at
    std::unique_ptr<TexturePageEntry> ownEntry;  // the default fonts' whole-image entry
    int32_t ownTextureId = -1;                   // the default fonts' page texture, freed with the font

    // Dynamic fonts.
    std::vector<uint8_t> fileData;  // the whole font file, alive while FreeType reads it
    FT_FaceRec_* face = nullptr;
    std::unique_ptr<CGlyphCache> cache;
    std::vector<GlyphSlot*> slotOfGlyph;  // by glyph index; null while not cached

private:
    bool LoadFreeType();
    int IndexOf(const FontGlyph* glyph) const;
    const FontGlyph* Search(uint32_t code) const;
};
