#pragma once
// The transform table: view, projection and world matrices and the two products the shaders use.
// Row-major, points as row vectors (see Files/Graphics_API/Matrix.h).

enum D3DTransform {
    Transform_View = 0,
    Transform_Projection = 1,
    Transform_World = 2,
    Transform_WorldView = 3,            // world × view
    Transform_WorldViewProjection = 4,  // world-view × projection
};
constexpr int kD3DTransformCount = 5;

extern float g_D3DTransforms[kD3DTransformCount][16];

// index 0, 1 or 2. Flushes the batch, stores the matrix, recomputes the products, hands the five
// matrices to a current game shader and marks the matrix constants dirty. Nothing without a device.
void GR_D3D_SetMatrix(int index, const float* matrix);
// Any of the three may be null (kept).
void GR_D3D_SetMatrices(const float* world, const float* view, const float* projection);
void GR_D3D_GetMatrix(int index, float* out);
