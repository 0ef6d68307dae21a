/*
 * Turns texture-page entries and whole textures into coloured quads in the shared vertex batch. A
 * draw call looks up its loaded texture and returns false if there is none; otherwise it works out
 * corner positions, texture coordinates and colours in a Quad and writes that as vertices. Page
 * entries carry a crop offset and a target size that may differ from the stored size, while table
 * textures are used whole or by plain pixel rectangles. The tiled draws repeat a picture across
 * the visible area and enlarge tiles smaller than a target pixel, which bounds the number of
 * quads.
 */
#include "Files/Graphics/TexturePageDraw.h"

#include <algorithm>
#include <cmath>

#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

namespace {

// The 24-byte textured vertex of the batch.
struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(TexturedVertex) == 24);

// Angles in radians below these limits count as no rotation, and the corners are then placed by
// plain addition.
constexpr float kRotationThreshold = 0.001f;
constexpr float kGeneralRotationThreshold = 0.0001f;
constexpr int kTiledPieceVerts = kVertexBuilderMaxVerts;

// Room units in one pixel of the target along each axis: the view over the viewport it is drawn
// on; without a viewport, the cull rectangle over the screen.
void UnitsPerTargetPixel(float* x, float* y) {
    // A view 640 wide on a viewport of 1280 pixels gives 0.5 units per pixel. The absolute value
    // keeps the result positive for a view of negative size, and the lower limit of 1 on the
    // screen size avoids a division by zero.
    const GRState& s = g_GRState;
    const IntRectLTRB& cull = s.viewCull;
    *x = s.viewportWidth > 0 && s.viewWidth != 0.0f
             ? std::fabs(s.viewWidth) / static_cast<float>(s.viewportWidth)
             : static_cast<float>(cull.right - cull.left) / static_cast<float>(std::max(s.screenWidth, 1));
    *y = s.viewportHeight > 0 && s.viewHeight != 0.0f
             ? std::fabs(s.viewHeight) / static_cast<float>(s.viewportHeight)
             : static_cast<float>(cull.bottom - cull.top) / static_cast<float>(std::max(s.screenHeight, 1));
}

// How many times a tile of `step` room units grows so that it spans at least one pixel of the
// target: a tiled draw then emits no more tiles along an axis than the target has pixels there,
// whatever the size of the room or view it covers.
float TileGrowth(float step, float unitsPerPixel) {
    // The negated tests also catch NaN, which leaves the tile as it is. With one unit per pixel, a
    // step of 0.3 grows by ceil(3.33) = 4 to 1.2 units.
    if (!(step > 0.0f) || !(step < unitsPerPixel)) return 1.0f;
    return std::ceil(unitsPerPixel / step);
}

// A room coordinate moved to the nearest pixel edge of the target, so that the edges of every tile
// of one grid fall on pixel edges and no pixel centre samples a texel boundary (where the two
// triangles of a tile, or two neighbouring tiles, could pick different texels).
float SnapToTargetPixel(float value, float viewStart, float unitsPerPixel) {
    if (!(unitsPerPixel > 0.0f) || !std::isfinite(value) || !std::isfinite(viewStart)) return value;
    // With the view starting at 0 and 0.5 units per pixel, 10.3 is 20.6 pixels, which rounds to 21
    // and gives 10.5. Measuring from the view's start matters because pixel edges lie at whole
    // steps from there, not from the room's zero.
    return viewStart + std::floor((value - viewStart) / unitsPerPixel + 0.5f) * unitsPerPixel;
}

// Corners of a quad: top-left, top-right, bottom-right, bottom-left.
enum Corner { TL = 0, TR = 1, BR = 2, BL = 3 };
// The orders differ in the diagonal that splits the quad: the standard one cuts from top-left to
// bottom-right, the other two from top-right to bottom-left. When the corner colours differ, the
// diagonal decides how they blend across the middle, so the orders are not interchangeable.
constexpr int kStandardOrder[6] = {TL, TR, BR, BR, BL, TL};
constexpr int kPartOrder[6] = {TL, TR, BL, TR, BR, BL};
constexpr int kTiledOrder[6] = {BL, TL, TR, TR, BR, BL};

