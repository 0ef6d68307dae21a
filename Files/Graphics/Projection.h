#pragma once
// Explicit projections, the depth at which 2D drawing happens, the 3D mode, and the world matrix
// with its stack of saved matrices. Angles are in degrees. Matrices go to the device's transform
// table (view, projection, world), which keeps the products the shaders read.

constexpr int kWorldStackSize = 51;
constexpr float kDepthLimit = 16000.0f;

struct ProjectionState {
    float depth = 0.0f;           // z of every 2D vertex
    bool projectionIs2D = false;  // set by an orthographic projection made here
    float worldStack[kWorldStackSize][16] = {};
    int worldStackTop = -1;
};
extern ProjectionState g_Projection;

void GR_SetProjectionLookAt(float xFrom, float yFrom, float zFrom, float xTo, float yTo, float zTo, float xUp,
                            float yUp, float zUp);
void GR_SetProjectionExt(float xFrom, float yFrom, float zFrom, float xTo, float yTo, float zTo, float xUp, float yUp,
                         float zUp, float angle, float aspect, float zNear, float zFar);
void GR_SetProjectionOrtho(float x, float y, float width, float height, float angle);
void GR_SetProjectionPerspective(float x, float y, float width, float height, float angle);

// Under the newer model or in 3D mode: z clamped to ±16000; otherwise 0.
void GR_SetDepth(float z);
float GR_GetDepth();
void GR_Set3DMode(bool on);
bool GR_Get3DMode();

void GR_Transform_SetIdentity();
void GR_Transform_SetTranslation(float x, float y, float z);
void GR_Transform_SetScaling(float x, float y, float z);
void GR_Transform_SetRotationX(float angle);
void GR_Transform_SetRotationY(float angle);
void GR_Transform_SetRotationZ(float angle);
void GR_Transform_SetRotationAxis(float x, float y, float z, float angle);
// world × the matrix the Set form builds: the new transform applies after the existing one.
void GR_Transform_AddTranslation(float x, float y, float z);
void GR_Transform_AddScaling(float x, float y, float z);
void GR_Transform_AddRotationX(float angle);
void GR_Transform_AddRotationY(float angle);
void GR_Transform_AddRotationZ(float angle);
void GR_Transform_AddRotationAxis(float x, float y, float z, float angle);
// (x, y, z, 1) × world, in place.
void GR_TransformVertex(float* x, float* y, float* z);

void GR_TransformStack_Clear();
bool GR_TransformStack_IsEmpty();
bool GR_TransformStack_Push();
bool GR_TransformStack_Pop();
bool GR_TransformStack_Top();
bool GR_TransformStack_Discard();
