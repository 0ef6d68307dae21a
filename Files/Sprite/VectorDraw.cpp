// Drawing vector sprites: the frame's display objects in order, clip layers through the stencil
// buffer, and each shape's triangle meshes (solid, gradient and bitmap fills, lines, and the
// anti-alias fringe) written straight into the running vertex batch. Transformed points go into
// fixed tables so that drawing allocates nothing.

#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/VectorDraw.h"
#include "Files/Support/Support_Math.h"

namespace {

// Pixels per mesh unit: shape points are in twentieths of a pixel, so a coordinate of 200 lands 10
// pixels from the shape's zero point at scale 1.
constexpr float kTwip = 0.05f;
// Stencil comparisons and operations as the state manager numbers them.
constexpr uint32_t kCompareAlways = 8;
constexpr uint32_t kCompareEqual = 3;
constexpr uint32_t kStencilIncrement = 7;
constexpr uint32_t kStencilDecrement = 8;
constexpr uint32_t kStencilKeep = 1;
constexpr uint32_t kAddressRepeat = 0;
constexpr uint32_t kAddressClamp = 1;
constexpr int kMaxPendingShapes = 256;

// The untextured vertex as it lies in the batch. Field order and the total of 16 bytes must agree
// with the stride that TriangleWriter::Reserve asks for.
struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};
// The textured form, 24 bytes, with the coordinates first. TriangleWriter picks between the two by
// whether the plan has a texture, so the stride and this layout have to change together.
struct Vertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// Scratch tables shared by every drawing and overwritten by each mesh: entry i holds point i of
// the mesh in hand. Their contents must be written out before the next mesh is transformed, and
// two drawings can't run at the same time. With 65536 entries, any 16-bit index falls inside a
// table.
VectorPoint g_points[kVectorMaxPoints];
VectorPoint g_fringePoints[kVectorMaxPoints];
VectorPoint g_linePoints[kVectorMaxPoints];
VectorPoint g_lineFringePoints[kVectorMaxPoints];

// The render and sampler states that clip layers change, saved around a drawing.
struct SavedStates {
    // The address modes are kept here as well because gradient and bitmap fills set them, whether
    // or not a clip layer is present.
    uint32_t addressU, addressV, stencilRef, stencilEnable, stencilFunc, stencilPass, colourWrite, depthWrite;
    void Save() {
        addressU = StateManager_GetSamplerState(0, SS_AddressU);
        addressV = StateManager_GetSamplerState(0, SS_AddressV);
        stencilRef = StateManager_GetRenderState(RS_StencilRef);
        stencilEnable = StateManager_GetRenderState(RS_StencilEnable);
        stencilFunc = StateManager_GetRenderState(RS_StencilFunc);
        stencilPass = StateManager_GetRenderState(RS_StencilPass);
        colourWrite = StateManager_GetRenderState(RS_ColourWriteEnable);
        depthWrite = StateManager_GetRenderState(RS_ZWriteEnable);
    }
    // Writes back whatever the last Save read, so a Save must have come first.
    void Restore() const {
        StateManager_SetSamplerState(0, SS_AddressU, addressU);
        StateManager_SetSamplerState(0, SS_AddressV, addressV);
        StateManager_SetRenderState(RS_StencilRef, stencilRef);
        StateManager_SetRenderState(RS_StencilEnable, stencilEnable);
        StateManager_SetRenderState(RS_StencilFunc, stencilFunc);
        StateManager_SetRenderState(RS_StencilPass, stencilPass);
        StateManager_SetRenderState(RS_ColourWriteEnable, colourWrite);
        StateManager_SetRenderState(RS_ZWriteEnable, depthWrite);
    }
};

// Colour terms of one display object: byte-wise multipliers and the object's transform.
struct ColourTerms {
    // The top byte is alpha. The fringe default has it at 0, so the outer vertices are transparent
    // and the edge fades out across the fringe, unless fringeAdd raises the alpha again.
    uint32_t fillMultiplier = 0xFFFFFFFFu;
    uint32_t fringeMultiplier = 0x00FFFFFFu;
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {};
    int32_t fringeAdd[4] = {};

