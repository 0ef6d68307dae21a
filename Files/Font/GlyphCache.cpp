/*
 * Rasterises glyphs on demand into fixed-size slots of one texture and recycles the slots in order
 * of assignment. Init sizes the slots from the face, lays them out and links them into a list;
 * Assign takes the slot at the tail, moves it to the head, renders into the texture's pixel memory
 * and uploads that rectangle. The list pointers lead into m_slots, so that vector must not be
 * resized after Init. The face and the glyphs are borrowed and must outlive their use here.
 */
#include "Files/Font/GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "Files/Font/FontRender.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"

namespace {
// Glyph quads reach one pixel beyond their cell, so the gap keeps them from sampling a
// neighbouring slot.
constexpr int kGap = 2;
// Glyph pixels are white too and differ only in alpha, so filtering at a glyph's edge does not
// darken it.
constexpr uint32_t kClearPixel = 0x00FFFFFFu;  // white, transparent
}  // namespace

CGlyphCache::~CGlyphCache() { FreeTexture(); }

void CGlyphCache::FreeTexture() {
    if (m_textureId >= 0) GR_Texture_Free(m_textureId);
    // Resetting the id makes a second call, such as the destructor's, do nothing; the null texture
    // makes Assign return null.
    m_textureId = -1;
    m_texture = nullptr;
}

bool CGlyphCache::Init(int width, int height, FT_FaceRec_* face, int wanted) {
    m_face = face;
    const FT_Size_Metrics& metrics = face->size->metrics;
    // FreeType gives these in 64ths of a pixel: 641 becomes (641 + 63) >> 6 = 11.
    m_slotWidth = std::max(1, FontCeil26_6(metrics.max_advance));
    m_slotHeight = std::max(1, FontCeil26_6(metrics.height));
    m_ascender = FontCeil26_6(metrics.ascender);
    // A slot wider or taller than the texture can hold gets a texture large enough for one slot.
    width = std::max(width, m_slotWidth + 2 * kGap);
    height = std::max(height, m_slotHeight + 2 * kGap);
    m_textureId = GR_Texture_CreateRenderTarget(width, height, false, false, 0);
    m_texture = GR_Texture_Get(m_textureId);
    if (!m_texture || !m_texture->pixels) {
        FreeTexture();
        return false;
    }
    m_width = width, m_height = height;
    ClearRect(0, 0, m_texture->width, m_texture->height);

    // The 4 is a gap at both edges. A 256 × 256 texture with 12 × 16 slots holds 252 / 18 = 14
    // rows of 252 / 14 = 18 slots, 252 in all.
    int fit = ((height - 4) / (m_slotHeight + kGap)) * ((width - 4) / (m_slotWidth + kGap));
    // A texture enlarged for just one slot computes a fit of 0, because the division also counts
    // the gap after the slot; the lower bound of 1 covers that.
    int count = std::max(1, std::min(wanted, fit));
    m_slots.assign(static_cast<size_t>(count), GlyphSlot{});
    int x = kGap, y = kGap;
    for (int i = 0; i < count; ++i) {
        GlyphSlot& slot = m_slots[static_cast<size_t>(i)];
        slot.x = x, slot.y = y;
        slot.previous = i > 0 ? &m_slots[static_cast<size_t>(i - 1)] : nullptr;
        slot.next = i + 1 < count ? &m_slots[static_cast<size_t>(i + 1)] : nullptr;
        x += m_slotWidth + kGap;
        // With width 256 and slots 12 wide, x = 240 is the last column; the next, 254, exceeds 244
        // and starts a new row.
        if (x > width - m_slotWidth) x = kGap, y += m_slotHeight + kGap;
    }
    m_head = &m_slots.front();
    m_tail = &m_slots.back();
    GR_D3D_UpdateTextureRect(m_texture, 0, 0, m_width, m_height);
    return true;
}

// Where a neighbour is missing, the head or tail pointer is updated in its place. Removing the
// only slot leaves both null.
void CGlyphCache::Unlink(GlyphSlot* slot) {
    (slot->previous ? slot->previous->next : m_head) = slot->next;
    (slot->next ? slot->next->previous : m_tail) = slot->previous;
    slot->next = slot->previous = nullptr;
}

