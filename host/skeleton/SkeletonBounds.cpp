// Bounding polygons of a posed skeleton and the clipping of triangles by a clipping attachment.

#include <algorithm>
#include <cfloat>

#include "host/skeleton/Skeleton.h"

namespace host::skeleton {

namespace {

// Even-odd test: counts the edges crossed by a ray from the point towards larger x, each crossing
// flipping the answer. In the square (0,0), (10,0), (10,10), (0,10) the point (5,5) has only the
// edge at x = 10 on its right, so it is inside.
bool PolygonContains(const std::vector<float>& polygon, float x, float y) {
    const size_t n = polygon.size() / 2;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = polygon[2 * i], yi = polygon[2 * i + 1], xj = polygon[2 * j], yj = polygon[2 * j + 1];
        // Comparing both ends with the same strict test counts a corner shared by two edges
        // consistently, and rules out yi == yj before the division.
        if ((yi < y) != (yj < y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// The sign tells on which side of direction a the vector b lies; zero means they are parallel or
// one has no length.
float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Each segment's ends must lie on different sides of the other's line, and an end exactly on that
// line counts as touching. For (0,0)-(10,0) and (5,-5)-(5,5), d1 to d4 are -50, 50, 50 and -50, so
// they cross. Four zeros mean both lie on one line, which is reported as no crossing.
bool SegmentsCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    const float d1 = Cross(x2 - x1, y2 - y1, x3 - x1, y3 - y1);
    const float d2 = Cross(x2 - x1, y2 - y1, x4 - x1, y4 - y1);
    const float d3 = Cross(x4 - x3, y4 - y3, x1 - x3, y1 - y3);
    const float d4 = Cross(x4 - x3, y4 - y3, x2 - x3, y2 - y3);
    return ((d1 > 0) != (d2 > 0) || d1 == 0 || d2 == 0) && ((d3 > 0) != (d4 > 0) || d3 == 0 || d4 == 0) &&
           !(d1 == 0 && d2 == 0 && d3 == 0 && d4 == 0);
}

// Sutherland–Hodgman: keeps the part of `in` (x, y, u, v per point) on the inner side of each edge
// of a counter-clockwise convex polygon.
std::vector<float> ClipPolygon(const std::vector<float>& in, const std::vector<float>& clip) {
    std::vector<float> out = in;
    const size_t edges = clip.size() / 2;
    // Each edge trims what the previous one left. A clip without points has no edges and returns
    // the input unchanged.
    for (size_t e = 0; e < edges && !out.empty(); ++e) {
        const float ax = clip[2 * e], ay = clip[2 * e + 1];
        const float bx = clip[2 * ((e + 1) % edges)], by = clip[2 * ((e + 1) % edges) + 1];
        auto side = [&](const float* p) { return Cross(bx - ax, by - ay, p[0] - ax, p[1] - ay); };
        std::vector<float> kept;
        const size_t n = out.size() / 4;
        for (size_t i = 0; i < n; ++i) {
            const float* p = &out[4 * i];
            const float* q = &out[4 * ((i + 1) % n)];
            const float sp = side(p), sq = side(q);
            if (sp >= 0) kept.insert(kept.end(), p, p + 4);
            // The signs differ here, so sp - sq cannot be zero. With sp = 3 and sq = -1, t is
            // 0.75, and blending all four floats gives the new point texture coordinates that
            // match its position.
            if ((sp >= 0) != (sq >= 0)) {
                const float t = sp / (sp - sq);
                for (int k = 0; k < 4; ++k) kept.push_back(p[k] + (q[k] - p[k]) * t);
            }
        }
        out.swap(kept);
    }
    return out;
}

}  // namespace

// Rebuilds the polygons from the current pose, so it has to run again after the skeleton moves and
// before the queries below. boxes[i] and polygons[i] describe the same attachment, and boxes holds
// plain pointers that the bounds do not own.
void SkeletonBounds_Update(SkeletonBounds& bounds, const Skeleton& skeleton, bool updateBox) {
    bounds.boxes.clear();
    bounds.polygons.clear();
    // Starting from the opposite extremes lets the first point replace all four limits.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const Slot& slot : skeleton.slots) {
        const Attachment* attachment = slot.attachment;
        if (!attachment || attachment->type != AttachmentType::BoundingBox) continue;
        std::vector<float> polygon(attachment->vertices.size());
        VertexAttachment_ComputeWorldVertices(*attachment, slot, polygon.data());
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            minX = std::min(minX, polygon[i]);
            maxX = std::max(maxX, polygon[i]);
            minY = std::min(minY, polygon[i + 1]);
            maxY = std::max(maxY, polygon[i + 1]);
        }
        bounds.boxes.push_back(attachment);
        bounds.polygons.push_back(std::move(polygon));
    }
    // Without updateBox the four limits keep the values of an earlier call while the polygons are
    // already new.
    if (!updateBox) return;
    // With no polygon the limits would still be the inverted starting extremes, so they become
    // zero instead.
    if (bounds.polygons.empty()) {
        bounds.minX = bounds.minY = bounds.maxX = bounds.maxY = 0;
    } else {
        bounds.minX = minX;
        bounds.minY = minY;
        bounds.maxX = maxX;
        bounds.maxY = maxY;
    }
}

// When polygons overlap, the one from the earliest slot in the skeleton's slot list is returned.
const Attachment* SkeletonBounds_ContainsPoint(const SkeletonBounds& bounds, float x, float y) {
    for (size_t i = 0; i < bounds.polygons.size(); ++i) {
        if (PolygonContains(bounds.polygons[i], x, y)) return bounds.boxes[i];
    }
    return nullptr;
}

// Tests only the outlines, so a segment lying wholly within a polygon crosses no edge and is not
// reported.
const Attachment* SkeletonBounds_IntersectsSegment(const SkeletonBounds& bounds, float x1, float y1, float x2,
                                                   float y2) {
    for (size_t i = 0; i < bounds.polygons.size(); ++i) {
        const std::vector<float>& p = bounds.polygons[i];
        const size_t n = p.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            const size_t j = (k + 1) % n;
            if (SegmentsCross(x1, y1, x2, y2, p[2 * k], p[2 * k + 1], p[2 * j], p[2 * j + 1])) return bounds.boxes[i];
        }
    }
    return nullptr;
}

