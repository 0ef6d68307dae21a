// The draw workers of a background: each draws through the background's page entry when it has
// one, else through its own texture. Angles arrive in degrees and go on in radians.

#include "Files/Background/Background.h"
#include "Files/Graphics/TexturePageDraw.h"

namespace {

// Draws a background with one of two back ends: the page entry functions when there is an entry,
// else the texture functions with the background's own texture id. Each method makes that choice
// for itself and passes on the callee's result, except DrawStretched, which turns a target size
// into scales and goes through Draw. Nothing in the background is changed.
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

}  // namespace

// The two zeros put the origin at the top left corner, so rotation and scaling happen around (x,
// y).
bool CBackground::Draw(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) const {
    const float radians = angle * kDegreesToRadians;
    if (entry) return GR_TPE_Draw(entry, 0, 0, x, y, xscale, yscale, radians, colour, alpha);
    return GR_Texture_Draw(textureId, 0, 0, x, y, xscale, yscale, radians, colour, alpha);
}

bool CBackground::DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                              float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const {
    const float radians = angle * kDegreesToRadians;
    if (entry) return GR_TPE_DrawGeneral(entry, left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
    return GR_Texture_DrawGeneral(textureId, left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
}

// Parts are never rotated: the angle is passed as a fixed 0.
bool CBackground::DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                           uint32_t colour, float alpha) const {
    if (entry) return GR_TPE_DrawPart(entry, left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
    return GR_Texture_DrawPart(textureId, left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
}

bool CBackground::DrawSimple(float x, float y) const {
    if (entry) return GR_TPE_DrawSimple(entry, x, y);
    return GR_Texture_DrawSimple(textureId, x, y);
}

bool CBackground::DrawStretched(float x, float y, float w, float h, uint32_t colour, float alpha) const {
    // An empty target counts as drawn, and testing the background's own size keeps the divisions
    // below from dividing by zero.
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return true;
    // A background 64 wide stretched to w 128 gets an xscale of 128 / 64 = 2.
    return Draw(x, y, w / width, h / height, 0, colour, alpha);
}

bool CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                            float top, float w, float h, uint32_t colour, float alpha) const {
    if (entry)
        return GR_TPE_DrawTiled(entry, 0, 0, x, y, xscale, yscale, htiled, vtiled, left, top, w, h, colour, alpha);
    return GR_Texture_DrawTiled(textureId, 0, 0, x, y, xscale, yscale, htiled, vtiled, left, top, w, h, colour, alpha);
}