    // Works on each byte in integers: first the multiplier, then the object's own multiply, then
    // the add. A byte of 200 with multiplier 128 gives 100, multiply 512 makes it 200, and an add
    // of 100 makes 300, which is cut to 255. Dividing by 256 means that 255 times 255 gives 254,
    // so full white loses one step.
    uint32_t Apply(uint32_t colour, uint32_t multiplier, const int32_t* adds) const {
        uint32_t out = 0;
        for (int b = 0; b < 4; ++b) {
            int c = int((colour >> (8 * b)) & 0xFF) * int((multiplier >> (8 * b)) & 0xFF) / 256;
            c = c * multiply[b] / 256 + adds[b];
            // Clamping comes before the shift; a negative or too large result would otherwise
            // spill into the neighbouring bytes.
            out |= uint32_t(std::clamp(c, 0, 255)) << (8 * b);
        }
        return out;
    }
    uint32_t Inner(uint32_t colour) const { return Apply(colour, fillMultiplier, add); }
    uint32_t Fringe(uint32_t colour) const { return Apply(colour, fringeMultiplier, fringeAdd); }
};

// Points are row vectors with z = 0, so elements 12 and 13 hold the translation. Only x and y are
// worked out, which fits scaling, rotation and translation but no perspective.
void Transform(const float* m, const VectorPoint& p, VectorPoint& out) {
    out.x = p.x * m[0] + p.y * m[4] + m[12];
    out.y = p.x * m[1] + p.y * m[5] + m[13];
}

// Points, and with the fringe their outer copies (offset through the linear part and scaled).
bool TransformPoints(const std::vector<VectorPoint>& points, const std::vector<VectorPoint>& offsets, bool fringe,
                     const float* m, float fringeScale, VectorPoint* table, VectorPoint* fringeTable) {
    // The tables have a fixed size, so the count is tested before anything is written. On false
    // the caller leaves the mesh out.
    if (points.size() > size_t(kVectorMaxPoints)) {
        ReleaseConsole->Output("SWF subshape has too many verts!!\n");
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i) Transform(m, points[i], table[i]);
    if (fringe) {
        if (offsets.size() > size_t(kVectorMaxPoints)) {
            ReleaseConsole->Output("SWF subshape has too many aa verts!!\n");
            return false;
        }
        // An offset without a point has nothing to start from, and a point without an offset gets
        // no outer copy; WritePart applies the same limit to the edges.
        for (size_t i = 0; i < offsets.size() && i < points.size(); ++i) {
            const VectorPoint& o = offsets[i];
            // An offset is a direction, so the translation is left out; table[i] already contains
            // it. With a plain 0.05 matrix and a fringe scale of 40, an offset of one unit moves
            // the outer copy 2 pixels.
            fringeTable[i].x = table[i].x + (o.x * m[0] + o.y * m[4]) * fringeScale;
            fringeTable[i].y = table[i].y + (o.x * m[1] + o.y * m[5]) * fringeScale;
        }
    }
    return true;
}

// Texture coordinates for a vertex: none (solid colour), a fixed texel, or the untransformed point
// through a matrix.
struct TexturePlan {
    // Null selects the untextured vertex form.
    TextureD3D* texture = nullptr;
    bool fixed = false;
    float u = 0, v = 0;
    // Points to the caller's matrix, which must stay unchanged until the triangles are written.
    const float* matrix = nullptr;

    void At(const VectorPoint& source, float& outU, float& outV) const {
        if (fixed || !matrix) {
            outU = u;
            outV = v;
            return;
        }
        // Takes the mesh point before the sprite's transform, so the texture moves, turns and
        // scales with the shape.
        outU = source.x * matrix[0] + source.y * matrix[4] + matrix[12];
        outV = source.x * matrix[1] + source.y * matrix[5] + matrix[13];
    }
};

// Writes triangles of three (table, index) corners each, in pieces the batch accepts.
class TriangleWriter {
public:
    // The plan is held by reference and must outlive the writer.
    TriangleWriter(const TexturePlan& plan, float depth) : plan_(plan), depth_(depth) {}

    // Announces the number of triangles. Exactly three Corner calls per triangle must follow,
    // because batch space is reserved from this number and not from what is written later. Nothing
    // is reserved until the first corner, so zero triangles take no space.
    void Begin(int triangles) {
        remaining_ = triangles;
        room_ = 0;
    }
    void Corner(const VectorPoint& at, const VectorPoint& source, uint32_t colour) {
        if (room_ == 0) Reserve();
        if (plan_.texture) {
            auto* v = static_cast<Vertex24*>(cursor_);
            plan_.At(source, v->u, v->v);
            v->colour = colour;
            v->x = at.x;
            v->y = at.y;
            v->z = depth_;
            cursor_ = v + 1;
        } else {
            auto* v = static_cast<Vertex16*>(cursor_);
            *v = {at.x, at.y, depth_, colour};
            cursor_ = v + 1;
        }
        --room_;
    }

private:
    void Reserve() {
        // Pieces are whole triangles, so none is split between two reservations. If the batch took
        // 1000 vertices at most, 500 triangles would go out as 333 and then 167.
        const int piece = std::min(remaining_, VertexBuilder_GetMaxVerts() / 3);
        cursor_ =
            VertexBuilder_AllocVerts(PrimitiveType_TriangleList, plan_.texture, plan_.texture ? 24 : 16, piece * 3);
        room_ = piece * 3;
        remaining_ -= piece;
    }
    const TexturePlan& plan_;
    float depth_;
    int remaining_ = 0;
    // Corners still free in the current piece; at 0 the next corner reserves another.
    int room_ = 0;
    void* cursor_ = nullptr;
};