// The position and colour arrays are indexed by Corner. The texture rectangle stays upright, so
// two corners of it are enough even when the positions are rotated.
struct Quad {
    float x[4], y[4];
    float uMin, vMin, uMax, vMax;
    uint32_t colour[4];  // per corner
};

float Depth() { return g_Projection.depth; }

// alpha × 255 truncated, then clamped to a byte.
uint32_t AlphaByteTruncated(float alpha) {
    // An alpha of 0.5 gives 127.5 and so 127 here, where the rounding variant below gives 128. The
    // draw calls differ in which one they use, and swapping them shifts the result by one step.
    return static_cast<uint32_t>(std::clamp(static_cast<int>(alpha * 255.0f), 0, 255));
}

// alpha × 255 clamped to a byte, then rounded to the nearest whole number (halves to even).
uint32_t AlphaByteRounded(float alpha) {
    // Clamping comes first, so an out-of-range alpha never reaches the conversion to a whole
    // number.
    return static_cast<uint32_t>(std::lrint(std::clamp(alpha * 255.0f, 0.0f, 255.0f)));
}

// Alpha takes the top byte; whatever the colour held there is discarded.
uint32_t WithAlphaByte(uint32_t colour, uint32_t alphaByte) { return (colour & 0xFFFFFFu) | alphaByte << 24; }

void SetColours(Quad& q, const uint32_t* corners) { std::copy(corners, corners + 4, q.colour); }
void SetColours(Quad& q, uint32_t colour) { std::fill(q.colour, q.colour + 4, colour); }

// The rectangle (left, top)–(right, bottom), given relative to (px, py), rotated about that point.
void PlaceRect(Quad& q, float px, float py, float left, float top, float right, float bottom, float angle,
               float threshold) {
    const float rx[4] = {left, right, right, left};
    const float ry[4] = {top, top, bottom, bottom};
    // The caller chooses the limit, since the general draws react to smaller angles than the
    // others.
    if (std::fabs(angle) < threshold) {
        for (int i = 0; i < 4; ++i) {
            q.x[i] = px + rx[i];
            q.y[i] = py + ry[i];
        }
        return;
    }
    // With y growing downwards, a positive angle turns counter-clockwise: at a quarter turn the
    // point (10, 0) lands at (px, py - 10).
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        q.x[i] = px + c * rx[i] + s * ry[i];
        q.y[i] = py - s * rx[i] + c * ry[i];
    }
}

// The order is a template argument, so that the six vertices are written without looking it up:
// sprites and particles write many thousand quads a frame.
template <const int (&order)[6]>
void WriteQuad(TexturedVertex* v, const Quad& q) {
    const float u[4] = {q.uMin, q.uMax, q.uMax, q.uMin};
    const float w[4] = {q.vMin, q.vMin, q.vMax, q.vMax};
    const float z = Depth();
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        v[i] = {u[k], w[k], q.colour[k], q.x[k], q.y[k], z};
    }
}

template <const int (&order)[6]>
void EmitQuad(TextureD3D* texture, const Quad& q) {
    // Six vertices of 24 bytes per quad; the count and size must agree with what WriteQuad fills
    // in.
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, texture, 24, 6));
    WriteQuad<order>(v, q);
}

TextureEntry* EntryTexture(const TexturePageEntry* entry) {
    return entry ? GR_Texture_GetLoaded(entry->texture) : nullptr;
}

// Uses the size stored on the page (w, h), not the target size (tw, th) that positions use, so a
// picture stored scaled down is stretched back when drawn. With texels of 1/256, x 64 and w 32
// give u from 0.25 to 0.375.
void WholeEntryUVs(Quad& q, const TexturePageEntry& e, const TextureEntry& t) {
    q.uMin = e.x * t.texelWidth;
    q.vMin = e.y * t.texelHeight;
    q.uMax = (e.x + e.w) * t.texelWidth;
    q.vMax = (e.y + e.h) * t.texelHeight;
}

// A target size of zero would collapse the quad to nothing. The value is written into the entry
// itself, so it outlasts the draw.
void EnsureTargetSize(TexturePageEntry* entry) {
    if (entry->tw == 0) entry->tw = 1;
    if (entry->th == 0) entry->th = 1;
}

