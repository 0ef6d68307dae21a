/*
 * Turns points, lines, rectangles, ellipses, arrows, buttons, health bars and paths into vertices,
 * written straight into the memory that VertexBuilder_AllocVerts hands out. Plain variants take
 * the draw colour from g_DrawState, while colour variants put the draw alpha into the caller's
 * colours; both then meet in a shared routine such as Line, Triangle or Draw_EllipseGradient. The
 * primitive offset, the depth and the circle tables are read from global state during the call, so
 * that state must be set before a shape is drawn. Shapes made of several parts rely on the order
 * of their calls, with later parts covering earlier ones.
 */
#include "Files/Graphics/Shapes.h"

#include <algorithm>
#include <cmath>

#include "Files/Graphics/ColourConvert.h"
#include "Files/Graphics/ColourHelpers.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

namespace {

// The two vertex layouts the shapes write: position-colour (16 bytes) and textured (24 bytes).
struct VertexPC {
    float x, y, z;
    uint32_t colour;
};
struct VertexPCT {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
// The allocators below pass 16 and 24 as plain numbers for the vertex size. A field added here
// without changing them would make the vertices overlap or leave gaps.
static_assert(sizeof(VertexPC) == 16 && sizeof(VertexPCT) == 24);

float OffsetX() { return g_DrawState.primitiveOffsetX; }
float OffsetY() { return g_DrawState.primitiveOffsetY; }
float Depth() { return g_Projection.depth; }
uint32_t DrawColour() { return g_DrawState.colour; }
// Puts the current draw alpha into a caller's colour, whose own alpha byte therefore has no
// effect.
uint32_t WithDrawAlpha(uint32_t colour) { return Colour_WithAlpha(colour, static_cast<uint32_t>(g_DrawState.alpha)); }

// The caller must fill all count vertices, since each one reserved is part of the shape. The white
// texture lets the vertex colour come through unchanged.
VertexPC* AllocPC(int type, int count) {
    return static_cast<VertexPC*>(VertexBuilder_AllocVerts(type, g_GRState.whiteTexture, 16, count));
}

VertexPCT* AllocPCT(int type, int count) {
    return static_cast<VertexPCT*>(VertexBuilder_AllocVerts(type, g_GRState.whiteTexture, 24, count));
}

VertexPC PC(float x, float y, uint32_t colour) { return {x, y, Depth(), colour}; }
// The texture coordinates can stay at 0, because the white texture is the same at every point.
VertexPCT PCT(float x, float y, uint32_t colour) { return {0.0f, 0.0f, colour, x, y, Depth()}; }

// Used to find far edges that lie exactly on a whole coordinate, which are then moved slightly
// outwards.
bool IsWhole(float value) { return std::floor(value) == value; }

void Line(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    VertexPC* v = AllocPC(PrimitiveType_LineList, 2);
    v[0] = PC(x1 + OffsetX(), y1 + OffsetY(), c1);
    v[1] = PC(x2 + OffsetX(), y2 + OffsetY(), c2);
}

// Draws the line as a four-cornered fan, moving each end by half the width to both sides at right
// angles to the line. From (0, 0) to (10, 0) with width 4, nx is 0 and ny is 10 × 2 / 10 = 2, so
// without an offset the corners lie at y = 2 and y = -2.
void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A line without length has no direction, and the division below would be by zero. Nothing is
    // drawn.
    if (length == 0.0f) return;
    const float X1 = x1 + OffsetX(), Y1 = y1 + OffsetY(), X2 = x2 + OffsetX(), Y2 = y2 + OffsetY();
    const float h = width / 2.0f;
    const float nx = (Y2 - Y1) * h / length, ny = (X2 - X1) * h / length;
    VertexPC* v = AllocPC(PrimitiveType_TriangleFan, 4);
    v[0] = PC(X1 - nx, Y1 + ny, c1);
    v[1] = PC(X2 - nx, Y2 + ny, c2);
    v[2] = PC(X2 + nx, Y2 - ny, c2);
    v[3] = PC(X1 + nx, Y1 - ny, c1);
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              bool outline) {
    const float ox = OffsetX(), oy = OffsetY();
    // An outline needs a fourth vertex that repeats the first, because a line strip does not close
    // by itself.
    VertexPCT* v = AllocPCT(outline ? PrimitiveType_LineStrip : PrimitiveType_TriangleList, outline ? 4 : 3);
    v[0] = PCT(x1 + ox, y1 + oy, c1);
    v[1] = PCT(x2 + ox, y2 + oy, c2);
    v[2] = PCT(x3 + ox, y3 + oy, c3);
    if (outline) v[3] = v[0];
}

}  // namespace

