/*
 * Gathers 3D vertices in one shared buffer and passes them on as primitives, to the vertex batch
 * or to the recorder callback. GR_D3D_PrimitiveBegin resets the buffer and resolves the texture,
 * the vertex calls go through Add, which hands over a part when the buffer is full, and
 * GR_D3D_PrimitiveEnd hands over the rest. The solids use these same steps, so drawing one between
 * another primitive's begin and end replaces that primitive.
 */
#include "Files/Graphics/Primitives3D.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Files/Graphics/ColourHelpers.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

Immediate3D g_Immediate3D;
PrimitiveRecorder g_PrimitiveRecorder;

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kMinSteps = 3;
// Sizes the arrays in Ring and also limits the strips: 128 steps make 2 * 129 = 258 vertices, well
// below the 1000 at which Add would split one.
constexpr int kMaxSteps = 128;

// 999 vertices are 333 whole triangles and 1000 are 500 whole lines, so a full part of a list cuts
// no primitive and SubmitPart has nothing to carry over for it.
int CapacityOf(int type) {
    switch (type) {
        case PrimitiveType_PointList:
        case PrimitiveType_LineList:
        case PrimitiveType_LineStrip:
        case PrimitiveType_TriangleStrip:
        case PrimitiveType_TriangleFan: return kImmediate3DVertices;
        case PrimitiveType_TriangleList: return kImmediate3DVertices - 1;
        default: return 0;
    }
}

// The vertices of whole primitives among count: a list never hands a stray vertex to the batch,
// where it would pair up with the next draw merged into it.
int DrawableCount(int type, int count) {
    switch (type) {
        case PrimitiveType_PointList: return count;
        case PrimitiveType_LineList: return count - count % 2;
        case PrimitiveType_TriangleList: return count - count % 3;
        case PrimitiveType_LineStrip: return count >= 2 ? count : 0;
        case PrimitiveType_TriangleStrip:
        case PrimitiveType_TriangleFan: return count >= 3 ? count : 0;
        default: return 0;
    }
}

uint32_t DrawColourWord() { return g_DrawState.colour & ~1u; }

uint32_t OwnColourWord(uint32_t colour, float alpha) {
    return Colour_WithAlpha(colour | 1u, static_cast<uint32_t>(Colour_AlphaToByte(alpha)));
}

// Ends the running part and starts the next with what a strip or fan needs to go on.
void SubmitPart() {
    Immediate3D& p = g_Immediate3D;
    Vertex3D carry[3];
    int carried = 0;
    switch (p.type) {
        case PrimitiveType_LineStrip:
            if (p.count >= 1) carry[carried++] = p.vertices[p.count - 1];
            break;
        case PrimitiveType_TriangleStrip:
            // After 1000 vertices, numbers 998 and 999 (counted from 0) start the next part, so
            // its first triangle is 998, 999, 1000, just as in an unbroken strip.
            if (p.count >= 2) {
                // An odd count repeats the second-last vertex, so the next triangles keep their winding.
                carry[carried++] = p.vertices[p.count - 2];
                if (p.count % 2 == 1) carry[carried++] = p.vertices[p.count - 2];
                carry[carried++] = p.vertices[p.count - 1];
            }
            break;
        case PrimitiveType_TriangleFan:
            if (p.count >= 2) {
                carry[carried++] = p.vertices[0];
                carry[carried++] = p.vertices[p.count - 1];
            }
            break;
        default: break;
    }
    // Has to run before the copy below, as it reads the old vertices and count. It also serves the
    // recorder, so a long recorded primitive arrives there in several calls.
    GR_D3D_PrimitiveEnd();
    std::memcpy(p.vertices, carry, sizeof(Vertex3D) * static_cast<size_t>(carried));
    p.count = carried;
}