// Works for convex polygons of either winding: the point must be on the same side of each edge.
// For the triangle (0,0), (4,0), (0,4), the point (1,1) gives 4, 8 and 4 and is inside; (2,2)
// gives 0 on the second edge and is refused, since the border does not count.
bool Polygon_StrictlyContains(const float* xy, int count, float x, float y) {
    if (count < 3) return false;
    int sign = 0;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const float c = Cross(xy[2 * j] - xy[2 * i], xy[2 * j + 1] - xy[2 * i + 1], x - xy[2 * i], y - xy[2 * i + 1]);
        if (c == 0) return false;
        const int s = c > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

void SkeletonClipping_ClipStart(SkeletonClipping& clipping, const Slot& slot, const Attachment& clip) {
    // A clip already running stays in force; a second one started before its end is ignored.
    if (clipping.clip) return;
    clipping.clip = &clip;
    clipping.endSlot = clip.endSlot;
    clipping.polygon.resize(clip.vertices.size());
    VertexAttachment_ComputeWorldVertices(clip, slot, clipping.polygon.data());
    // Counter-clockwise in y-down world terms: positive signed area.
    float area = 0;
    const size_t n = clipping.polygon.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        area += Cross(clipping.polygon[2 * i], clipping.polygon[2 * i + 1], clipping.polygon[2 * j],
                      clipping.polygon[2 * j + 1]);
    }
    // ClipPolygon keeps the side where the cross product is not negative, so a clockwise outline
    // would keep the outside. Square (0,0), (0,10), (10,10), (10,0) sums to -200 and has its point
    // order reversed, x and y moving together.
    if (area < 0) {
        for (size_t i = 0; i < n / 2; ++i) {
            std::swap(clipping.polygon[2 * i], clipping.polygon[2 * (n - 1 - i)]);
            std::swap(clipping.polygon[2 * i + 1], clipping.polygon[2 * (n - 1 - i) + 1]);
        }
    }
}

// Meant to be called with each slot in turn: it does nothing until the slot named as the clip's
// end comes by.
void SkeletonClipping_ClipEnd(SkeletonClipping& clipping, const Slot& slot) {
    if (clipping.clip && slot.data && slot.data->index == clipping.endSlot) SkeletonClipping_ClipEnd2(clipping);
}

// Ends clipping at once, whatever the slot, and does no harm when none is running. Clearing clip
// is what lets the next ClipStart take effect.
void SkeletonClipping_ClipEnd2(SkeletonClipping& clipping) {
    clipping.clip = nullptr;
    clipping.endSlot = -1;
    clipping.polygon.clear();
    clipping.clippedVertices.clear();
    clipping.clippedUVs.clear();
    clipping.clippedTriangles.clear();
}

bool SkeletonClipping_IsClipping(const SkeletonClipping& clipping) { return clipping.clip != nullptr; }

// Each call replaces the clipped lists, so their contents must be used before the next call. Every
// index must have an entry in both vertices and uvs; that is not checked here.
void SkeletonClipping_ClipTriangles(SkeletonClipping& clipping, const float* vertices, const uint16_t* triangles,
                                    int triangleIndexCount, const float* uvs) {
    clipping.clippedVertices.clear();
    clipping.clippedUVs.clear();
    clipping.clippedTriangles.clear();
    for (int t = 0; t + 2 < triangleIndexCount; t += 3) {
        std::vector<float> triangle;
        for (int k = 0; k < 3; ++k) {
            const int i = triangles[t + k];
            triangle.insert(triangle.end(), {vertices[2 * i], vertices[2 * i + 1], uvs[2 * i], uvs[2 * i + 1]});
        }
        const std::vector<float> kept = ClipPolygon(triangle, clipping.polygon);
        const size_t n = kept.size() / 4;
        // Fewer than three points leave no area. The cap keeps every index within uint16_t: with
        // 65530 points stored, a piece of 6 is left out, though a smaller later piece may still
        // fit.
        if (n < 3 || clipping.clippedVertices.size() / 2 + n > 65535) continue;
        const auto base = static_cast<uint16_t>(clipping.clippedVertices.size() / 2);
        for (size_t i = 0; i < n; ++i) {
            clipping.clippedVertices.insert(clipping.clippedVertices.end(), {kept[4 * i], kept[4 * i + 1]});
            clipping.clippedUVs.insert(clipping.clippedUVs.end(), {kept[4 * i + 2], kept[4 * i + 3]});
        }
        // A clipped triangle stays convex, so it can be cut as a fan from its first point: base 4
        // with n = 4 gives (4,5,6) and (4,6,7).
        for (size_t i = 1; i + 1 < n; ++i) {
            clipping.clippedTriangles.insert(clipping.clippedTriangles.end(), {base, static_cast<uint16_t>(base + i),
                                                                               static_cast<uint16_t>(base + i + 1)});
        }
    }
}

}  // namespace host::skeleton
