/*
 * Turns rectangles of a page entry or a texture into six-vertex glyph quads. FontRender_EntryPart
 * first clips to the entry's stored pixels, FontRender_TexturePart takes its rectangle as given,
 * and both use PartQuad to rotate the corners and convert pixels to texel fractions.
 * FontRender_Quad then adds the depth and corner ids of the global draw state and calls the
 * current sink, whose false result travels back to the caller.
 */
#include "Files/Font/FontRender.h"

#include <cmath>
#include <cstring>

#include "Files/Font/FontServices.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

namespace {

bool BatchSink(TextureD3D* texture, const GlyphVertex* six) {
    void* vertices = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, texture, sizeof(GlyphVertex), 6);
    if (!vertices) return false;
    std::memcpy(vertices, six, 6 * sizeof(GlyphVertex));
    return true;
}

void BatchFlush() { VertexBuilder_Flush(); }

GlyphQuadSink g_sink = BatchSink;
GlyphFlushSink g_flush = BatchFlush;

// Corner ids ride in bit 0 of red and of blue: top-left 0/0, top-right 1/0, bottom-right 0/1,
// bottom-left 1/1.
uint32_t WithCornerId(uint32_t colour, int corner) {
    // Replacing the low bits changes red and blue by at most one step. White 0xFFFFFFFF at corner
    // 2 is masked to 0xFFFEFFFE, then regains blue's bit: 0xFFFFFFFE.
    static const uint32_t kRed[4] = {0, 1, 0, 1};
    static const uint32_t kBlue[4] = {0, 0, 1, 1};
    return (colour & ~0x00010001u) | kRed[corner] | kBlue[corner] << 16;
}

// Texel fractions of a texture id (1 / width, 1 / height); 1 for a missing texture.
void TexelSize(int textureId, float* tx, float* ty) {
    TextureEntry* e = GR_Texture_GetLoaded(textureId);
    *tx = e && e->texelWidth > 0 ? e->texelWidth : 1.0f;
    *ty = e && e->texelHeight > 0 ? e->texelHeight : 1.0f;
}

bool PartQuad(int textureId, float u0px, float v0px, float width, float height, float x, float y, float xscale,
              float yscale, float radians, const uint32_t colours[4], float alpha) {
    float tx, ty;
    TexelSize(textureId, &tx, &ty);
    const float c = std::cos(radians), s = std::sin(radians);
    const float w = width * xscale, h = height * yscale;
    GlyphQuad q;
    // Local (dx, dy) → (x + dx·c + dy·s, y − dx·s + dy·c): counter-clockwise on a y-down screen.
    const float dx[4] = {0, w, w, 0}, dy[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        // A quarter turn (c = 0, s = 1) with w = 10 puts the top-right corner at (x, y − 10),
        // straight above the pivot.
        q.x[i] = x + dx[i] * c + dy[i] * s;
        q.y[i] = y - dx[i] * s + dy[i] * c;
        q.colour[i] = FontRender_ColourWord(colours[i], alpha);
    }
    // Scale affects the screen corners but not the texture rectangle: 16 pixels from 32 on a
    // 256-wide texture span 0.125 to 0.1875 at any scale.
    q.u0 = u0px * tx, q.v0 = v0px * ty;
    q.u1 = (u0px + width) * tx, q.v1 = (v0px + height) * ty;
    return FontRender_Quad(GR_Texture_Get(textureId), q);
}

}  // namespace

void FontRender_SetSink(GlyphQuadSink sink, GlyphFlushSink flush) {
    g_sink = sink ? sink : BatchSink;
    g_flush = flush ? flush : BatchFlush;
}

uint32_t FontRender_ColourWord(uint32_t colour, float alpha) {
    float scaled = alpha * 255.0f;
    // The limits are tested before the cast because converting NaN or an out-of-range float to int
    // is undefined. Alpha 0.5 gives 127.5 and so 127; NaN gives 0.
    int byte = scaled >= 255.0f ? 255 : scaled <= 0.0f || std::isnan(scaled) ? 0 : static_cast<int>(scaled);
    return (colour & 0xFFFFFFu) | static_cast<uint32_t>(byte) << 24;
}

bool FontRender_Quad(TextureD3D* texture, const GlyphQuad& q) {
    const float z = g_Projection.depth;
    const bool ids = g_DrawState.cornerIdMode;
    const float u[4] = {q.u0, q.u1, q.u1, q.u0}, v[4] = {q.v0, q.v0, q.v1, q.v1};
    GlyphVertex corner[4];
    for (int i = 0; i < 4; ++i) {
        corner[i] = {u[i], v[i], ids ? WithCornerId(q.colour[i], i) : q.colour[i], q.x[i], q.y[i], z};
    }
    const GlyphVertex six[6] = {corner[0], corner[1], corner[2], corner[2], corner[3], corner[0]};
    return g_sink(texture, six);
}

void FontRender_FlushBatch() { g_flush(); }

bool FontRender_EntryPart(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                          float y, float xscale, float yscale, float radians, const uint32_t colours[4], float alpha) {
    if (!entry) return false;
    // The part is given in the entry's bounding box; only its stored pixels are drawn.
    float l = std::fmax(left, entry->xoffset), t = std::fmax(top, entry->yoffset);
    // With xoffset 3 and w 10, a part at left 0 of width 8 keeps pixels 3 to 8.
    float r = std::fmin(left + width, static_cast<float>(entry->xoffset + entry->w));
    float b = std::fmin(top + height, static_cast<float>(entry->yoffset + entry->h));
    // Nothing left after clipping counts as success, since false would tell the caller to stop the
    // line.
    if (r <= l || b <= t) return true;
    const float c = std::cos(radians), s = std::sin(radians);
    // The clipped corner moves by what was cut off, scaled and then rotated about the original (x,
    // y): 3 pixels cut at xscale 2 give dx = 6.
    const float dx = (l - left) * xscale, dy = (t - top) * yscale;
    return PartQuad(entry->texture, entry->x + l - entry->xoffset, entry->y + t - entry->yoffset, r - l, b - t,
                    x + dx * c + dy * s, y - dx * s + dy * c, xscale, yscale, radians, colours, alpha);
}

bool FontRender_TexturePart(int textureId, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float radians, const uint32_t colours[4], float alpha) {
    return PartQuad(textureId, left, top, width, height, x, y, xscale, yscale, radians, colours, alpha);
}