void Add(const Vertex3D& vertex) {
    Immediate3D& p = g_Immediate3D;
    // The hand-over waits for the first vertex that does not fit, so a strip of exactly 1000 still
    // goes out in one piece at the end.
    if (p.count >= p.capacity) SubmitPart();
    if (p.count >= kImmediate3DVertices) return;  // a type without parts keeps at most one vertex
    p.vertices[p.count++] = vertex;
}

// u and v from 0 to 1 cover the page entry's image on its page.
void MapToPage(float& u, float& v) {
    const Immediate3D& p = g_Immediate3D;
    // A page size of 0 means the page's texture was not found; the coordinates then stay as given
    // instead of being divided by zero.
    if (!p.pageEntry || p.pageWidth == 0.0f || p.pageHeight == 0.0f) return;
    u = (static_cast<float>(p.pageEntry->tw) * u + static_cast<float>(p.pageEntry->x)) / p.pageWidth;
    v = (static_cast<float>(p.pageEntry->th) * v + static_cast<float>(p.pageEntry->y)) / p.pageHeight;
}

void AddTextured(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
    MapToPage(u, v);
    Add({x, y, z, nx, ny, nz, colour, u, v});
}

// Every solid: drawn alone in the batch with texture repeat on.
class SolidScope {
public:
    SolidScope() : repeat_(GR_GetTextureRepeat()) {
        // Both flushes come before the setting changes: here so that waiting vertices keep the
        // repeat they were added under, and in the destructor so that the solid's own vertices
        // leave while repeat is still on.
        VertexBuilder_Flush();
        GR_SetTextureRepeat(true);
    }
    ~SolidScope() {
        VertexBuilder_Flush();
        GR_SetTextureRepeat(repeat_);
    }
    SolidScope(const SolidScope&) = delete;
    SolidScope& operator=(const SolidScope&) = delete;

private:
    bool repeat_;
};

int ClampSteps(int steps) { return steps < kMinSteps ? kMinSteps : (steps > kMaxSteps ? kMaxSteps : steps); }

struct Ring {
    float c[kMaxSteps + 1], s[kMaxSteps + 1];
};

// Point n falls on point 0 again, apart from rounding, but has its own entry so that the seam can
// carry u 0 on one side and hrepeat on the other. For n = 4 the angles are 0, 90, 180, 270 and 360
// degrees. n must not exceed kMaxSteps.
void BuildRing(Ring& ring, int n) {
    for (int i = 0; i <= n; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        ring.c[i] = std::cos(angle);
        ring.s[i] = std::sin(angle);
    }
}

void Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    GR_D3D_VertexNormalTexture(x, y, z, nx, ny, nz, u, v);
}

// The flat end at height z facing down: a fan about the centre, wound so its front faces down.
void DrawBottomCap(const Ring& ring, int n, float mx, float my, float rx, float ry, float z, int64_t texture) {
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleFan, texture);
    Vertex(mx, my, z, 0, 0, -1, 0, 0);
    // Counts down, the reverse of the cylinder's top cap, and that is what turns the front face
    // over.
    for (int i = n; i >= 0; --i) Vertex(mx + rx * ring.c[i], my + ry * ring.s[i], z, 0, 0, -1, 0, 0);
    GR_D3D_PrimitiveEnd();
}

}  // namespace

// Handles are tried before ids. A number that matches neither falls through to the default result,
// -1 and null, and no error is raised here.
Texture3D GR_D3D_ResolveTexture(int64_t texture) {
    Texture3D t;
    if (texture == -1) return t;
    if (const TexturePageEntry* entry = TexturePage_FromHandle(texture)) {
        t.pageEntry = entry;
        t.textureId = entry->texture;
        return t;
    }
    if (texture >= 0 && texture <= INT32_MAX && GR_Texture_Exists(static_cast<int>(texture))) {
        t.textureId = static_cast<int>(texture);
    }
    return t;
}

