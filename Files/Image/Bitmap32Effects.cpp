// Gradients and the alpha effects of CBitmap32: background removal, edge smoothing and alpha taken
// from another bitmap's brightness.

#include "Files/Image/Bitmap32.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

uint32_t Alpha(uint32_t word) { return word >> 24; }
// Alpha must lie between 0 and 255, as higher bits are lost in the shift.
uint32_t WithAlpha(uint32_t word, uint32_t alpha) { return (word & kColourMask) | alpha << 24; }

}  // namespace

// Each byte is blended by itself, with t expected between 0 and 1. From 0xFF0000 to 0x0000FF at
// 0.25, the third byte is 191.25, so 0xBF, and the lowest is 63.75, so 0x40.
uint32_t Bitmap32_InterpolateColour(uint32_t colourA, uint32_t colourB, double t) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double a = (colourA >> shift) & 0xFF;
        double b = (colourB >> shift) & 0xFF;
        // nearbyint rounds halves to even in the default rounding mode.
        auto byte = static_cast<uint32_t>(std::nearbyint(a * (1.0 - t) + b * t));
        result |= (byte & 0xFF) << shift;
    }
    return result;
}

CBitmap32::CBitmap32(int width, int height, uint32_t colourA, uint32_t colourB, int kind) {
    if (!Allocate(width < 1 ? 1 : width, height < 1 ? 1 : height)) return;
    const int w = m_width;
    const int h = m_height;
    // Blending happens in script order and the swap of red and blue comes last, so a gradient
    // matches a plain fill of the same colour.
    auto colourAt = [&](double t) { return Bitmap32_ColourWord(Bitmap32_InterpolateColour(colourA, colourB, t)); };
    auto set = [&](int x, int y, uint32_t word) { m_pixels[size_t(y) * w + x] = word; };
    // Kept as a double so that odd sides count in full: 5 gives 2.5. With sides of at least 1 it
    // is never below 0.5, so dividing by it is always possible.
    const double halfMin = std::min(w, h) / 2.0;

    switch (kind) {
        case kGradientHorizontal:
            // The fraction stays below 1: at width 4 the last column has 0.75, so colour B itself
            // is not reached.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) set(x, y, colourAt(double(x) / w));
            break;
        case kGradientVertical:
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) set(x, y, colourAt(double(y) / h));
            break;
        case kGradientRectangle:
            // The distance to the nearest side decides. In the middle of 5 x 5 it is 2, and 2 /
            // 2.5 = 0.8.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) set(x, y, colourAt(std::min({x, w - 1 - x, y, h - 1 - y}) / halfMin));
            break;
        case kGradientEllipse: {
            // Pixels outside the outermost ellipse, such as the corners, keep colour A.
            std::fill(m_pixels, m_pixels + size_t(w) * h, colourAt(0.0));
            // Rings from the border inwards; each later ring overwrites the one before.
            for (int k = 0; k < halfMin; ++k) {
                uint32_t word = colourAt(k / halfMin);
                // Both radii stay above 0 because k is below half the shorter side. At 8 x 8 the
                // last ring is k = 3, with fraction 0.75.
                double radiusX = (w - 2.0 * k) / 2.0;
                double radiusY = (h - 2.0 * k) / 2.0;
                for (int y = k; y < h - k; ++y) {
                    double dy = (y - h / 2.0) / radiusY;
                    for (int x = k; x < w - k; ++x) {
                        double dx = (x - w / 2.0) / radiusX;
                        if (dx * dx + dy * dy <= 1.0) set(x, y, word);
                    }
                }
            }
            break;
        }
        case kGradientDoubleHorizontal:
            // At width 4 the distances 0, 1, 1, 0 over 2 give the fractions 0, 0.5, 0.5, 0.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) set(x, y, colourAt(std::min(x, w - 1 - x) / (w / 2.0)));
            break;
        case kGradientDoubleVertical:
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) set(x, y, colourAt(std::min(y, h - 1 - y) / (h / 2.0)));
            break;
        default: std::fill(m_pixels, m_pixels + size_t(w) * h, kAlphaMask); break;
    }
}

// The bottom-left pixel's colour becomes transparent everywhere. Transparent pixels then take the
// colour of a visible neighbour so that filtering at the edges does not pull in the key colour.
void CBitmap32::RemoveBackground() {
    if (!m_valid) return;
    const int w = m_width;
    const int h = m_height;
    // Alpha is left out of the key, so pixels match by colour alone.
    uint32_t key = m_pixels[size_t(h - 1) * w] & kColourMask;
    for (int i = 0; i < w * h; ++i) {
        if ((m_pixels[i] & kColourMask) == key) m_pixels[i] &= kColourMask;
    }
    // This needs a pass of its own: a key pixel not yet cleared would still look visible and hand
    // its colour on.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t& pixel = m_pixels[size_t(y) * w + x];
            if (Alpha(pixel) != 0) continue;
            const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& at : neighbours) {
                if (at[0] < 0 || at[0] >= w || at[1] < 0 || at[1] >= h) continue;
                uint32_t other = m_pixels[size_t(at[1]) * w + at[0]];
                if (Alpha(other) == 0) continue;
                // The pixel keeps alpha 0, so it never serves as a source itself and colours
                // spread by one pixel only.
                pixel = other & kColourMask;
                break;
            }
        }
    }
}

// Every visible pixel loses 0x20 of alpha for each fully transparent pixel beside it.
void CBitmap32::SmoothEdges() {
    if (!m_valid) return;
    const int w = m_width;
    const int h = m_height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (Alpha(m_pixels[size_t(y) * w + x]) != 0) continue;
            // The window is the 3 x 3 block around the transparent pixel, diagonals included, cut
            // at the borders.
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                    uint32_t& pixel = m_pixels[size_t(ny) * w + nx];
                    // The test keeps alpha from wrapping below 0. An opaque pixel can lose at most
                    // seven steps, 0xFF - 7 * 0x20 = 0x1F.
                    if (Alpha(pixel) >= 0x20) pixel = WithAlpha(pixel, Alpha(pixel) - 0x20);
                }
            }
        }
    }
}

// Pixels outside the area both bitmaps share keep their alpha, and a null or invalid source
// changes nothing.
void CBitmap32::SetAlphaFrom(const CBitmap32* other) {
    if (!m_valid || !other || !other->m_valid) return;
    int w = std::min(m_width, other->m_width);
    int h = std::min(m_height, other->m_height);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t source = other->m_pixels[size_t(y) * other->m_width + x];
            uint32_t brightness = ((source & 0xFF) + ((source >> 8) & 0xFF) + ((source >> 16) & 0xFF)) / 3;
            uint32_t& pixel = m_pixels[size_t(y) * m_width + x];
            // Taking the smaller value means alpha is only ever lowered, so transparent pixels
            // stay transparent even under white.
            pixel = WithAlpha(pixel, std::min(Alpha(pixel), brightness));
        }
    }
}