// Moves a part that begins in the cropped-away margin to the stored pixels: the shift of the
// position follows the rotation and is truncated to whole pixels.
void CropPart(const TexturePageEntry& e, float angle, float xscale, float yscale, float& left, float& top, float& width,
              float& height, float& x, float& y) {
    // On return, left and top count from the first stored pixel and are not negative. With xoffset
    // 5, a part at left 2 and width 10 loses 3 columns: the width becomes 7, left becomes 0 and,
    // at angle 0, x moves by 3 times the scale. A part at left 8 just becomes left 3. The width or
    // height can turn negative when the part lies wholly in the margin.
    const float s = std::sin(angle), c = std::cos(angle);
    if (e.xoffset > left) {
        const float d = e.xoffset - left;
        width -= d;
        x += std::trunc(d * c * xscale);
        y -= std::trunc(d * s * yscale);
        left = 0.0f;
    } else {
        left -= e.xoffset;
    }
    if (e.yoffset > top) {
        const float d = e.yoffset - top;
        height -= d;
        x += std::trunc(d * s * xscale);
        y += std::trunc(d * c * yscale);
        top = 0.0f;
    } else {
        top -= e.yoffset;
    }
}

// Reports a 3D camera only under the newer model; without an active camera the answer is false.
bool ActiveCameraIs3D() {
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return GR_D3D_IsNewerModel() && camera && !camera->Is2D();
}

}  // namespace

// ---- texture-page entries ----------------------------------------------------------------------

bool GR_TPE_Draw(TexturePageEntry* entry, float xorigin, float yorigin, float x, float y, float xscale, float yscale,
                 float angle, uint32_t colour, float alpha) {
    TextureEntry* t = EntryTexture(entry);
    if (!t) return false;
    Quad q;
    SetColours(q, Colour_GetCornerColours(colour, alpha));
    EnsureTargetSize(entry);
    // The rectangle is taken relative to the origin, which lands on (x, y) and is the centre of
    // rotation. With xoffset 4, xorigin 16 and xscale 2, the left edge lies 24 units left of x.
    const float left = (entry->xoffset - xorigin) * xscale, top = (entry->yoffset - yorigin) * yscale;
    PlaceRect(q, x, y, left, top, left + entry->tw * xscale, top + entry->th * yscale, angle, kRotationThreshold);
    WholeEntryUVs(q, *entry, *t);
    EmitQuad<kStandardOrder>(t->texture, q);
    return true;
}

bool GR_TPE_DrawSimple(TexturePageEntry* entry, float x, float y) {
    TextureEntry* t = EntryTexture(entry);
    if (!t) return false;
    EnsureTargetSize(entry);
    Quad q;
    SetColours(q, Colour_GetCornerColours(0xFFFFFFFFu, Draw_GetAlpha()));
    // No origin, scale or rotation applies here; the crop offset is simply added to the position.
    PlaceRect(q, x + entry->xoffset, y + entry->yoffset, 0.0f, 0.0f, entry->tw, entry->th, 0.0f, kRotationThreshold);
    WholeEntryUVs(q, *entry, *t);
    EmitQuad<kStandardOrder>(t->texture, q);
    return true;
}

bool GR_TPE_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    TextureEntry* t = EntryTexture(entry);
    if (!t) return false;
    const TexturePageEntry& e = *entry;
    // Must come before the limits below, which compare with the target size and so need left and
    // top counted from the stored pixels.
    CropPart(e, angle, xscale, yscale, left, top, width, height, x, y);
    if (left + width > e.tw) width = e.tw - left;
    if (top + height > e.th) height = e.th - top;
    // A part with nothing visible counts as handled. This also keeps a zero tw or th from the
    // divisions below: as left and top are not negative here, the limits above would have left no
    // width or height.
    if (width <= 0.0f || height <= 0.0f) return true;

    Quad q;
    SetColours(q, Colour_GetCornerColours(colour, alpha));
    PlaceRect(q, x, y, 0.0f, 0.0f, width * xscale, height * yscale, angle, kRotationThreshold);
    // Target pixels to page pixels (a page may hold the image scaled down).
    const float rx = static_cast<float>(e.w) / e.tw, ry = static_cast<float>(e.h) / e.th;
    q.uMin = (e.x + rx * left) * t->texelWidth;
    q.uMax = (e.x + rx * (left + width)) * t->texelWidth;
    q.vMin = (e.y + ry * top) * t->texelHeight;
    q.vMax = (e.y + ry * (top + height)) * t->texelHeight;
    EmitQuad<kPartOrder>(t->texture, q);
    return true;
}

