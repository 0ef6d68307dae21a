/*
 * Copies a rectangle between textures by drawing it as one quad through the shared vertex batch.
 * The copy flushes what is already queued, saves the drawing setup, switches to a 2D projection
 * measured in destination pixels, queues the quad, flushes again and puts the setup back. The two
 * flushes bracket the change: global transforms apply when vertices are drawn, so a batch must not
 * straddle a switch of projection.
 */
#include "Files/Graphics/TextureCopy.h"

#include <cstring>

#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

namespace {

// The 24-byte textured vertex of the built-in layout.
struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(TexturedVertex) == 24);

// One quad of the running batch: corners top-left, top-right, bottom-right, bottom-left, as two
// triangles (top-left, top-right, bottom-right) and (bottom-right, bottom-left, top-left).
void QueueQuad(TextureD3D* texture, const float corners[4][2], float uMin, float vMin, float uMax, float vMax,
               uint32_t colour, float z) {
    const float uv[4][2] = {{uMin, vMin}, {uMax, vMin}, {uMax, vMax}, {uMin, vMax}};
    static const int kOrder[6] = {0, 1, 2, 2, 3, 0};
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, texture, 24, 6));
    for (int i = 0; i < 6; ++i) {
        const int c = kOrder[i];
        v[i] = {uv[c][0], uv[c][1], colour, corners[c][0], corners[c][1], z};
    }
}

// What a copy changes and puts back: the five transforms, the front end's note of the projection
// it made, and the remembered viewport.
struct SavedDrawSetup {
    float transforms[kD3DTransformCount][16];
    bool projectionIs2D;
    bool projectionOrtho;
    float projectionNear, projectionFar;
    int viewport[4];
};

SavedDrawSetup SaveDrawSetup() {
    SavedDrawSetup saved;
    std::memcpy(saved.transforms, g_D3DTransforms, sizeof saved.transforms);
    saved.projectionIs2D = g_Projection.projectionIs2D;
    saved.projectionOrtho = g_GRState.projectionOrtho;
    saved.projectionNear = g_GRState.projectionNear;
    saved.projectionFar = g_GRState.projectionFar;
    GR_D3D_GetViewport(&saved.viewport[0], &saved.viewport[1], &saved.viewport[2], &saved.viewport[3]);
    return saved;
}

// Writes the front end's notes back together with the matrices, so that they describe the
// projection in force again. The cull rectangle is invalidated once the old matrices are back, so
// that none worked out under the copy's projection is kept.
void RestoreDrawSetup(const SavedDrawSetup& saved) {
    GR_D3D_SetMatrices(saved.transforms[Transform_World], saved.transforms[Transform_View],
                       saved.transforms[Transform_Projection]);
    g_Projection.projectionIs2D = saved.projectionIs2D;
    g_GRState.projectionOrtho = saved.projectionOrtho;
    g_GRState.projectionNear = saved.projectionNear;
    g_GRState.projectionFar = saved.projectionFar;
    GR_InvalidateCullRect();
    GR_D3D_SetViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
}

}  // namespace

void GR_D3D_CopyTextureRect(TextureD3D* destination, int x, int y, TextureD3D* source, int sx, int sy, int sw, int sh) {
    if (!destination || !source || !g_D3DDisplay.hasDevice) return;
    // The source size divides the texture coordinates below, so it must not be zero.
    if (source->width <= 0 || source->height <= 0) return;
    // Vertices queued earlier belong to the transforms still in force, so they go out before those
    // change.
    VertexBuilder_Flush();
    const SavedDrawSetup saved = SaveDrawSetup();
    // With this projection one unit is one destination pixel, so x, y, sw and sh serve as
    // positions without scaling.
    GR_SetProjectionOrtho(0.0f, 0.0f, static_cast<float>(destination->width), static_cast<float>(destination->height),
                          0.0f);

    const float left = static_cast<float>(x), top = static_cast<float>(y);
    const float right = left + static_cast<float>(sw), bottom = top + static_cast<float>(sh);
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const float w = static_cast<float>(source->width), h = static_cast<float>(source->height);
    // Pixels become fractions of the source: sx 32 and sw 64 in a source 256 wide give u from
    // 0.125 to 0.375. Nothing is clamped, so a rectangle reaching past the source gives
    // coordinates outside 0 to 1.
    QueueQuad(source, corners, static_cast<float>(sx) / w, static_cast<float>(sy) / h, static_cast<float>(sx + sw) / w,
              static_cast<float>(sy + sh) / h, 0xFFFFFFFFu, GR_GetDepth());
    // The quad must be drawn before the restore, or it would be placed by the caller's transforms.
    VertexBuilder_Flush();

    RestoreDrawSetup(saved);
}
