#pragma once
// Drawing texture-page entries and whole texture-table entries as textured quads of the vertex
// batch. The GR_TPE_ operations draw a page entry and honour its crop offset and bounding box; the
// GR_Texture_ operations draw a whole texture-table entry (surfaces, and images made at run time
// without page entries). Angles are in radians; every quad lies at the current drawing depth.
//
// All return true when something was drawn (or there was legitimately nothing to draw) and false
// when the entry or texture is missing or not loaded. None reports an error.

#include <cstdint>

struct TexturePageEntry;
struct TextureD3D;

bool GR_TPE_Draw(TexturePageEntry* entry, float xorigin, float yorigin, float x, float y, float xscale, float yscale,
                 float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawSimple(TexturePageEntry* entry, float x, float y);
bool GR_TPE_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha);
bool GR_TPE_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha);
// Repeats the entry across the view cull rectangle; the region arguments are not used.
bool GR_TPE_DrawTiled(TexturePageEntry* entry, float xorigin, float yorigin, float x, float y, float xscale,
                      float yscale, bool htiled, bool vtiled, float left, float top, float width, float height,
                      uint32_t colour, float alpha);

bool GR_Texture_Draw(int id, float xorigin, float yorigin, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha);
bool GR_Texture_DrawSimple(int id, float x, float y);
bool GR_Texture_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawGeneral(int id, float left, float top, float width, float height, float x, float y, float xscale,
                            float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
// Repeats the entry across the region (left, top, width, height), one triangle fan per tile.
bool GR_Texture_DrawTiled(int id, float xorigin, float yorigin, float x, float y, float xscale, float yscale,
                          bool htiled, bool vtiled, float left, float top, float width, float height, uint32_t colour,
                          float alpha);
// One quad with corners top-left, top-right, bottom-right, bottom-left, a UV rectangle and four
// corner colours.
void GR_Texture_DrawQuad(TextureD3D* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, float uMin, float vMin, float uMax, float vMax, uint32_t c0, uint32_t c1,
                         uint32_t c2, uint32_t c3);