bool GR_TPE_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha) {
    TextureEntry* t = EntryTexture(entry);
    if (!t) return false;
    const uint32_t a = AlphaByteRounded(alpha);
    c1 = WithAlphaByte(c1, a);
    c2 = WithAlphaByte(c2, a);
    c3 = WithAlphaByte(c3, a);
    c4 = WithAlphaByte(c4, a);
    // Marks the corners through bits 0 and 16 of their colours: c1 has neither, c2 bit 0, c3 bit
    // 16 and c4 both. The colours are therefore slightly altered while this mode is on.
    if (g_DrawState.cornerIdMode) {
        c1 &= ~0x10001u;
        c2 = (c2 | 0x1u) & ~0x10000u;
        c3 = (c3 & ~0x1u) | 0x10000u;
        c4 |= 0x10001u;
    }
    const TexturePageEntry& e = *entry;
    CropPart(e, angle, xscale, yscale, left, top, width, height, x, y);
    width = std::min(width, static_cast<float>(e.tw));
    height = std::min(height, static_cast<float>(e.th));

    // Only the positions of this quad are filled in; the texture rectangle and the colours go to
    // GR_Texture_DrawQuad as separate arguments.
    Quad q;
    PlaceRect(q, x, y, 0.0f, 0.0f, width * xscale, height * yscale, angle, kGeneralRotationThreshold);
    GR_Texture_DrawQuad(t->texture, q.x[TL], q.y[TL], q.x[TR], q.y[TR], q.x[BR], q.y[BR], q.x[BL], q.y[BL],
                        (e.x + left) * t->texelWidth, (e.y + top) * t->texelHeight,
                        (e.x + left + width) * t->texelWidth, (e.y + top + height) * t->texelHeight, c1, c2, c3, c4);
    return true;
}

bool GR_TPE_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha) {
    TextureEntry* t = EntryTexture(entry);
    if (!t) return false;
    // The given corners are used as they are, so the stored image is stretched over them with no
    // regard to its crop offset or target size.
    Quad q = {{x1, x2, x3, x4}, {y1, y2, y3, y4}, 0, 0, 0, 0, {}};
    SetColours(q, Colour_GetCornerColours(colour, alpha));
    WholeEntryUVs(q, *entry, *t);
    EmitQuad<kStandardOrder>(t->texture, q);
    return true;
}

