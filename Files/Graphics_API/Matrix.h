#pragma once
// 4 × 4 matrix operations on caller-owned storage. A matrix is 16 floats in row-major order
// (element (r, c) at 4r + c); points are row vectors multiplied on the left (p' = p × M), so the
// translation sits in row 3 and a product A × B applies A first. None of these allocates.

struct Vector3 {
    float x, y, z;
};

void Matrix_SetIdentity(float* m);
// out = a × b; out must be neither a nor b.
void Matrix_Multiply(float* out, const float* a, const float* b);
void Matrix_BuildLookAt(float* out, const Vector3& eye, const Vector3& target, const Vector3& up);
void Matrix_BuildOrtho(float* out, float width, float height, float zNear, float zFar);
void Matrix_BuildPerspective(float* out, float width, float height, float zNear, float zFar);
// fovY in radians.
void Matrix_BuildPerspectiveFOV(float* out, float fovY, float aspect, float zNear, float zFar);
// Angles in degrees.
void Matrix_BuildRotationX(float* out, float degrees);
void Matrix_BuildRotationY(float* out, float degrees);
void Matrix_BuildRotationZ(float* out, float degrees);
// The axis is normalised in place. Its sense is opposite to the X, Y and Z builders: pass the
// negated angle for the same rotation.
void Matrix_BuildRotationAxis(float* out, Vector3& axis, float degrees);

// General inverse by cofactors. A singular matrix is left unchanged and false is returned.
bool Matrix_Invert(float* m);
// Scale, then rotation (angles in radians), then translation.
void Matrix_BuildTRS(float* out, float x, float y, float z, float ax, float ay, float az, float sx, float sy, float sz);

// The six clip planes (a, b, c, d) of a view × projection matrix, each scaled so that (a, b, c)
// has unit length: left, right, top, bottom, near, far. Read by the frustum tests.
extern float g_FrustumPlanes[6][4];
void Matrix_ExtractFrustumPlanes(const float* viewProjection);