// The fringe (two triangles per edge) and the triangles of one part of a mesh.
void WritePart(const std::vector<VectorPoint>& source, const VectorPoint* points, const VectorPoint* fringePoints,
               const std::vector<uint16_t>& triangles, const std::vector<uint16_t>& edges,
               const std::vector<VectorPoint>& offsets, bool fringe, uint32_t inner, uint32_t outer,
               const TexturePlan& plan) {
    TriangleWriter out(plan, GR_GetDepth());
    if (fringe && !edges.empty()) {
        // An edge can be drawn only when both of its points have an outer copy, so the shorter of
        // the two lists sets the limit.
        const size_t limit = std::min(source.size(), offsets.size());
        int pairs = 0;
        // This count must use the same test as the loop below; a difference would leave reserved
        // vertices unwritten or ask for more than were announced.
        for (size_t e = 0; e + 1 < edges.size(); e += 2) pairs += edges[e] < limit && edges[e + 1] < limit;
        out.Begin(pairs * 2);
        for (size_t e = 0; e + 1 < edges.size(); e += 2) {
            const uint16_t i = edges[e], j = edges[e + 1];
            if (i >= limit || j >= limit) continue;
            // The strip between the inner edge i-j and its outer copy is cut into the triangles
            // (i, j, outer i) and (outer i, j, outer j). Inner corners carry the full colour and
            // outer ones the fringe colour, and the blend between them softens the edge. Both
            // copies use the texture position of the original point.
            out.Corner(points[i], source[i], inner);
            out.Corner(points[j], source[j], inner);
            out.Corner(fringePoints[i], source[i], outer);
            out.Corner(fringePoints[i], source[i], outer);
            out.Corner(points[j], source[j], inner);
            out.Corner(fringePoints[j], source[j], outer);
        }
    }
    out.Begin(static_cast<int>(triangles.size() / 3));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        // The indices are used without a test here; the reader has already refused triangles that
        // name a point past the list.
        for (int k = 0; k < 3; ++k) out.Corner(points[triangles[t + k]], source[triangles[t + k]], inner);
    }
}

void SetAddress(uint32_t mode) {
    StateManager_SetSamplerState(0, SS_AddressU, mode);
    StateManager_SetSamplerState(0, SS_AddressV, mode);
}

// (a × b) into out (out distinct from both).
void Multiply(float* out, const float* a, const float* b) { Matrix_Multiply(out, a, b); }

void Scaling(float* m, float sx, float sy) {
    Matrix_SetIdentity(m);
    m[0] = sx;
    m[5] = sy;
}
void Translation(float* m, float x, float y) {
    Matrix_SetIdentity(m);
    m[12] = x;
    m[13] = y;
}

}  // namespace

VectorShapeStyle VectorShapeStyle_ForDraw(const CSprite& sprite, uint32_t colour, float alpha) {
    VectorShapeStyle style;
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    style.fillMultiplier = (colour & 0x00FFFFFFu) | a << 24;
    style.fringeMultiplier = colour & 0x00FFFFFFu;
    (void)sprite;
    return style;
}