void GR_D3D_PrimitiveBegin(int type, int64_t texture) {
    Immediate3D& p = g_Immediate3D;
    p.count = 0;
    p.type = type;
    p.capacity = CapacityOf(type);
    const Texture3D t = GR_D3D_ResolveTexture(texture);
    p.textureId = t.textureId;
    p.pageEntry = t.pageEntry;
    // Cleared first so that the size of an earlier page cannot survive a failed texture lookup.
    p.pageWidth = p.pageHeight = 0.0f;
    if (p.pageEntry) {
        if (const TextureD3D* device = GR_Texture_Get(p.textureId)) {
            p.pageWidth = static_cast<float>(device->width);
            p.pageHeight = static_cast<float>(device->height);
        }
    }
}

void GR_D3D_PrimitiveEnd() {
    const Immediate3D& p = g_Immediate3D;
    // Unknown types stop here, before the recorder as well. The test relies on the type values
    // running without a gap from PointList to TriangleFan.
    if (p.type < PrimitiveType_PointList || p.type > PrimitiveType_TriangleFan) return;
    // The recorder gets the raw count, incomplete tail included and possibly 0; the trimming below
    // applies to the batch alone. Its pointer leads into the shared buffer, which later vertices
    // overwrite, so it has to copy what it wants to keep.
    if (g_PrimitiveRecorder.add) {
        g_PrimitiveRecorder.add(g_PrimitiveRecorder.recorder, p.type, p.count, p.vertices);
        return;
    }
    const int n = DrawableCount(p.type, p.count);
    if (n <= 0) return;
    void* at = VertexBuilder_AllocVerts(p.type, GR_Texture_Get(p.textureId), 36, n);
    std::memcpy(at, p.vertices, sizeof(Vertex3D) * static_cast<size_t>(n));
}

void GR_D3D_Vertex(float x, float y, float z) { Add({x, y, z, 0, 0, 0, DrawColourWord(), 0, 0}); }

void GR_D3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha) {
    Add({x, y, z, 0, 0, 0, OwnColourWord(colour, alpha), 0, 0});
}

void GR_D3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz) {
    Add({x, y, z, nx, ny, nz, DrawColourWord(), 0, 0});
}

void GR_D3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha) {
    Add({x, y, z, nx, ny, nz, OwnColourWord(colour, alpha), 0, 0});
}

void GR_D3D_VertexTexture(float x, float y, float z, float u, float v) {
    AddTextured(x, y, z, 0, 0, 0, DrawColourWord(), u, v);
}

void GR_D3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha) {
    AddTextured(x, y, z, 0, 0, 0, OwnColourWord(colour, alpha), u, v);
}

void GR_D3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    AddTextured(x, y, z, nx, ny, nz, DrawColourWord(), u, v);
}

void GR_D3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                      uint32_t colour, float alpha) {
    AddTextured(x, y, z, nx, ny, nz, OwnColourWord(colour, alpha), u, v);
}

