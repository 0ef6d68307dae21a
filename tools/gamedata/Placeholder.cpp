/*
 * Draws a filled shape by testing the centre of each pixel in the box, clipped to the image,
 * against the shape's outline. The outline is measured on the unclipped box, so a box hanging over
 * the edge is cut off, not squeezed.
 */
#include "tools/gamedata/Placeholder.h"

#include <algorithm>
#include <cmath>

bool Placeholder_KnownKind(const std::string& kind) {
    return kind == "rectangle" || kind == "ellipse" || kind == "diamond" || kind == "triangle";
}

std::vector<uint32_t> Placeholder_Draw(const PlaceholderShape& shape, int width, int height) {
    std::vector<uint32_t> pixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    // The clipped bounds keep each write inside the image; with a zero or negative width or height
    // they cross, and the loops do not run.
    const int left = shape.hasBox ? std::max(shape.left, 0) : 0;
    const int top = shape.hasBox ? std::max(shape.top, 0) : 0;
    const int right = shape.hasBox ? std::min(shape.right, width - 1) : width - 1;
    const int bottom = shape.hasBox ? std::min(shape.bottom, height - 1) : height - 1;
    const int boxLeft = shape.hasBox ? shape.left : 0, boxTop = shape.hasBox ? shape.top : 0;
    const int boxRight = shape.hasBox ? shape.right : width - 1, boxBottom = shape.hasBox ? shape.bottom : height - 1;
    // Shapes are measured at pixel centres against the box's outer edges.
    const double cx = (boxLeft + boxRight + 1) / 2.0, cy = (boxTop + boxBottom + 1) / 2.0;
    // The box is inclusive, hence the + 1: columns 2 to 7 give centre 5 and radius 3.
    const double rx = (boxRight - boxLeft + 1) / 2.0, ry = (boxBottom - boxTop + 1) / 2.0;
    const uint32_t word = uint32_t(shape.alpha) << 24 | (shape.colour & 0xFFFFFF);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            // Stays true for a rectangle, and also for a kind that no branch below knows.
            bool inside = true;
            if (shape.kind == "ellipse") {
                inside = dx * dx + dy * dy <= 1.0;
            } else if (shape.kind == "diamond") {
                inside = std::fabs(dx) + std::fabs(dy) <= 1.0;
            } else if (shape.kind == "triangle") {
                const double down = (y + 0.5 - boxTop) / (2.0 * ry);  // 0 at the apex, 1 at the base
                inside = std::fabs(dx) <= down;
            }
            if (inside) pixels[size_t(y) * width + x] = word;
        }
    }
    return pixels;
}