// The slot must be unlinked first. In an empty list it becomes the tail as well.
void CGlyphCache::PushHead(GlyphSlot* slot) {
    slot->next = m_head;
    slot->previous = nullptr;
    (m_head ? m_head->previous : m_tail) = slot;
    m_head = slot;
}

GlyphSlot* CGlyphCache::Assign(FontGlyph* glyph, uint64_t frame, bool antialias) {
    GlyphSlot* slot = m_tail;
    if (!slot || !m_texture) return nullptr;
    Unlink(slot);
    PushHead(slot);
    if (slot->glyph) {
        if (slot->lastUsed == frame) FontRender_FlushBatch();
        // -1 marks the former glyph as uncached. This writes through the stored pointer, so a
        // glyph must stay alive while a slot refers to it.
        slot->glyph->x = slot->glyph->y = -1;
    }
    glyph->x = static_cast<int16_t>(slot->x);
    glyph->y = static_cast<int16_t>(slot->y);
    slot->glyph = glyph;
    // Render writes only the new bitmap's own area and may return early, so remains of the old
    // glyph have to go first.
    ClearRect(slot->x, slot->y, m_slotWidth, m_slotHeight);
    Render(glyph, *slot, antialias);
    GR_D3D_UpdateTextureRect(m_texture, slot->x, slot->y, m_slotWidth, m_slotHeight);
    return slot;
}

// Clips at the right and bottom only; x and y must already lie inside the texture.
void CGlyphCache::ClearRect(int x, int y, int width, int height) {
    for (int row = y; row < y + height && row < m_texture->height; ++row) {
        auto* line = reinterpret_cast<uint32_t*>(m_texture->pixels) + static_cast<size_t>(row) * m_texture->width;
        std::fill(line + x, line + std::min(x + width, m_texture->width), kClearPixel);
    }
}

// Copies the rendered bitmap into the slot, clipped to it: row 0 lands as far below the slot's top
// as the glyph's top lies below the ascender; columns start at the slot's left edge (the bearing is
// applied when drawing).
void CGlyphCache::Render(FontGlyph* glyph, const GlyphSlot& slot, bool antialias) {
    FT_Face face = m_face;
    // A character the face lacks gets glyph index 0, the face's missing-glyph shape. On a load
    // error the slot stays transparent.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->code), 0) != 0) return;
    if (FT_Render_Glyph(face->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // With an ascender of 15 and a top bearing of 11.2, rounded up to 12, row 0 lands 3 pixels
    // down. A glyph rising above the ascender starts at 0.
    int top = std::max(0, m_ascender - FontCeil26_6(face->glyph->metrics.horiBearingY));
    int rows = std::min(static_cast<int>(bitmap.rows), m_slotHeight - top);
    int columns = std::min(static_cast<int>(bitmap.width), m_slotWidth);
    int bits = 8;
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO: bits = 1; break;
        case FT_PIXEL_MODE_GRAY2: bits = 2; break;
        case FT_PIXEL_MODE_GRAY4: bits = 4; break;
        case FT_PIXEL_MODE_GRAY: bits = 8; break;
        default: return;  // colour bitmaps are not drawn
    }
    // The value of full coverage: 1, 3 or 15 for the packed formats, and usually 255 for 8 bits.
    const int maxLevel = bits == 8 && bitmap.num_grays > 1 ? bitmap.num_grays - 1 : (1 << bits) - 1;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
        auto* dest = reinterpret_cast<uint32_t*>(m_texture->pixels) +
                     static_cast<size_t>(slot.y + top + r) * m_texture->width + slot.x;
        for (int c = 0; c < columns; ++c) {
            unsigned level;
            if (bits == 8) {
                level = source[c];
            } else {
                // Packed pixels start at the high bits: in a 1-bit row, column 10 is in byte 1,
                // shifted right by 8 - 1 - 2 = 5.
                int bit = c * bits;
                level = (source[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
            }
            // Stretches the level to 0 to 255: 7 of 15 gives 7 × 255 / 15 = 119.
            unsigned alpha = bits == 8 && maxLevel == 255 ? level : level * 255u / static_cast<unsigned>(maxLevel);
            dest[c] = 0x00FFFFFFu | alpha << 24;
        }
    }
}