bool GR_TPE_DrawTiled(TexturePageEntry* entry, float xorigin, float yorigin, float x, float y, float xscale,
                      float yscale, bool htiled, bool vtiled, float, float, float, float, uint32_t colour,
                      float alpha) {
    // Refuses negative scales as well as tiny ones, so the steps below cannot run backwards.
    if (!entry || xscale < 0.0001f || yscale < 0.0001f) return false;
    TextureEntry* t = EntryTexture(entry);
    if (!t) return false;
    // The tiling below fills the flat view rectangle, so a 3D camera gets a single plain draw, as
    // does a call that tiles neither axis.
    if (ActiveCameraIs3D() || (!htiled && !vtiled)) {
        GR_TPE_Draw(entry, xorigin, yorigin, x, y, xscale, yscale, 0.0f, colour, alpha);
        return true;
    }
    const TexturePageEntry& e = *entry;
    float unitsX, unitsY;
    UnitsPerTargetPixel(&unitsX, &unitsY);
    if (htiled) xscale *= TileGrowth(e.bw * xscale, unitsX);
    if (vtiled) yscale *= TileGrowth(e.bh * yscale, unitsY);
    // The step is the full picture size including its cropped margins, while the quad drawn at
    // each step covers just the target size. That keeps the transparent margins between tiles.
    const float sx = e.bw * xscale, sy = e.bh * yscale;
    // A bounding box without size has no step to tile by.
    if (sx <= 0.0f) htiled = false;
    if (sy <= 0.0f) vtiled = false;
    // Only a tiled axis moves: along an axis drawn once the picture stays where a plain draw puts it.
    if (std::fabs(g_GRState.viewAngle) < kRotationThreshold) {
        if (htiled) x = SnapToTargetPixel(x, g_GRState.viewX, unitsX);
        if (vtiled) y = SnapToTargetPixel(y, g_GRState.viewY, unitsY);
    }

    const IntRectLTRB& cull = g_GRState.viewCull;
    const float L = cull.left, T = cull.top, R = cull.right, B = cull.bottom;
    float x0 = x, y0 = y;
    int nx = 1, ny = 1;
    if (htiled) {
        // Starts the grid at or before the left edge. With L 0 and step 32, x 100 leaves 4 and
        // starts at -28, while x -100 leaves -4 and starts at -36, a whole step further out than
        // needed. The two extra columns in the count make up for that: a width of 320 gives 12
        // columns, which from -36 reach 348.
        x0 = std::fmod(x - L, sx) + L - sx;
        nx = static_cast<int>((((R - L) + (sx - 1.0f)) / sx + 2.0f) * sx / sx);
    }
    if (vtiled) {
        y0 = std::fmod(y - T, sy) + T - sy;
        ny = static_cast<int>((((B - T) + (sy - 1.0f)) / sy + 2.0f) * sy / sy);
    }
    if (nx <= 0 || ny <= 0) return true;

    Quad q;
    uint32_t corners[4];
    std::copy_n(Colour_GetCornerColours(colour, alpha), 4, corners);
    // The tiled vertex order gives the corner colours to bottom-left, top-left, top-right and
    // bottom-right in turn.
    q.colour[BL] = corners[0];
    q.colour[TL] = corners[1];
    q.colour[TR] = corners[2];
    q.colour[BR] = corners[3];
    WholeEntryUVs(q, e, *t);
    const float quadWidth = e.tw * xscale, quadHeight = e.th * yscale;
    const float startX = x0 + e.xoffset * xscale, startY = y0 + e.yoffset * yscale;

    // Reserve in pieces of whole quads that one batch allocation can hold; fill row by row.
    int64_t remaining = static_cast<int64_t>(nx) * ny * 6;
    int64_t quad = 0;
    while (remaining > 0) {
        int n = static_cast<int>(std::min<int64_t>(remaining, kTiledPieceVerts));
        // Drops the odd vertices so that no quad is split between two allocations; a limit of 100
        // would give pieces of 96.
        if (n > 6) n -= n % 6;
        remaining -= n;
        auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, t->texture, 24, n));
        for (int k = 0; k < n / 6; ++k, ++quad) {
            // The quad number runs on across the pieces, so a new piece resumes mid-row. With 12
            // columns, quad 14 is column 2 of row 1.
            const int i = static_cast<int>(quad % nx), j = static_cast<int>(quad / nx);
            // Multiplying from the start, rather than adding step after step, keeps rounding
            // errors from building up along a row.
            const float left = startX + i * sx, top = startY + j * sy;
            PlaceRect(q, left, top, 0.0f, 0.0f, quadWidth, quadHeight, 0.0f, kRotationThreshold);
            WriteQuad<kTiledOrder>(v + k * 6, q);
        }
    }
    return true;
}

// ---- whole texture-table entries ---------------------------------------------------------------

namespace {

TextureEntry* SizedTexture(int id) {
    TextureEntry* t = GR_Texture_GetLoaded(id);
    // Gives a texture without a size 8 by 8 pixels, with texels of 1/8 so that its coordinates
    // still span 0 to 1. The table entry itself is changed, so later calls see that size too.
    if (t && (t->width == 0 || t->height == 0)) {
        t->width = t->height = 8;
        t->texelWidth = t->texelHeight = 0.125f;
    }
    return t;
}

void WholeTextureUVs(Quad& q, const TextureEntry& t) {
    q.uMin = q.vMin = 0.0f;
    // Not fixed at 1, because the picture may fill just part of the texture: width 100 with texels
    // of 1/128 ends at 0.78125.
    q.uMax = t.width * t.texelWidth;
    q.vMax = t.height * t.texelHeight;
}

// Does not clamp, so a part reaching past the picture yields coordinates beyond it.
void PartUVs(Quad& q, const TextureEntry& t, float left, float top, float width, float height) {
    q.uMin = left * t.texelWidth;
    q.vMin = top * t.texelHeight;
    q.uMax = (left + width) * t.texelWidth;
    q.vMax = (top + height) * t.texelHeight;
}

}  // namespace

