/*
 * Builds view, projection and world matrices and writes them to the device's transform table, from
 * which the world is read back whenever it is extended, saved or applied to a point. The Set
 * transforms replace the world, while the Add transforms multiply onto it. The drawing depth, the
 * 2D flag and the saved worlds live in g_Projection; the kind of projection and the 3D mode live
 * in g_GRState. Changes to a matrix also mark the cull rectangle stale, except when the top of the
 * stack is reloaded.
 */
#include "Files/Graphics/Projection.h"

#include <cmath>
#include <cstring>

#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

ProjectionState g_Projection;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// The render target's vertical orientation: constant on this back end.
constexpr float kFlipSign = 1.0f;

// Common end of the world setters. The view and projection are passed as null because only the
// world is being set.
void SetWorld(const float* m, bool invalidateCull = true) {
    GR_D3D_SetMatrices(m, nullptr, nullptr);
    if (invalidateCull) GR_InvalidateCullRect();
}

// Multiplies into a separate array, since the old world is still being read while the product is
// formed. With points as rows, the new matrix acts last: a translation by 10 followed by an added
// scaling of 2 puts the origin at 20, not 10.
void AddWorld(const float* m) {
    float world[16], product[16];
    GR_D3D_GetMatrix(Transform_World, world);
    Matrix_Multiply(product, world, m);
    SetWorld(product);
}