void GR_D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                      float vrepeat) {
    // Per face: the normal, then six corners as (x, y, z) picks of the first (0) or second (1)
    // corner with the texture coordinate picks (0 or the repeat).
    struct Face {
        float nx, ny, nz;
        uint8_t corners[6][5];
    };
    // Each face is two triangles, with the two corners on their shared diagonal listed twice. A
    // row {1, 1, 0, 1, 1} reads as x2, y2, z1 with u = hrepeat and v = vrepeat. The normals are
    // constants and face outward when x1 < x2, y1 < y2 and z1 < z2.
    static constexpr Face kFaces[6] = {
        {0,
         0,
         -1,
         {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}, {1, 1, 0, 1, 1}, {1, 0, 0, 1, 0}, {0, 0, 0, 0, 0}}},
        {0,
         0,
         1,
         {{0, 0, 1, 0, 0}, {1, 0, 1, 1, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {0, 1, 1, 0, 1}, {0, 0, 1, 0, 0}}},
        {0,
         1,
         0,
         {{0, 1, 0, 0, 0}, {0, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 0, 1, 0}, {0, 1, 0, 0, 0}}},
        {1,
         0,
         0,
         {{1, 1, 0, 0, 0}, {1, 1, 1, 0, 1}, {1, 0, 1, 1, 1}, {1, 0, 1, 1, 1}, {1, 0, 0, 1, 0}, {1, 1, 0, 0, 0}}},
        {0,
         -1,
         0,
         {{1, 0, 0, 0, 0}, {1, 0, 1, 0, 1}, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}, {0, 0, 0, 1, 0}, {1, 0, 0, 0, 0}}},
        {-1,
         0,
         0,
         {{0, 0, 0, 0, 0}, {0, 0, 1, 0, 1}, {0, 1, 1, 1, 1}, {0, 1, 1, 1, 1}, {0, 1, 0, 1, 0}, {0, 0, 0, 0, 0}}},
    };
    const float xs[2] = {x1, x2}, ys[2] = {y1, y2}, zs[2] = {z1, z2}, us[2] = {0, hrepeat}, vs[2] = {0, vrepeat};
    SolidScope scope;
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleList, texture);
    for (const Face& face : kFaces) {
        for (const auto& c : face.corners) {
            Vertex(xs[c[0]], ys[c[1]], zs[c[2]], face.nx, face.ny, face.nz, us[c[3]], vs[c[4]]);
        }
    }
    GR_D3D_PrimitiveEnd();
}

void GR_D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                     float vrepeat, int closed, int steps) {
    const int n = ClampSteps(steps);
    Ring ring;
    BuildRing(ring, n);
    // The x and y extents set two separate radii, so the base may be an ellipse: x1 = 0 and x2 =
    // 10 give mx = 5 and rx = 5. The tip stands over the middle at z2, the rim lies at z1.
    const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    SolidScope scope;
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleStrip, texture);
    for (int i = 0; i <= n; ++i) {
        const float u = static_cast<float>(i) * hrepeat / static_cast<float>(n);
        // The tip is repeated for each step so that it can take the u of its rim vertex; the extra
        // triangles this makes have no area. With 3 steps the strip holds 8 vertices.
        Vertex(mx, my, z2, 0, 0, 1, u, vrepeat);
        Vertex(mx + rx * ring.c[i], my + ry * ring.s[i], z1, ring.c[i], ring.s[i], 0, u, 0);
    }
    GR_D3D_PrimitiveEnd();
    if (closed == 1) DrawBottomCap(ring, n, mx, my, rx, ry, z1, texture);
}

void GR_D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                         float vrepeat, int closed, int steps) {
    const int n = ClampSteps(steps);
    Ring ring;
    BuildRing(ring, n);
    const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    SolidScope scope;
    if (closed == 1) {
        GR_D3D_PrimitiveBegin(PrimitiveType_TriangleFan, texture);
        Vertex(mx, my, z2, 0, 0, 1, 0, vrepeat);
        // Counts up where DrawBottomCap counts down, so the two caps face opposite ways. The
        // centre and n + 1 rim points make 26 vertices at 24 steps.
        for (int i = 0; i <= n; ++i) Vertex(mx + rx * ring.c[i], my + ry * ring.s[i], z2, 0, 0, 1, 0, vrepeat);
        GR_D3D_PrimitiveEnd();
    }
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleStrip, texture);
    for (int i = 0; i <= n; ++i) {
        const float u = static_cast<float>(i) * hrepeat / static_cast<float>(n);
        const float px = mx + rx * ring.c[i], py = my + ry * ring.s[i];
        Vertex(px, py, z2, ring.c[i], ring.s[i], 0, u, vrepeat);
        Vertex(px, py, z1, ring.c[i], ring.s[i], 0, u, 0);
    }
    GR_D3D_PrimitiveEnd();
    if (closed == 1) DrawBottomCap(ring, n, mx, my, rx, ry, z1, texture);
}