bool GR_Texture_Draw(int id, float xorigin, float yorigin, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha) {
    TextureEntry* t = SizedTexture(id);
    if (!t) return false;
    Quad q;
    SetColours(q, WithAlphaByte(colour, AlphaByteTruncated(alpha)));
    // Table textures have no crop offset, so the origin alone shifts the rectangle about (x, y).
    const float left = -xorigin * xscale, top = -yorigin * yscale;
    PlaceRect(q, x, y, left, top, left + t->width * xscale, top + t->height * yscale, angle, kRotationThreshold);
    WholeTextureUVs(q, *t);
    EmitQuad<kStandardOrder>(t->texture, q);
    return true;
}

bool GR_Texture_DrawSimple(int id, float x, float y) {
    TextureEntry* t = SizedTexture(id);
    if (!t) return false;
    Quad q;
    SetColours(q, Colour_GetCornerColours(0xFFFFFFFFu, Draw_GetAlpha()));
    PlaceRect(q, x, y, 0.0f, 0.0f, t->width, t->height, 0.0f, kRotationThreshold);
    WholeTextureUVs(q, *t);
    EmitQuad<kStandardOrder>(t->texture, q);
    return true;
}

bool GR_Texture_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t colour, float alpha) {
    TextureEntry* t = SizedTexture(id);
    if (!t) return false;
    Quad q;
    SetColours(q, WithAlphaByte(colour, AlphaByteTruncated(alpha)));
    // The part's own top-left corner sits at (x, y) and is the centre of rotation.
    PlaceRect(q, x, y, 0.0f, 0.0f, width * xscale, height * yscale, angle, kRotationThreshold);
    PartUVs(q, *t, left, top, width, height);
    EmitQuad<kStandardOrder>(t->texture, q);
    return true;
}

bool GR_Texture_DrawGeneral(int id, float left, float top, float width, float height, float x, float y, float xscale,
                            float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                            float alpha) {
    TextureEntry* t = SizedTexture(id);
    if (!t) return false;
    const uint32_t a = AlphaByteTruncated(alpha);
    Quad q;
    // The four colours go clockwise from the top-left corner and share one alpha.
    q.colour[TL] = WithAlphaByte(c1, a);
    q.colour[TR] = WithAlphaByte(c2, a);
    q.colour[BR] = WithAlphaByte(c3, a);
    q.colour[BL] = WithAlphaByte(c4, a);
    PlaceRect(q, x, y, 0.0f, 0.0f, width * xscale, height * yscale, angle, kGeneralRotationThreshold);
    PartUVs(q, *t, left, top, width, height);
    EmitQuad<kStandardOrder>(t->texture, q);
    return true;
}

