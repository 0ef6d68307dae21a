/*
 * Keeps the matrix table consistent: a setter first draws the vertices queued under the old
 * matrices, stores its input, then rebuilds world × view and, from that, world-view × projection.
 * The finished table goes to the current game shader, if there is one, and the matrix constants
 * are marked dirty. Without a device the setters change nothing, while the getter still reads the
 * table.
 */
#include "Files/Graphics_API/Device/TransformsM.h"

#include <cstring>

#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/Device/BuiltinShadersM.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

float g_D3DTransforms[kD3DTransformCount][16];

namespace {

void Store(int index, const float* matrix) { std::memcpy(g_D3DTransforms[index], matrix, sizeof(float) * 16); }

void RecomputeWorldView() {
    Matrix_Multiply(g_D3DTransforms[Transform_WorldView], g_D3DTransforms[Transform_World],
                    g_D3DTransforms[Transform_View]);
}

void RecomputeWorldViewProjection() {
    Matrix_Multiply(g_D3DTransforms[Transform_WorldViewProjection], g_D3DTransforms[Transform_WorldView],
                    g_D3DTransforms[Transform_Projection]);
}

void Publish() {
    if (g_D3DCurrentUserShader) g_D3DCurrentUserShader->SetMatrices(&g_D3DTransforms[0][0]);
    GR_D3D_MarkStateGroupsDirty(D3DGroup_MatrixConstants);
}

}  // namespace

void GR_D3D_SetMatrix(int index, const float* matrix) {
    // Indices 3 and 4 are refused because they hold products, which the recomputation below would
    // overwrite.
    if (!g_D3DDisplay.hasDevice || index < Transform_View || index > Transform_World || !matrix) return;
    VertexBuilder_Flush();
    Store(index, matrix);
    RecomputeWorldView();
    RecomputeWorldViewProjection();
    Publish();
}

void GR_D3D_SetMatrices(const float* world, const float* view, const float* projection) {
    if (!g_D3DDisplay.hasDevice) return;
    VertexBuilder_Flush();
    if (world) Store(Transform_World, world);
    if (view) Store(Transform_View, view);
    if (projection) Store(Transform_Projection, projection);
    // A new projection alone leaves world × view valid, so only the final product needs
    // rebuilding.
    if (world || view) RecomputeWorldView();
    RecomputeWorldViewProjection();
    Publish();
}

void GR_D3D_GetMatrix(int index, float* out) {
    if (index < 0 || index >= kD3DTransformCount || !out) return;
    std::memcpy(out, g_D3DTransforms[index], sizeof(float) * 16);
}