// Finds the factor that keeps the fringe equally wide on screen at any zoom. It projects one mesh
// unit along x and along y and measures the longer in pixels. If a unit covers 0.05 pixels and the
// antialias level is 1, the result is 1 / (0.5 * 0.05) = 40, so an offset of one unit becomes 2
// pixels wide.
float VectorDraw_FringeScale(const float* transform) {
    float world[16], view[16], projection[16], wv[16], wvp[16], full[16];
    GR_D3D_GetMatrix(Transform_World, world);
    GR_D3D_GetMatrix(Transform_View, view);
    GR_D3D_GetMatrix(Transform_Projection, projection);
    // With row vectors the leftmost matrix acts first: the shape's transform, then world, view and
    // projection.
    Matrix_Multiply(wv, world, view);
    Matrix_Multiply(wvp, wv, projection);
    Matrix_Multiply(full, transform, wvp);
    int vx = 0, vy = 0, vw = 0, vh = 0;
    GR_D3D_GetViewport(&vx, &vy, &vw, &vh);
    auto project = [&](float x, float y, float& px, float& py) {
        const float cx = x * full[0] + y * full[4] + full[12];
        const float cy = x * full[1] + y * full[5] + full[13];
        float w = x * full[3] + y * full[7] + full[15];
        // Keeps the division below defined for a point whose w comes out as zero.
        if (w == 0.0f) w = 1.0f;
        // Projected coordinates run from -1 to 1 across the viewport, hence half its size. The
        // viewport's position is left out because only differences between projected points are
        // used.
        px = cx / w * vw * 0.5f;
        py = cy / w * vh * 0.5f;
    };
    float ox, oy, xx, xy, yx, yy;
    project(0, 0, ox, oy);
    project(1, 0, xx, xy);
    project(0, 1, yx, yy);
    const float longer = std::max(std::hypot(xx - ox, xy - oy), std::hypot(yx - ox, yy - oy));
    // A transform that squashes the shape to nothing has no length to divide by.
    if (longer <= 0.0f) return 1.0f;
    return g_DrawState.swfAntialiasLevel / (0.5f * longer);
}

// Solid fills and lines are untextured, except under a shader: then they carry the texture of the
// sprite's first frame entry, every vertex at the texel of the entry's top-left corner, so that the
// shader samples a texture as it does for the other fills.
static TexturePlan SolidPlan(const CSprite& sprite) {
    TexturePlan plan;
    // In this case, and when the page can't be had, the plan stays empty and the vertices are
    // written untextured.
    if (!Shader_Pending() || sprite.frameEntries.empty()) return plan;
    const TexturePageEntry* entry = sprite.GetFrameEntry(0);
    TextureD3D* page = entry ? GR_Texture_Get(entry->texture) : nullptr;
    if (!page || page->width <= 0 || page->height <= 0) return plan;
    plan.texture = page;
    plan.fixed = true;
    plan.u = entry->x / static_cast<float>(page->width);
    plan.v = entry->y / static_cast<float>(page->height);
    return plan;
}