bool GR_Texture_DrawTiled(int id, float xorigin, float yorigin, float x, float y, float xscale, float yscale,
                          bool htiled, bool vtiled, float left, float top, float width, float height, uint32_t colour,
                          float alpha) {
    TextureEntry* t = SizedTexture(id);
    if (!t) return false;
    // The tile steps are whole numbers, and a step of zero would divide by zero in firstTile and
    // keep the loops below from advancing. A width of 16 at scale 0.05 is 0.8, truncates to 0 and
    // is refused. Growth comes afterwards and never shrinks a tile, so the steps stay at least 1.
    if (static_cast<int>(t->width * xscale) <= 0 || static_cast<int>(t->height * yscale) <= 0) return false;
    float unitsX, unitsY;
    UnitsPerTargetPixel(&unitsX, &unitsY);
    if (htiled) xscale *= TileGrowth(t->width * xscale, unitsX);
    if (vtiled) yscale *= TileGrowth(t->height * yscale, unitsY);
    const int tileWidth = static_cast<int>(t->width * xscale), tileHeight = static_cast<int>(t->height * yscale);

    Quad q;
    SetColours(q, WithAlphaByte(colour, AlphaByteRounded(alpha)));
    q.uMin = q.vMin = 0.0f;
    q.uMax = t->width * t->texelWidth;
    q.vMax = t->height * t->texelHeight;
    // The quad keeps its exact scaled size while the step is truncated: a width of 33 at scale 0.5
    // is drawn 16.5 wide every 16 units, so neighbours overlap by half a unit instead of leaving
    // gaps.
    const float offsetLeft = -xorigin * xscale, offsetRight = t->width * xscale - xorigin * xscale;
    const float offsetTop = -yorigin * yscale, offsetBottom = t->height * yscale - yorigin * yscale;

    // Only the part of the region the target shows is tiled, widened by what a tile's origin moves.
    GR_UpdateCullRect();
    const IntRectLTRB& shown = g_GRState.worldCull;
    float right = left + width, bottom = top + height;
    if (htiled) {
        // With a tile of 32 and an origin offset of 8 the margin is 40, so a visible area starting
        // at 100 lets the region begin no earlier than 60.
        const float margin = tileWidth + std::fabs(offsetLeft);
        left = std::max(left, static_cast<float>(shown.left) - margin);
        right = std::min(right, static_cast<float>(shown.right) + margin);
    }
    if (vtiled) {
        const float margin = tileHeight + std::fabs(offsetTop);
        top = std::max(top, static_cast<float>(shown.top) - margin);
        bottom = std::min(bottom, static_cast<float>(shown.bottom) + margin);
    }
    // An empty region on a tiled axis means there is nothing to draw, which still counts as
    // success. An axis that is not tiled ignores the region.
    if ((htiled && !(left < right)) || (vtiled && !(top < bottom))) return true;

    // The first column and row: the position's remainder by the tile size, moved to the last tile
    // that still reaches into the region.
    auto firstTile = [](float position, int tile, bool tiled, float regionStart) {
        // Position 70, tile 32 and a region from 100: the remainder 6 moves back to -26, then
        // ceil((100 - 6) / 32) = 3 tiles are skipped, giving 70, whose tile ends at 102. Computing
        // the skip avoids stepping through tiles far outside the region.
        int64_t at = std::lrint(position);
        if (!tiled) return at;
        at %= tile;
        if (at > 0) at -= tile;
        const double skip = std::ceil((static_cast<double>(regionStart) - static_cast<double>(at + tile)) / tile);
        if (skip > 0) at += static_cast<int64_t>(skip) * tile;
        return at;
    };
    const int64_t firstX = firstTile(x, tileWidth, htiled, left);
    const int64_t firstY = firstTile(y, tileHeight, vtiled, top);

    // An axis that is not tiled runs once and leaves through the break at the end of its loop; a
    // tiled axis stops at the first tile starting at or past the region's end.
    for (int64_t cy = firstY;; cy += tileHeight) {
        if (vtiled && !(static_cast<float>(cy) < bottom)) break;
        for (int64_t cx = firstX;; cx += tileWidth) {
            if (htiled && !(static_cast<float>(cx) < right)) break;
            PlaceRect(q, static_cast<float>(cx), static_cast<float>(cy), offsetLeft, offsetTop, offsetRight,
                      offsetBottom, 0.0f, kRotationThreshold);
            auto* v =
                static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleFan, t->texture, 24, 4));
            // A fan needs the corners just once each, in order around the quad, and splits it
            // along the same diagonal as the standard order.
            const float u[4] = {q.uMin, q.uMax, q.uMax, q.uMin};
            const float w[4] = {q.vMin, q.vMin, q.vMax, q.vMax};
            for (int k = 0; k < 4; ++k) v[k] = {u[k], w[k], q.colour[k], q.x[k], q.y[k], Depth()};
            if (!htiled) break;
        }
        if (!vtiled) break;
    }
    return true;
}

void GR_Texture_DrawQuad(TextureD3D* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, float uMin, float vMin, float uMax, float vMax, uint32_t c0, uint32_t c1,
                         uint32_t c2, uint32_t c3) {
    // Corners and colours are both expected clockwise from the top-left, matching the Corner
    // numbering, and the colours already carry their alpha.
    const Quad q = {{x1, x2, x3, x4}, {y1, y2, y3, y4}, uMin, vMin, uMax, vMax, {c0, c1, c2, c3}};
    EmitQuad<kStandardOrder>(texture, q);
}