void GR_D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                          float vrepeat, int steps) {
    const int n = ClampSteps(steps);
    // Half as many bands as steps, rounded up, since pole to pole is half a turn: 24 steps give 12
    // bands, 3 give 2.
    const int rings = (n + 1) / 2;
    Ring ring;
    BuildRing(ring, n);
    const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2, mz = (z1 + z2) / 2;
    const float rx = (x2 - x1) / 2, ry = (y2 - y1) / 2, rz = (z2 - z1) / 2;
    SolidScope scope;
    for (int j = 0; j < rings; ++j) {
        // a and b are the angles from the z2 pole to the two edges of the band. The next band
        // computes its a just as this one computes b, so neighbours meet without a crack. With 4
        // bands, band 1 runs from 45 to 90 degrees.
        const float a = static_cast<float>(j) * kPi / static_cast<float>(rings);
        const float b = static_cast<float>(j + 1) * kPi / static_cast<float>(rings);
        const float va = static_cast<float>(j) * vrepeat / static_cast<float>(rings);
        const float vb = static_cast<float>(j + 1) * vrepeat / static_cast<float>(rings);
        const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
        GR_D3D_PrimitiveBegin(PrimitiveType_TriangleStrip, texture);
        for (int i = 0; i <= n; ++i) {
            const float u = static_cast<float>(i) * hrepeat / static_cast<float>(n);
            const float c = ring.c[i], s = ring.s[i];
            // In the first band sa is 0, so this whole edge collapses onto the pole. The normal is
            // the direction on a unit sphere, of length 1 whatever the radii are.
            Vertex(mx + rx * sa * c, my + ry * sa * s, mz + rz * ca, c * sa, s * sa, ca, u, va);
            Vertex(mx + rx * sb * c, my + ry * sb * s, mz + rz * cb, c * sb, s * sb, cb, u, vb);
        }
        GR_D3D_PrimitiveEnd();
    }
}

void GR_D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                      float vrepeat) {
    VertexBuilder_Flush();
    const float length = std::sqrt((z2 - z1) * (z2 - z1) + (x2 - x1) * (x2 - x1));
    // Without this return the normal would be divided by zero. It is taken when x1 = x2 and z1 =
    // z2, however far apart the y values are.
    if (length == 0.0f) return;
    // The floor slopes along x and is level along y, so the normal has no y part. A rise of 3 over
    // a run of 4 gives length 5 and normal (-0.6, 0, 0.8), at right angles to the slope.
    const float nx = -(z2 - z1) / length, nz = (x2 - x1) / length;
    SolidScope scope;
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleFan, texture);
    Vertex(x1, y1, z1, nx, 0, nz, 0, 0);
    Vertex(x1, y2, z1, nx, 0, nz, 0, vrepeat);
    Vertex(x2, y2, z2, nx, 0, nz, hrepeat, vrepeat);
    Vertex(x2, y1, z2, nx, 0, nz, hrepeat, 0);
    GR_D3D_PrimitiveEnd();
}

void GR_D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                     float vrepeat) {
    VertexBuilder_Flush();
    // The wall stands upright on the line from x1, y1 to x2, y2, so height plays no part in length
    // or normal. A line of 3 in x and 4 in y gives length 5 and normal (0.8, -0.6, 0); a
    // difference in z alone draws nothing.
    const float length = std::sqrt((y2 - y1) * (y2 - y1) + (x2 - x1) * (x2 - x1));
    if (length == 0.0f) return;
    const float nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
    SolidScope scope;
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleFan, texture);
    Vertex(x1, y1, z1, nx, ny, 0, 0, 0);
    Vertex(x2, y2, z1, nx, ny, 0, hrepeat, 0);
    Vertex(x2, y2, z2, nx, ny, 0, hrepeat, vrepeat);
    Vertex(x1, y1, z2, nx, ny, 0, 0, vrepeat);
    GR_D3D_PrimitiveEnd();
}