// Draws each mesh's fill and then its lines over it, and returns the number of triangles written,
// not counting the fringe. The transform takes mesh units to the drawing's coordinates, while
// textureBase is used by gradients only. Stencil and write masks are left as the caller set them,
// but the address modes may be changed, so the caller has to save and restore those.
int VectorDraw_Shape(const CSprite& sprite, const VectorItem& item, const float* transform, float fringeScale,
                     bool fringe, const float* textureBase, const VectorObjectColour& objectColour) {
    if (item.kind != kVectorItemShape || !sprite.vectorData) return 0;
    const TexturePlan solidPlan = SolidPlan(sprite);
    const VectorData& data = *sprite.vectorData;
    ColourTerms terms;
    terms.fillMultiplier = objectColour.fillMultiplier;
    terms.fringeMultiplier = objectColour.fringeMultiplier;
    std::copy_n(objectColour.multiply, 4, terms.multiply);
    std::copy_n(objectColour.add, 4, terms.add);
    std::copy_n(objectColour.fringeAdd, 4, terms.fringeAdd);
    int written = 0;
    // Declared outside the loops, yet rebuilt for each textured fill; plan.matrix points at
    // textureMatrix while the mesh is written.
    float textureMatrix[16], scratch[16], tmp[16];
    for (const VectorSubshape& sub : item.subshapes) {
        for (const VectorMesh& mesh : sub.meshes) {
            // Set when the texture page of a fill can't be used. It drops this mesh's lines and
            // the remaining meshes of the subshape, and drawing goes on with the next subshape.
            bool skipRest = false;
            if (mesh.fillStyle >= 0 && !mesh.fillTriangles.empty()) {
                const VectorFillStyle& fill = sub.fills[mesh.fillStyle];
                const bool meshFringe = fringe && !mesh.fillFringeEdges.empty();
                if (!TransformPoints(mesh.fillPoints, mesh.fillFringeOffsets, meshFringe, transform, fringeScale,
                                     g_points, g_fringePoints)) {
                    // Too many points cost this mesh alone, its lines included.
                    continue;
                }
                TexturePlan plan;
                bool draw = true;
                // White, so that textured fills show their texels changed only by the object's and
                // the draw's colour terms.
                uint32_t base = 0xFFFFFFFFu;
                if (fill.kind == kVectorFillSolid) {
                    base = fill.colour;
                    plan = solidPlan;
                } else if (fill.kind == kVectorFillGradient) {
                    const TexturePageEntry* entry =
                        fill.frameEntry >= 0 ? sprite.GetFrameEntry(fill.frameEntry) : nullptr;
                    if (fill.frameEntry >= 0 && entry) {
                        TextureD3D* page = GR_Texture_Get(entry->texture);
                        if (!page || page->width <= 0 || page->height <= 0) {
                            skipRest = true;
                            draw = false;
                        } else {
                            plan.texture = page;
                            float fit[16], offset[16];
                            // Fits the 0..1 gradient range into the entry's rectangle on the page.
                            // For an entry 64 wide at x = 128 on a page of 1024, 0 maps to
                            // 128/1024 and 1 to 191/1024. The minus one makes the range end at the
                            // start of the last texel instead of at the neighbour's first.
                            Scaling(fit, (entry->w - 1) / float(page->width), (entry->h - 1) / float(page->height));
                            Translation(offset, entry->x / float(page->width), entry->y / float(page->height));
                            Multiply(tmp, textureBase, fit);
                            Multiply(scratch, tmp, offset);
                            Multiply(textureMatrix, fill.matrix, scratch);
                        }
                    } else {
                        // Without a usable entry, the texture made from the stops is taken. It
                        // holds nothing but the gradient, so the 0..1 range needs no further
                        // fitting.
                        plan.texture = GR_Texture_Get(fill.textureId);
                        Multiply(textureMatrix, fill.matrix, textureBase);
                        draw = plan.texture != nullptr;
                    }
                    plan.matrix = textureMatrix;
                    SetAddress(kAddressClamp);
                } else if (fill.kind == kVectorFillBitmap) {
                    draw = false;
                    // A fill whose bitmap id matched no earlier item has index -1: the fill is
                    // left out, but the mesh's lines are still drawn.
                    if (fill.itemIndex >= 0) {
                        const VectorItem& bitmap = data.items[fill.itemIndex];
                        if (bitmap.frameEntry >= 0) {
                            const TexturePageEntry* entry = sprite.GetFrameEntry(bitmap.frameEntry);
                            TextureD3D* page = entry ? GR_Texture_Get(entry->texture) : nullptr;
                            if (!page || page->width <= 0 || page->height <= 0 || entry->bw <= 0 || entry->bh <= 0) {
                                skipRest = true;
                            } else {
                                float fit[16], offset[16];
                                // The fill matrix gives positions in bitmap pixels, so textureBase
                                // plays no part. Dividing w by bw allows for an entry stored at
                                // another size than the bitmap: with w = 50, bw = 100 and a page
                                // of 1000, pixel 100 maps to 0.05, which is 50 texels. The cast
                                // keeps 50 / 100 from becoming 0 in integers.
                                Scaling(fit, float(entry->w) / entry->bw / page->width,
                                        float(entry->h) / entry->bh / page->height);
                                Translation(offset, entry->x / float(page->width), entry->y / float(page->height));
                                Multiply(scratch, fit, offset);
                                Multiply(textureMatrix, fill.matrix, scratch);
                                plan.texture = page;
                                draw = true;
                            }
                        } else if (TextureD3D* own = GR_Texture_Get(bitmap.textureId);
                                   own && bitmap.width > 0 && bitmap.height > 0) {
                            float fit[16];
                            // The bitmap fills its own texture, so dividing pixel positions by its
                            // size is enough.
                            Scaling(fit, 1.0f / bitmap.width, 1.0f / bitmap.height);
                            Multiply(textureMatrix, fill.matrix, fit);
                            plan.texture = own;
                            draw = true;
                        }
                        plan.matrix = textureMatrix;
                        SetAddress(fill.bitmapFillKind == 0 || fill.bitmapFillKind == 2 ? kAddressRepeat
                                                                                        : kAddressClamp);
                    }
                } else {
                    draw = false;  // an empty style
                }
                if (draw) {
                    WritePart(mesh.fillPoints, g_points, g_fringePoints, mesh.fillTriangles, mesh.fillFringeEdges,
                              mesh.fillFringeOffsets, meshFringe, terms.Inner(base), terms.Fringe(base), plan);
                    written += static_cast<int>(mesh.fillTriangles.size() / 3);
                }
                // Leaves the mesh loop before the line part below.
                if (skipRest) break;
            }
            if (mesh.lineStyle >= 0 && !mesh.lineTriangles.empty()) {
                const bool lineFringe = fringe && !mesh.lineFringeEdges.empty();
                if (!TransformPoints(mesh.linePoints, mesh.lineFringeOffsets, lineFringe, transform, fringeScale,
                                     g_linePoints, g_lineFringePoints)) {
                    continue;
                }
                const uint32_t colour = sub.lineColours[mesh.lineStyle];
                WritePart(mesh.linePoints, g_linePoints, g_lineFringePoints, mesh.lineTriangles, mesh.lineFringeEdges,
                          mesh.lineFringeOffsets, lineFringe, terms.Inner(colour), terms.Fringe(colour), solidPlan);
                written += static_cast<int>(mesh.lineTriangles.size() / 3);
            }
        }
    }
    return written;
}