void Draw_Point(float x, float y) {
    VertexPC* v = AllocPC(PrimitiveType_PointList, 1);
    v[0] = PC(x + OffsetX(), y + OffsetY(), DrawColour());
}

void Draw_PointColour(float x, float y, uint32_t colour) {
    VertexPC* v = AllocPC(PrimitiveType_PointList, 1);
    v[0] = PC(x + OffsetX(), y + OffsetY(), WithDrawAlpha(colour));
}

// The draw colour is passed as it is, with its own alpha byte; the colour variant below replaces
// the alpha of both ends.
void Draw_Line(float x1, float y1, float x2, float y2) { Line(x1, y1, x2, y2, DrawColour(), DrawColour()); }

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    Line(x1, y1, x2, y2, WithDrawAlpha(c1), WithDrawAlpha(c2));
}

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    WideLine(x1, y1, x2, y2, width, DrawColour(), DrawColour());
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    WideLine(x1, y1, x2, y2, width, WithDrawAlpha(c1), WithDrawAlpha(c2));
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
    // Sorting the corners lets the caller give them in any order, and makes sure that the far
    // edge, which gets the offset, is the larger one.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const uint32_t c = DrawColour();
    const float ox = OffsetX(), oy = OffsetY();
    if (outline) {
        const float corners[4][2] = {{x1 + ox, y1 + oy}, {x2 + ox, y1 + oy}, {x2 + ox, y2 + oy}, {x1 + ox, y2 + oy}};
        VertexPCT* strip = AllocPCT(PrimitiveType_LineStrip, 5);
        // The index wraps round, so the fifth vertex is the first corner again and closes the
        // strip.
        for (int i = 0; i < 5; ++i) strip[i] = PCT(corners[i % 4][0], corners[i % 4][1], c);
        // The corner pixels are lit on their own as well.
        VertexPCT* points = AllocPCT(PrimitiveType_PointList, 4);
        for (int i = 0; i < 4; ++i) points[i] = PCT(corners[i][0], corners[i][1], c);
        return;
    }
    // The near edges take no offset and the far ones +1, so the last row and column are covered.
    VertexPCT* v = AllocPCT(PrimitiveType_TriangleList, 6);
    // Two triangles that share the diagonal from the top left to the bottom right. With offsets of
    // 1, x1 = 10 and x2 = 19 span 10 to 20, which is ten columns.
    v[0] = PCT(x1, y1, c);
    v[1] = PCT(x2 + ox, y1, c);
    v[2] = PCT(x2 + ox, y2 + oy, c);
    v[3] = PCT(x2 + ox, y2 + oy, c);
    v[4] = PCT(x1, y2 + oy, c);
    v[5] = PCT(x1, y1, c);
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline) {
    float xa = x1, xb = x2 + OffsetX(), ya = y1, yb = y2 + OffsetY();
    if (xa > xb) std::swap(xa, xb);
    if (ya > yb) std::swap(ya, yb);
    // A far edge on a whole number is moved just past it, so 20 becomes 20.01 while 20.5 stays as
    // it is.
    if (IsWhole(xb)) xb += 0.01f;
    if (IsWhole(yb)) yb += 0.01f;
    // Both forms use five vertices. The last one closes the outline; in the fan it only adds a
    // triangle of no area.
    VertexPCT* v = AllocPCT(outline ? PrimitiveType_LineStrip : PrimitiveType_TriangleFan, 5);
    // The colours go round from the top left by way of the top right. They belong to the sorted
    // corners, so giving x1 and x2 the other way round does not mirror them.
    v[0] = PCT(xa, ya, WithDrawAlpha(c1));
    v[1] = PCT(xb, ya, WithDrawAlpha(c2));
    v[2] = PCT(xb, yb, WithDrawAlpha(c3));
    v[3] = PCT(xa, yb, WithDrawAlpha(c4));
    v[4] = v[0];
}