// The offsets go into elements 12 to 14, the row that GR_TransformVertex adds unscaled to a point.
void BuildTranslation(float* m, float x, float y, float z) {
    Matrix_SetIdentity(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void BuildScaling(float* m, float x, float y, float z) {
    Matrix_SetIdentity(m);
    m[0] = x;
    m[5] = y;
    m[10] = z;
}

// The angle is negated so that a turn about (0, 0, 1) goes the same way as Matrix_BuildRotationZ
// with the same angle.
void BuildAxis(float* m, float x, float y, float z, float angle) {
    Vector3 axis = {x, y, z};
    Matrix_BuildRotationAxis(m, axis, -angle);
}

// The view of the rectangle projections: centred on the rectangle, looking along +z, rotated.
void BuildRectangleView(float* view, float x, float y, float width, float height, float eyeZ, float angle) {
    // A rectangle at (0, 0) of 640 by 480 is centred on (320, 240). Eye and target share this
    // centre and differ only in z, so eyeZ must not be 0 or there is no viewing direction.
    const float cx = x + width / 2.0f, cy = y + height / 2.0f;
    // The angle is in radians here, already converted and negated by the callers. At 0 the up
    // vector is plain +y.
    const Vector3 up = {std::sin(angle), std::cos(angle), 0.0f};
    Matrix_BuildLookAt(view, Vector3{cx, cy, eyeZ}, Vector3{cx, cy, 0.0f}, up);
}

// Keeps the kind and the clip range in the front end's state, because they cannot be read
// conveniently from the matrix. GR_SetProjectionLookAt skips this as it changes the view alone.
void RecordProjectionKind(bool ortho, float zNear, float zFar) {
    GRState& s = g_GRState;
    s.projectionOrtho = ortho;
    s.projectionNear = zNear;
    s.projectionFar = zFar;
}

}  // namespace

void GR_SetProjectionLookAt(float xFrom, float yFrom, float zFrom, float xTo, float yTo, float zTo, float xUp,
                            float yUp, float zUp) {
    float view[16];
    Matrix_BuildLookAt(view, Vector3{xFrom, yFrom, zFrom}, Vector3{xTo, yTo, zTo}, Vector3{xUp, yUp, zUp});
    // Only the view is passed, so the 2D flag and the recorded projection kind keep describing the
    // projection already in force.
    GR_D3D_SetMatrices(nullptr, view, nullptr);
    GR_InvalidateCullRect();
}

void GR_SetProjectionExt(float xFrom, float yFrom, float zFrom, float xTo, float yTo, float zTo, float xUp, float yUp,
                         float zUp, float angle, float aspect, float zNear, float zFar) {
    float view[16], projection[16];
    Matrix_BuildLookAt(view, Vector3{xFrom, yFrom, zFrom}, Vector3{xTo, yTo, zTo}, Vector3{xUp, yUp, zUp});
    Matrix_BuildPerspectiveFOV(projection, angle * kDegreesToRadians * kFlipSign, aspect * kFlipSign, zNear, zFar);
    GR_D3D_SetMatrices(nullptr, view, projection);
    g_Projection.projectionIs2D = false;
    RecordProjectionKind(false, zNear, zFar);
    GR_InvalidateCullRect();
}

void GR_SetProjectionOrtho(float x, float y, float width, float height, float angle) {
    float view[16], projection[16];
    // The eye stands 16000 in front of depth 0, which puts that depth in the middle of the clip
    // range of 1 to 32000, and depth 16000 exactly at its far end.
    BuildRectangleView(view, x, y, width, height, -16000.0f, -angle * 3.1415927f / 180.0f);
    // The negative height turns y round so that it grows down the screen: for 480 the y scale is
    // -2/480.
    Matrix_BuildOrtho(projection, width, -(kFlipSign * height), 1.0f, 32000.0f);
    GR_D3D_SetMatrices(nullptr, view, projection);
    g_Projection.projectionIs2D = true;
    RecordProjectionKind(true, 1.0f, 32000.0f);
    GR_InvalidateCullRect();
}

void GR_SetProjectionPerspective(float x, float y, float width, float height, float angle) {
    float view[16], projection[16];
    // The eye's distance equals the rectangle's width, which pairs with the near plane built
    // below. For 640 by 480 that plane is 1 by 0.75 at distance 1, so at distance 640, where z is
    // 0, the view covers 640 by 480 and the rectangle fills it.
    BuildRectangleView(view, x, y, width, height, -width, -angle * kDegreesToRadians);
    Matrix_BuildPerspective(projection, width / width, height / width * kFlipSign, 1.0f, 32000.0f);
    GR_D3D_SetMatrices(nullptr, view, projection);
    g_Projection.projectionIs2D = false;
    RecordProjectionKind(false, 1.0f, 32000.0f);
    GR_InvalidateCullRect();
}

void GR_SetDepth(float z) {
    // The mode is judged at the moment of the call; a depth stored earlier is not revised when the
    // mode changes.
    if (!GR_D3D_IsNewerModel() && !g_GRState.mode3D) {
        g_Projection.depth = 0.0f;
        return;
    }
    if (z > kDepthLimit) z = kDepthLimit;
    if (z < -kDepthLimit) z = -kDepthLimit;
    g_Projection.depth = z;
}

float GR_GetDepth() { return g_Projection.depth; }

void GR_Set3DMode(bool on) {
    GRState& s = g_GRState;
    if (s.mode3D == on) return;
    // Vertices already queued belong to the old mode, so they are submitted before the perspective
    // and depth test states change.
    VertexBuilder_Flush();
    s.mode3D = on;
    GR_SetPerspective(on);
    GR_SetZTest(on);
}

bool GR_Get3DMode() { return g_GRState.mode3D; }

void GR_Transform_SetIdentity() {
    float m[16];
    Matrix_SetIdentity(m);
    SetWorld(m);
}

void GR_Transform_SetTranslation(float x, float y, float z) {
    float m[16];
    BuildTranslation(m, x, y, z);
    SetWorld(m);
}

void GR_Transform_SetScaling(float x, float y, float z) {
    float m[16];
    BuildScaling(m, x, y, z);
    SetWorld(m);
}

void GR_Transform_SetRotationX(float angle) {
    float m[16];
    Matrix_BuildRotationX(m, angle);
    SetWorld(m);
}

void GR_Transform_SetRotationY(float angle) {
    float m[16];
    Matrix_BuildRotationY(m, angle);
    SetWorld(m);
}

void GR_Transform_SetRotationZ(float angle) {
    float m[16];
    Matrix_BuildRotationZ(m, angle);
    SetWorld(m);
}

void GR_Transform_SetRotationAxis(float x, float y, float z, float angle) {
    float m[16];
    BuildAxis(m, x, y, z, angle);
    SetWorld(m);
}

void GR_Transform_AddTranslation(float x, float y, float z) {
    float m[16];
    BuildTranslation(m, x, y, z);
    AddWorld(m);
}

void GR_Transform_AddScaling(float x, float y, float z) {
    float m[16];
    BuildScaling(m, x, y, z);
    AddWorld(m);
}

void GR_Transform_AddRotationX(float angle) {
    float m[16];
    Matrix_BuildRotationX(m, angle);
    AddWorld(m);
}

void GR_Transform_AddRotationY(float angle) {
    float m[16];
    Matrix_BuildRotationY(m, angle);
    AddWorld(m);
}

void GR_Transform_AddRotationZ(float angle) {
    float m[16];
    Matrix_BuildRotationZ(m, angle);
    AddWorld(m);
}

void GR_Transform_AddRotationAxis(float x, float y, float z, float angle) {
    float m[16];
    BuildAxis(m, x, y, z, angle);
    AddWorld(m);
}

// Needs three valid pointers, all of them read and written. The result is not divided by a fourth
// component, so it suits world matrices but not projections.
void GR_TransformVertex(float* x, float* y, float* z) {
    float w[16];
    GR_D3D_GetMatrix(Transform_World, w);
    // Copies are taken first because x is overwritten while y and z still need its old value.
    const float px = *x, py = *y, pz = *z;
    *x = px * w[0] + py * w[4] + pz * w[8] + w[12];
    *y = px * w[1] + py * w[5] + pz * w[9] + w[13];
    *z = px * w[2] + py * w[6] + pz * w[10] + w[14];
}

// Only the index is reset. The world matrix in force stays as it is, and later pushes overwrite
// the old entries.
void GR_TransformStack_Clear() { g_Projection.worldStackTop = -1; }
bool GR_TransformStack_IsEmpty() { return g_Projection.worldStackTop < 0; }

bool GR_TransformStack_Push() {
    ProjectionState& p = g_Projection;
    // The top is the index of the last saved matrix, so the stack is full at 50. A further push
    // returns false and stores nothing.
    if (p.worldStackTop + 1 >= kWorldStackSize) return false;
    ++p.worldStackTop;
    GR_D3D_GetMatrix(Transform_World, p.worldStack[p.worldStackTop]);
    return true;
}

// Restores the last saved world and removes it. An empty stack returns false and leaves the world
// alone.
bool GR_TransformStack_Pop() {
    ProjectionState& p = g_Projection;
    if (p.worldStackTop < 0) return false;
    SetWorld(p.worldStack[p.worldStackTop]);
    --p.worldStackTop;
    return true;
}

bool GR_TransformStack_Top() {
    ProjectionState& p = g_Projection;
    if (p.worldStackTop < 0) return false;
    // Loads the saved matrix into the world but keeps it on the stack, and passes false so that
    // the cull rectangle is not marked stale.
    SetWorld(p.worldStack[p.worldStackTop], false);
    return true;
}

// Drops the last saved matrix without loading it, so the world in force stays as it is.
bool GR_TransformStack_Discard() {
    ProjectionState& p = g_Projection;
    if (p.worldStackTop < 0) return false;
    --p.worldStackTop;
    return true;
}
