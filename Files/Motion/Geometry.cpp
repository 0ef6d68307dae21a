/*
 * Settles containment by direct arithmetic, with nothing kept between calls. The circle relation
 * looks at the rectangle's nearest point and then its corners, and the rectangle relation compares
 * ordered edges. The triangle relation counts corners with the point test and turns to projections
 * only when none is inside.
 */
#include "Files/Motion/Geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3) {
    const float abx = x2 - x1, aby = y2 - y1;
    const float acx = x3 - x1, acy = y3 - y1;
    const float apx = px - x1, apy = py - y1;
    const float bb = abx * abx + aby * aby;
    const float bc = abx * acx + aby * acy;
    const float cc = acx * acx + acy * acy;
    const float pb = apx * abx + apy * aby;
    const float pc = apx * acx + apy * acy;
    const float k = 1.0f / (bb * cc - bc * bc);
    // A triangle with its vertices on one line makes the divisor 0 and k infinite. For (0, 0), (5,
    // 5), (10, 10) it is 50 * 200 - 100 * 100 = 0.
    if (!std::isfinite(k)) return false;
    // s and t are the shares of the third and second vertex in the point. For (2, 2) in (0, 0),
    // (10, 0), (0, 10) both are 2000 * 0.0001 = 0.2, and their sum 0.4 is below 1, so it is
    // inside.
    const float s = (bb * pc - pb * bc) * k;
    const float t = (pb * cc - pc * bc) * k;
    return s >= 0 && t >= 0 && s + t < 1;
}

bool Geometry_PointInCircle(float px, float py, float cx, float cy, float r) {
    const float dx = px - cx, dy = py - cy;
    return static_cast<float>(std::sqrt(double(dx * dx + dy * dy))) <= r;
}

bool Geometry_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2) {
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

int Geometry_RectangleInCircle(float x1, float y1, float x2, float y2, float cx, float cy, float r) {
    // Clamping the centre to the rectangle gives its nearest point; if even that is outside the
    // circle, they are apart. A box from (-10, -1) to (10, 1) round the centre gives distance 0,
    // yet its corners lie outside radius 5, so the answer is 2.
    const float nx = std::min(x2, std::max(x1, cx)), ny = std::min(y2, std::max(y1, cy));
    const float r2 = r * r;
    auto inside = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2; };
    if (!inside(nx, ny)) return 0;
    return inside(x1, y1) && inside(x2, y1) && inside(x2, y2) && inside(x1, y2) ? 1 : 2;
}

int Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                  float dy2) {
    if (sx1 > sx2) std::swap(sx1, sx2);
    if (sy1 > sy2) std::swap(sy1, sy2);
    if (dx1 > dx2) std::swap(dx1, dx2);
    if (dy1 > dy2) std::swap(dy1, dy2);
    // Containment goes first because a contained rectangle would also pass the overlap test.
    if (sx1 >= dx1 && sx2 <= dx2 && sy1 >= dy1 && sy2 <= dy2) return 1;
    if (sx1 > dx2 || sx2 < dx1 || sy1 > dy2 || sy2 < dy1) return 0;
    return 2;
}

int Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                 float x3, float y3) {
    const float cornerX[4] = {sx1, sx2, sx2, sx1};
    const float cornerY[4] = {sy1, sy1, sy2, sy2};
    int inside = 0;
    for (int i = 0; i < 4; ++i) inside += Geometry_PointInTriangle(cornerX[i], cornerY[i], x1, y1, x2, y2, x3, y3);
    if (inside == 4) return 1;
    if (inside > 0) return 2;
    // No corner inside: apart when some axis separates the corners from the vertices.
    const float vertexX[3] = {x1, x2, x3};
    const float vertexY[3] = {y1, y2, y3};
    // The two rectangle normals, then the three edge normals. They need no unit length, since both
    // shapes are projected on the same axis.
    const float axes[5][2] = {{0, 1}, {1, 0}, {-(y2 - y1), x2 - x1}, {-(y3 - y2), x3 - x2}, {-(y1 - y3), x1 - x3}};
    for (const auto& axis : axes) {
        float cornerLow = 0, cornerHigh = 0, vertexLow = 0, vertexHigh = 0;
        for (int i = 0; i < 4; ++i) {
            const float p = cornerX[i] * axis[0] + cornerY[i] * axis[1];
            cornerLow = i == 0 ? p : std::min(cornerLow, p);
            cornerHigh = i == 0 ? p : std::max(cornerHigh, p);
        }
        for (int i = 0; i < 3; ++i) {
            const float p = vertexX[i] * axis[0] + vertexY[i] * axis[1];
            vertexLow = i == 0 ? p : std::min(vertexLow, p);
            vertexHigh = i == 0 ? p : std::max(vertexHigh, p);
        }
        // For the box (6, 6) to (12, 12) and the edge (10, 0) to (0, 10), the corners span -240 to
        // -120 and the vertices -100 to 0: apart.
        if (cornerHigh <= vertexLow || cornerLow >= vertexHigh) return 0;
    }
    return 2;
}