namespace {

// Puts the object's matrix before the sprite's, so objects are placed in the sprite's own space.
// The fringe scale is measured from the combined matrix, because an enlarged object needs a
// smaller factor for the same width on screen.
void DrawObject(const CSprite& sprite, const VectorDisplayObject& object, const float* spriteTransform,
                const float* textureBase, const VectorShapeStyle& style, bool fringe) {
    if (!object.present) return;
    float transform[16];
    Matrix_Multiply(transform, object.matrix, spriteTransform);
    const float fringeScale = fringe ? VectorDraw_FringeScale(transform) : 1.0f;
    VectorObjectColour colour;
    colour.fillMultiplier = style.fillMultiplier;
    colour.fringeMultiplier = style.fringeMultiplier;
    std::copy_n(object.multiply, 4, colour.multiply);
    std::copy_n(object.add, 4, colour.add);
    std::copy_n(object.fringeAdd, 4, colour.fringeAdd);
    const VectorItem& item = sprite.vectorData->items[object.itemIndex];
    VectorDraw_Shape(sprite, item, transform, fringeScale, fringe, textureBase, colour);
}

// Clip drawing states: writing the stencil (colour and depth writes off) or testing against it.
void StencilWrite(uint32_t operation) {
    StateManager_SetRenderState(RS_StencilEnable, 1);
    StateManager_SetRenderState(RS_StencilFunc, kCompareAlways);
    StateManager_SetRenderState(RS_StencilPass, operation);
    StateManager_SetRenderState(RS_ColourWriteEnable, 0);
    StateManager_SetRenderState(RS_ZWriteEnable, 0);
}
// Lets through only pixels whose stencil value equals the number of open clips. Each clip adds one
// where it covers, so with two open, a pixel inside just one of them holds 1 and fails. It doesn't
// switch the stencil on; a StencilWrite must have come before. The saved masks bring back colour
// and depth writing.
void StencilTest(int reference, const SavedStates& saved) {
    StateManager_SetRenderState(RS_StencilRef, static_cast<uint32_t>(reference));
    StateManager_SetRenderState(RS_StencilFunc, kCompareEqual);
    StateManager_SetRenderState(RS_StencilPass, kStencilKeep);
    StateManager_SetRenderState(RS_ColourWriteEnable, saved.colourWrite);
    StateManager_SetRenderState(RS_ZWriteEnable, saved.depthWrite);
}

// Maps the gradient square, -16384 to 16384 on both axes, to texture coordinates 0 to 1: -16384 /
// 32768 + 0.5 = 0.
void BaseTextureTransform(float* out) {
    float scale[16], move[16];
    Scaling(scale, 1.0f / 32768.0f, 1.0f / 32768.0f);
    Translation(move, 0.5f, 0.5f);
    Matrix_Multiply(out, scale, move);
}

}  // namespace

