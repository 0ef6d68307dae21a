#pragma once
// The glyph cache of a dynamic font: one texture divided into equal slots, each holding one
// rasterised glyph. A glyph that needs drawing and has no slot takes the least recently assigned
// one; the glyph that held it is marked uncached and is rendered again when next needed.

#include <cstdint>
#include <vector>

#include "Files/Font/FontGlyph.h"

struct FT_FaceRec_;
struct TextureD3D;

struct GlyphSlot {
    GlyphSlot* next = nullptr;  // towards the tail (less recently assigned)
    GlyphSlot* previous = nullptr;
    FontGlyph* glyph = nullptr;  // null while free
    int x = 0, y = 0;
    uint64_t lastUsed = ~0ull;  // frame of the last lookup; none yet
};

class CGlyphCache {
public:
    CGlyphCache() = default;
    ~CGlyphCache();
    CGlyphCache(const CGlyphCache&) = delete;
    CGlyphCache& operator=(const CGlyphCache&) = delete;

    // A width × height texture (transparent white) with min(wanted, what fits) slots, at least one,
    // sized from the face's current size metrics. False when no texture could be made.
    bool Init(int width, int height, FT_FaceRec_* face, int wanted);
    // Gives the glyph the least recently assigned slot and renders it there. When that slot was
    // used in this frame, queued quads may still sample it: the batch is flushed first.
    GlyphSlot* Assign(FontGlyph* glyph, uint64_t frame, bool antialias);

    int TextureId() const { return m_textureId; }
    int SlotCount() const { return static_cast<int>(m_slots.size()); }
    int SlotWidth() const { return m_slotWidth; }
    int SlotHeight() const { return m_slotHeight; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const GlyphSlot* Head() const { return m_head; }
    // Frees the texture through the texture table (once).
    void FreeTexture();

private:
    void Unlink(GlyphSlot* slot);
    void PushHead(GlyphSlot* slot);
    void ClearRect(int x, int y, int width, int height);
    void Render(FontGlyph* glyph, const GlyphSlot& slot, bool antialias);

    FT_FaceRec_* m_face = nullptr;
    int m_textureId = -1;
    TextureD3D* m_texture = nullptr;
    int m_width = 0, m_height = 0;
    int m_slotWidth = 0, m_slotHeight = 0;
    int m_ascender = 0;  // whole pixels, rounded up
    std::vector<GlyphSlot> m_slots;
    GlyphSlot* m_head = nullptr;
    GlyphSlot* m_tail = nullptr;
};

// FreeType 26.6 values rounded up to whole pixels.
inline int FontCeil26_6(long value) { return static_cast<int>((value + 63) >> 6); }
