#pragma once
// Glyph quads: the one place where text reaches the vertex batch. Every textured quad of a glyph
// cell or sprite frame is built here as six vertices of the 24-byte textured layout (u, v, colour,
// x, y, z) and handed to the batch as a triangle list.

#include <cstdint>

struct TextureD3D;
struct TexturePageEntry;

struct GlyphVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(GlyphVertex) == 24, "the batch's textured layout is 24 bytes");

// Corners of a quad in drawing order: top-left, top-right, bottom-right, bottom-left.
struct GlyphQuad {
    float x[4], y[4];
    float u0, v0, u1, v1;  // texture rectangle (texel fractions)
    uint32_t colour[4];    // whole colour words, alpha included
};

// Where quads go: the batch, unless a test installs its own sink. False when no vertices could be
// had (the caller stops the line).
using GlyphQuadSink = bool (*)(TextureD3D* texture, const GlyphVertex* six);
using GlyphFlushSink = void (*)();
// Null restores the batch.
void FontRender_SetSink(GlyphQuadSink sink, GlyphFlushSink flush);

// Colour word of a 24-bit colour with alpha (0..1, truncated and clamped to a byte) on top.
uint32_t FontRender_ColourWord(uint32_t colour, float alpha);
// Writes the quad as six vertices (top-left, top-right, bottom-right, bottom-right, bottom-left,
// top-left) at the current depth, with corner ids in the colours when they are on.
bool FontRender_Quad(TextureD3D* texture, const GlyphQuad& quad);
// Submits what the batch holds (a glyph-cache slot is about to be reused).
void FontRender_FlushBatch();

// A part (left, top, width, height, in the entry's own pixels) of a page entry or of a whole
// texture, with its top-left corner at (x, y), scaled, rotated by `radians` counter-clockwise about
// that corner, with corner colours (24-bit) and alpha.
bool FontRender_EntryPart(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                          float y, float xscale, float yscale, float radians, const uint32_t colours[4], float alpha);
bool FontRender_TexturePart(int textureId, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float radians, const uint32_t colours[4], float alpha);