void CSprite::DrawVector(int frame, float xo, float yo, float x, float y, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha) {
    if (!vectorData || vectorData->items.empty() || vectorData->timeline.frames.empty()) return;
    const auto& frames = vectorData->timeline.frames;
    const int count = static_cast<int>(frames.size());
    // Wraps any frame number into the list. The remainder keeps the sign in C++, hence the second
    // step: with 10 frames, 12 becomes 2 and -1 becomes 9.
    frame %= count;
    if (frame < 0) frame += count;
    SavedStates saved;
    saved.Save();
    const VectorShapeStyle style = VectorShapeStyle_ForDraw(*this, colour, alpha);

    float a[16], b[16], c[16], d[16], ab[16], abc[16], transform[16], textureBase[16];
    // The order matters: the origin is moved to zero in mesh units, then scaled to pixels, turned,
    // and put at x, y. An origin of 2 pixels is 40 units here. Rotating before this move would
    // turn the sprite about its corner.
    Translation(a, -xo / kTwip, -yo / kTwip);
    Scaling(b, kTwip * xscale, kTwip * yscale);
    Matrix_BuildRotationZ(c, angle);
    Translation(d, x, y);
    Matrix_Multiply(ab, a, b);
    Matrix_Multiply(abc, ab, c);
    Matrix_Multiply(transform, abc, d);
    BaseTextureTransform(textureBase);

    const std::vector<VectorDisplayObject>& objects = frames[frame].objects;
    // The open clips, as pointers into the frame's object list, which must not change while it is
    // drawn. Their number is also the stencil reference.
    std::vector<const VectorDisplayObject*> clips;
    clips.reserve(objects.size());
    // Closes a clip by drawing it again with the decrement. It must cover the same pixels as when
    // it was opened, hence the same transform and no fringe.
    auto retire = [&](const VectorDisplayObject* clip) {
        StencilWrite(kStencilDecrement);
        DrawObject(*this, *clip, transform, textureBase, style, false);
    };
    for (const VectorDisplayObject& object : objects) {
        for (size_t i = 0; i < clips.size();) {
            // A clip still applies at its own clip depth: with clipDepth 5, an object at depth 5
            // is clipped and one at depth 6 closes the clip first.
            if (clips[i]->clipDepth < object.depth) {
                retire(clips[i]);
                // The next clip slides into position i, so i isn't advanced.
                clips.erase(clips.begin() + static_cast<long>(i));
                StencilTest(static_cast<int>(clips.size()), saved);
            } else {
                ++i;
            }
        }
        const bool isClip = object.clipDepth > 0;
        if (isClip) {
            clips.push_back(&object);
            StencilWrite(kStencilIncrement);
        } else if (clips.empty()) {
            // With no clip open there is nothing to test against.
            StateManager_SetRenderState(RS_StencilEnable, 0);
        }
        // Clips are drawn without the fringe, which would add a border to the area they let
        // through.
        DrawObject(*this, object, transform, textureBase, style, !isClip && g_DrawState.swfAntialias);
        // The new clip is already in the list, so the reference counts it and the following
        // objects must lie inside it too.
        if (isClip) StencilTest(static_cast<int>(clips.size()), saved);
    }
    // Clips that no later object closed still have their counts in the stencil; they are taken out
    // before the states go back.
    for (const VectorDisplayObject* clip : clips) retire(clip);
    saved.Restore();
}

void CSprite::DrawVectorTiled(int frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                              float left, float top, float regionWidth, float regionHeight, uint32_t colour,
                              float alpha) {
    if (xscale == 0.0f || yscale == 0.0f) return;
    const float w = std::fabs(xscale) * width, h = std::fabs(yscale) * height;
    if (w <= 0.0f || h <= 0.0f) return;
    // The distance from the tile's left edge to its origin point. A negative scale mirrors the
    // tile about the origin: with width 10, origin 2 and scale -1, the tile starts 8 pixels left
    // of x, which is -2 + 10.
    const float ox = xOrigin * xscale + (xscale < 0.0f ? w : 0.0f);
    const float oy = yOrigin * yscale + (yscale < 0.0f ? h : 0.0f);
    if (!htiled) left = 0.0f;
    if (!vtiled) top = 0.0f;
    // Unlike std::fmod this stays in 0..m for a negative a: -3 with m = 10 gives 7.
    auto floatMod = [](float a, float m) { return a - m * std::floor(a / m); };
    const float cx = floatMod(x - left - ox, w), cy = floatMod(y - top - oy, h);
    // One tile more than fits, because the first may start left of the region. With w = 10, a
    // region 25 wide and cx = 3, four tiles starting at -7 reach 33.
    const int columns = htiled ? Math_CoordinateCeil(regionWidth / w) + 1 : 1;
    const int rows = vtiled ? Math_CoordinateCeil(regionHeight / h) + 1 : 1;
    const float startX = ox + left + (cx > 0.0f ? cx - w : cx);
    const float startY = oy + top + (cy > 0.0f ? cy - h : cy);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            DrawVector(frame, static_cast<float>(xOrigin), static_cast<float>(yOrigin), startX + column * w,
                       startY + row * h, xscale, yscale, 0.0f, colour, alpha);
        }
    }
}

// ---- single shapes (draw_shape) ----------------------------------------------------------------

namespace {

// What is needed to draw a clip shape a second time. It holds the sprite's index, which is looked
// up again at that time; a sprite or shape that is no longer found is passed over.
struct PendingShape {
    int spriteIndex;
    int32_t shapeId;
    int32_t clipDepth;
    float transform[16];
};

// Lives between calls of Draw_VectorShapeItem, since a clip opened by one call affects the shapes
// of later ones.
struct ShapeDrawState {
    SavedStates saved{};
    bool haveSaved = false;
    PendingShape pending[kMaxPendingShapes];
    int pendingCount = 0;
};
ShapeDrawState g_shapes;

// Takes the shape's count out of the stencil, as retire does in DrawVector. Colour writes are off,
// so default colour terms will do.
void DrawPendingAgain(const PendingShape& shape) {
    CSprite* sprite = Sprite_Data(shape.spriteIndex);
    const VectorItem* item = sprite ? sprite->FindVectorItem(shape.shapeId) : nullptr;
    if (!item) return;
    float textureBase[16];
    BaseTextureTransform(textureBase);
    StencilWrite(kStencilDecrement);
    VectorDraw_Shape(*sprite, *item, shape.transform, 1.0f, false, textureBase, VectorObjectColour{});
}

}  // namespace