void Draw_RoundRect(float x1, float y1, float x2, float y2, float xradius, float yradius, bool outline) {
    Draw_RoundRectColour(x1, y1, x2, y2, xradius, yradius, DrawColour(), DrawColour(), outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xradius, float yradius, uint32_t centre,
                          uint32_t edge, bool outline) {
    // The edges are sorted first, so that the small step outwards below is applied to the right
    // and bottom edges whichever way round the corners came.
    float xa = std::min(x1, x2), xb = std::max(x1, x2), ya = std::min(y1, y2), yb = std::max(y1, y2);
    if (IsWhole(xb)) xb += 0.01f;
    if (IsWhole(yb)) yb += 0.01f;
    Draw_RoundRectGradient(xa, ya, xb, yb, xradius, yradius, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

// Builds the filled shape as a fan round the centre, and the outline as a strip through the same
// rim points. The colours are used as given, so callers put in the alpha themselves.
void Draw_RoundRectGradient(float x1, float y1, float x2, float y2, float xradius, float yradius, uint32_t centre,
                            uint32_t edge, bool outline) {
    const DrawState& s = g_DrawState;
    const int p = s.circlePrecision;
    const float X1 = x1 + OffsetX(), X2 = x2 + OffsetX(), Y1 = y1 + OffsetY(), Y2 = y2 + OffsetY();
    const float W = std::fabs(X2 - X1), H = std::fabs(Y2 - Y1);
    // The radii act as the full width and height of the corner ellipse, being halved wherever they
    // are used. Limiting them to the size of the rectangle keeps dx and dy from going negative; at
    // the limit the shape is a plain ellipse.
    const float RX = std::min(W, xradius), RY = std::min(H, yradius);
    const float cx = (X1 + X2) / 2.0f, cy = (Y1 + Y2) / 2.0f;
    // Distance from the middle to the corner centres. For W = 100 and RX = 20 it is 50 - 10 = 40,
    // and the corner's own 10 then reaches the edge at 50.
    const float dx = W / 2.0f - RX / 2.0f, dy = H / 2.0f - RY / 2.0f;

    // One centre, p + 4 rim points and one closing point. With p = 24 each quarter writes 7
    // points, since both its ends count: 1 + 28 + 1 = 30.
    VertexPCT* v = AllocPCT(outline ? PrimitiveType_LineStrip : PrimitiveType_TriangleFan, p + 6);
    int n = 0;
    v[n++] = PCT(cx, cy, centre);
    // Four quarter ellipses, bottom-right first; each quarter boundary is written once per corner,
    // which draws the straight edges between them.
    const float centres[4][2] = {{cx + dx, cy + dy}, {cx - dx, cy + dy}, {cx - dx, cy - dy}, {cx + dx, cy - dy}};
    for (int quarter = 0; quarter < 4; ++quarter) {
        for (int i = quarter * p / 4; i <= (quarter + 1) * p / 4; ++i) {
            v[n++] = PCT(centres[quarter][0] + s.cosTable[i] * RX / 2.0f,
                         centres[quarter][1] + s.sinTable[i] * RY / 2.0f, edge);
        }
    }
    // Repeats the first rim point to close the ring.
    v[n++] = v[1];
    // An outline must not start with a line from the centre, so the centre vertex is moved onto
    // the first rim point.
    if (outline) v[0] = v[1];
}

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    const uint32_t c = DrawColour();
    Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                         uint32_t c3, bool outline) {
    Triangle(x1, y1, x2, y2, x3, y3, WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3), outline);
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
    Draw_EllipseGradient(x1, y1, x2, y2, DrawColour(), DrawColour(), outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    Draw_EllipseGradient(x1, y1, x2, y2, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

// The box corners may come in any order: the centre is their mean and the radii are absolute
// values. An outline uses the edge colour alone, while a filled ellipse blends from the centre
// colour to the edge colour.
void Draw_EllipseGradient(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    const DrawState& s = g_DrawState;
    const int p = s.circlePrecision;
    const float X1 = x1 + OffsetX(), X2 = x2 + OffsetX(), Y1 = y1 + OffsetY(), Y2 = y2 + OffsetY();
    const float cx = (X1 + X2) / 2.0f, cy = (Y1 + Y2) / 2.0f;
    const float rx = std::fabs((X1 - X2) / 2.0f), ry = std::fabs((Y1 - Y2) / 2.0f);
    if (outline) {
        VertexPC* v = AllocPC(PrimitiveType_LineStrip, p + 1);
        // Runs up to and including table entry p, which brings the strip back round to its start.
        // The tables therefore need p + 1 entries.
        for (int i = 0; i <= p; ++i) v[i] = PC(s.cosTable[i] * rx + cx, s.sinTable[i] * ry + cy, edge);
        return;
    }
    // One separate triangle for each step round the rim, so p = 24 takes 72 vertices.
    VertexPC* v = AllocPC(PrimitiveType_TriangleList, 3 * p);
    for (int i = 0; i < p; ++i) {
        v[3 * i] = PC(cx, cy, centre);
        v[3 * i + 1] = PC(s.cosTable[i] * rx + cx, s.sinTable[i] * ry + cy, edge);
        v[3 * i + 2] = PC(s.cosTable[i + 1] * rx + cx, s.sinTable[i + 1] * ry + cy, edge);
    }
}

void Draw_Circle(float x, float y, float r, bool outline) {
    // A circle is the ellipse in a box that reaches r to each side of the centre.
    Draw_EllipseGradient(x - r, y - r, x + r, y + r, DrawColour(), DrawColour(), outline);
}

void Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline) {
    Draw_EllipseGradient(x - r, y - r, x + r, y + r, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

void Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Without a direction there is no arrow head to place, and the division below would be by
    // zero, so not even the line is drawn.
    if (length == 0.0f) return;
    // The head is not allowed to be longer than the arrow itself.
    const float s = std::min(length, size);
    const float ax = dx * s / length, ay = dy * s / length;
    const uint32_t c = DrawColour();
    Line(x1, y1, x2, y2, c, c);
    const float ox = OffsetX(), oy = OffsetY();
    VertexPCT* v = AllocPCT(PrimitiveType_TriangleList, 3);
    // The base of the head lies s back from the tip and reaches s / 3 to each side. For (0, 0) to
    // (10, 0) with size 6 and no offset, the corners are (4, 2), the tip (10, 0) and (4, -2).
    v[0] = PCT(x2 - ax - ay / 3.0f + ox, y2 - ay + ax / 3.0f + oy, c);
    v[1] = PCT(x2 + ox, y2 + oy, c);
    v[2] = PCT(x2 - ax + ay / 3.0f + ox, y2 - ay - ax / 3.0f + oy, c);
}

void Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    const uint32_t white = 0xFFFFFFu, grey = 0x808080u;
    const uint32_t lit = up ? white : grey, shaded = up ? grey : white;
    // Two triangles split the button along one diagonal, the lit one at the top left and the
    // shaded one at the bottom right. The rectangle must come last: it covers the middle in the
    // draw colour and leaves a rim about two units wide as the bevel.
    Draw_TriangleColour(x1, y1, x2, y1, x1, y2, lit, lit, lit, false);
    Draw_TriangleColour(x1, y2, x2, y1, x2, y2, shaded, shaded, shaded, false);
    Draw_Rectangle(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, false);
}

void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder) {
    if (showBack) {
        Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
        if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    // An empty bar still shows its background and that background's border, which are drawn by
    // now.
    if (amount == 0.0f) return;
    const float f = amount / 100.0f;
    // Shrinks the box to the filled part by moving one edge; the opposite edge stays fixed. In the
    // default case 25 percent of a bar from 0 to 200 ends at 50.
    switch (direction) {
        case 1: x1 = x2 - f * (x2 - x1); break;
        case 2: y2 = y1 + f * (y2 - y1); break;
        case 3: y1 = y2 - f * (y2 - y1); break;
        default: x2 = x1 + f * (x2 - x1); break;
    }
    // The colour runs from min to mid over the lower half and from mid to max over the upper. An
    // amount of 50 takes the lower branch with a factor of 1, and 75 takes the upper one with 0.5.
    const uint32_t colour = amount > 50.0f ? Colour_Merge(midColour, maxColour, (amount - 50.0f) / 50.0f)
                                           : Colour_Merge(minColour, midColour, amount / 50.0f);
    Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    // The box has been shrunk by now, so this border goes round the filled part and not the whole
    // bar.
    if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

// False means that there is no path with this index. A path too short to draw still returns true.
bool Draw_Path(int index, float x, float y, bool absolute) {
    const CPath* path = Path_Data(index);
    if (!path) return false;
    // A relative path is moved so that its start lands on (x, y).
    float dx = 0, dy = 0;
    if (!absolute) {
        float startX = 0, startY = 0, speed = 0;
        path->GetPosition(0.0f, &startX, &startY, &speed);
        dx = x - startX;
        dy = y - startY;
    }
    // About one segment for every four units of length, so 100 units give 25. Under the default
    // rounding mode a length of 2 gives 0.5, which rounds to 0, and nothing is drawn.
    const int segments = static_cast<int>(std::nearbyint(path->GetLength() * 0.25f));
    if (segments <= 0) return true;
    const int count = path->GetClosed() ? segments + 1 : segments;
    VertexPC* v = AllocPC(PrimitiveType_LineStrip, count);
    const uint32_t colour = DrawColour();
    const float step = 1.0f / static_cast<float>(count);
    float fraction = 0;
    for (int k = 0; k < count; ++k, fraction += step) {
        float px = 0, py = 0, speed = 0;
        path->GetPosition(fraction, &px, &py, &speed);
        // The points take the relative shift but no primitive offset.
        v[k] = PC(px + dx, py + dy, colour);
    }
    return true;
}