// Forgets pending clips and saved states without drawing or restoring anything.
void VectorDraw_ResetShapes() { g_shapes = ShapeDrawState{}; }

// Two ids are commands: -1 saves the states before a run of shapes, and -2 closes the clips still
// pending and puts the states back. Other ids draw one shape, first closing the clips whose clip
// depth lies below its depth; shapes should therefore come in rising depth order.
void Draw_VectorShapeItem(CSprite* sprite, int32_t shapeId, int depth, int clipDepth, float x, float y, float xscale,
                          float yscale, float angle, uint32_t colour, uint32_t secondColour, float alpha) {
    if (shapeId == -1) {
        g_shapes.saved.Save();
        g_shapes.haveSaved = true;
        return;
    }
    if (shapeId == -2) {
        // Closing the clips changes the render states, so it has to come before the restore.
        for (int i = 0; i < g_shapes.pendingCount; ++i) DrawPendingAgain(g_shapes.pending[i]);
        g_shapes.pendingCount = 0;
        if (g_shapes.haveSaved) g_shapes.saved.Restore();
        return;
    }
    if (!sprite) return;
    const VectorItem* item = sprite->FindVectorItem(shapeId);
    if (!item) return;
    SavedStates current;
    current.Save();
    // StencilTest needs the write masks from before any clip turned them off: those saved by the
    // -1 call, or else those found on entering this call.
    const SavedStates& restoreTo = g_shapes.haveSaved ? g_shapes.saved : current;
    for (int i = 0; i < g_shapes.pendingCount;) {
        if (g_shapes.pending[i].clipDepth < depth) {
            DrawPendingAgain(g_shapes.pending[i]);
            // Closes the gap and keeps the order; i then already stands at the next clip.
            for (int k = i + 1; k < g_shapes.pendingCount; ++k) g_shapes.pending[k - 1] = g_shapes.pending[k];
            --g_shapes.pendingCount;
            StencilTest(g_shapes.pendingCount, restoreTo);
        } else {
            ++i;
        }
    }
    float b[16], c[16], d[16], bc[16], transform[16], textureBase[16];
    // There is no origin step as in DrawVector: x, y is where the shape's own zero point goes.
    Scaling(b, kTwip * xscale, kTwip * yscale);
    Matrix_BuildRotationZ(c, angle);
    Translation(d, x, y);
    Matrix_Multiply(bc, b, c);
    Matrix_Multiply(transform, bc, d);
    BaseTextureTransform(textureBase);
    const bool isClip = clipDepth >= 1;
    if (isClip && g_shapes.pendingCount < kMaxPendingShapes) {
        PendingShape& shape = g_shapes.pending[g_shapes.pendingCount++];
        shape.spriteIndex = sprite->index;
        shape.shapeId = shapeId;
        shape.clipDepth = clipDepth;
        std::copy_n(transform, 16, shape.transform);
    }
    if (isClip) StencilWrite(kStencilIncrement);
    const VectorShapeStyle style = VectorShapeStyle_ForDraw(*sprite, colour, alpha);
    VectorObjectColour terms;
    terms.fillMultiplier = style.fillMultiplier;
    terms.fringeMultiplier = style.fringeMultiplier;
    // The second colour is added on top, scaled by the alpha, after the colour is taken to 255/256.
    const int alphaByte = static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    for (int k = 0; k < 4; ++k) {
        terms.multiply[k] = 255;
        // A second colour byte of 200 at alpha 0.5 adds 200 * 127 / 255 = 99. The alpha byte gets
        // no add, so the outer fringe stays transparent.
        const int byte = k < 3 ? int((secondColour >> (8 * k)) & 0xFF) * alphaByte / 255 : 0;
        terms.add[k] = byte;
        terms.fringeAdd[k] = byte;
    }
    const bool fringe = !isClip && g_DrawState.swfAntialias;
    VectorDraw_Shape(*sprite, *item, transform, fringe ? VectorDraw_FringeScale(transform) : 1.0f, fringe, textureBase,
                     terms);
    if (isClip) StencilTest(g_shapes.pendingCount, restoreTo);
}
