/*
 * Builds, multiplies and inverts 4 × 4 float matrices and cuts a combined matrix into clip planes.
 * The builders overwrite all 16 floats of the caller's storage, so nothing of the old content
 * survives. The look-at and projection builders share one convention, a view that looks along +z
 * with depth running from 0 at zNear to 1 at zFar, and the plane extraction relies on it. A view
 * and a projection are joined by Matrix_Multiply, view first, before Matrix_ExtractFrustumPlanes
 * takes the product. That step writes the only state kept here, g_FrustumPlanes.
 */
#include "Files/Graphics_API/Matrix.h"

#include <cmath>
#include <cstring>

// Until the first extraction every plane rejects any point off the origin's side.
float g_FrustumPlanes[6][4] = {{-99999.0f, -99999.0f, -99999.0f, 0.0f}, {-99999.0f, -99999.0f, -99999.0f, 0.0f},
                               {-99999.0f, -99999.0f, -99999.0f, 0.0f}, {-99999.0f, -99999.0f, -99999.0f, 0.0f},
                               {-99999.0f, -99999.0f, -99999.0f, 0.0f}, {-99999.0f, -99999.0f, -99999.0f, 0.0f}};

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

Vector3 Subtract(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The length is not checked: a zero vector divides by zero, so callers must pass a vector that has
// some length.
Vector3 Normalise(const Vector3& v) {
    float length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

void Zero(float* m) { std::memset(m, 0, sizeof(float) * 16); }

}  // namespace

void Matrix_SetIdentity(float* m) {
    Zero(m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix_Multiply(float* out, const float* a, const float* b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * i + k] * b[4 * k + j];
            // Stored as soon as it is summed, so an out sharing memory with a or b would feed new
            // values into the sums still to come.
            out[4 * i + j] = sum;
        }
    }
}

// f points from eye to target, r is up × f and u is f × r, so up need not be perpendicular to f.
// It must not be parallel to f, and eye must differ from target, or a zero vector reaches
// Normalise.
void Matrix_BuildLookAt(float* out, const Vector3& eye, const Vector3& target, const Vector3& up) {
    Vector3 f = Normalise(Subtract(target, eye));
    Vector3 r = Normalise(Cross(Normalise(up), f));
    Vector3 u = Normalise(Cross(f, r));
    // The axes stand in the columns, so a row vector's product takes its dot product with each
    // axis; row 3 moves eye to the origin. With eye (0, 0, -10) and target (0, 0, 0), f is (0, 0,
    // 1) and -Dot(f, eye) is 10: the target lands at depth 10.
    const float rows[16] = {r.x,          u.x,          f.x,          0.0f,  //
                            r.y,          u.y,          f.y,          0.0f,  //
                            r.z,          u.z,          f.z,          0.0f,  //
                            -Dot(r, eye), -Dot(u, eye), -Dot(f, eye), 1.0f};
    std::memcpy(out, rows, sizeof rows);
}

void Matrix_BuildOrtho(float* out, float width, float height, float zNear, float zFar) {
    // Each of these cases would divide by zero below; the caller gets an identity matrix and no
    // other sign of it.
    if (width == 0.0f || height == 0.0f || zNear == zFar) {
        Matrix_SetIdentity(out);
        return;
    }
    Zero(out);
    out[0] = 2.0f / width;
    out[5] = 2.0f / height;
    // With zNear 1 and zFar 5 the scale is 0.25 and the offset 1 / (1 - 5) = -0.25, so z = 1 gives
    // 0 and z = 5 gives 1.
    out[10] = 1.0f / (zFar - zNear);
    out[14] = zNear / (zNear - zFar);
    out[15] = 1.0f;
}

void Matrix_BuildPerspective(float* out, float width, float height, float zNear, float zFar) {
    if (width == 0.0f || height == 0.0f || zNear == zFar) {
        Matrix_SetIdentity(out);
        return;
    }
    Zero(out);
    // Width and height are measured on the near plane: x = width / 2 at z = zNear comes out as
    // zNear, and the division by w = zNear makes it 1.
    out[0] = 2.0f * zNear / width;
    out[5] = 2.0f * zNear / height;
    out[10] = zFar / (zFar - zNear);
    // Copies the view depth into w, so the later division by w shrinks things with distance.
    // out[15] must stay 0 for this.
    out[11] = 1.0f;
    // With zNear 1 and zFar 5, out[10] is 1.25 and this is -1.25: z = 1 gives 0 / 1 = 0, and z = 5
    // gives 5 / 5 = 1.
    out[14] = -zNear * zFar / (zFar - zNear);
}

void Matrix_BuildPerspectiveFOV(float* out, float fovY, float aspect, float zNear, float zFar) {
    if (fovY == 0.0f || aspect == 0.0f || zNear == zFar) {
        Matrix_SetIdentity(out);
        return;
    }
    // The cotangent of half the angle: a fovY of π/2 gives s = 1, and an aspect of 2 then makes
    // out[0] 0.5, so twice the width fits the same clip range.
    float s = 1.0f / std::tan(fovY / 2.0f);
    Zero(out);
    out[5] = s;
    out[0] = s / aspect;
    out[10] = zFar / (zFar - zNear);
    out[11] = 1.0f;
    out[14] = -zNear * zFar / (zFar - zNear);
}

// At 90 degrees row 1, the image of the y axis, becomes (0, 0, -1).
void Matrix_BuildRotationX(float* out, float degrees) {
    float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    Matrix_SetIdentity(out);
    out[5] = c;
    out[6] = -s;
    out[9] = s;
    out[10] = c;
}

// At 90 degrees row 0, the image of the x axis, becomes (0, 0, 1).
void Matrix_BuildRotationY(float* out, float degrees) {
    float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    Matrix_SetIdentity(out);
    out[0] = c;
    out[2] = s;
    out[8] = -s;
    out[10] = c;
}

// At 90 degrees row 0, the image of the x axis, becomes (0, -1, 0).
void Matrix_BuildRotationZ(float* out, float degrees) {
    float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    Matrix_SetIdentity(out);
    out[0] = c;
    out[1] = -s;
    out[4] = s;
    out[5] = c;
}

void Matrix_BuildRotationAxis(float* out, Vector3& axis, float degrees) {
    // The formula below gives a pure rotation only for a unit axis. The caller's vector changes
    // too, and a zero axis has no direction to normalise.
    axis = Normalise(axis);
    float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    Zero(out);
    out[0] = x * x * t + c;
    out[1] = x * y * t + s * z;
    out[2] = x * z * t - s * y;
    out[4] = x * y * t - s * z;
    out[5] = y * y * t + c;
    out[6] = y * z * t + s * x;
    out[8] = x * z * t + s * y;
    out[9] = y * z * t - s * x;
    out[10] = z * z * t + c;
    out[15] = 1.0f;
}

bool Matrix_Invert(float* m) {
    // The cofactors are gathered apart because each of them reads the original m; writing into m
    // directly would spoil the later ones.
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // Expands along row 0, whose cofactors already stand in the first column of inv.
    float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero counts as singular; a tiny determinant still goes on and gives very large
    // elements.
    if (determinant == 0.0f) return false;
    float scale = 1.0f / determinant;
    for (int i = 0; i < 16; ++i) m[i] = inv[i] * scale;
    return true;
}

void Matrix_BuildTRS(float* out, float x, float y, float z, float ax, float ay, float az, float sx, float sy,
                     float sz) {
    // With unit scales the upper 3 × 3 part turns about y by ay, then about x by ax, then about z
    // by az, in the sense of Matrix_BuildRotationAxis: ax alone puts +sin(ax) in out[6], where
    // Matrix_BuildRotationX puts -sin.
    float sA = std::sin(ax), cA = std::cos(ax);
    float sB = std::sin(ay), cB = std::cos(ay);
    float sC = std::sin(az), cC = std::cos(az);
    out[0] = (cC * cB - sC * sA * sB) * sx;
    out[1] = (sC * cB + cC * sA * sB) * sy;
    out[2] = -sB * cA * sz;
    out[3] = 0.0f;
    out[4] = -sC * cA * sx;
    out[5] = cC * cA * sy;
    out[6] = sA * sz;
    out[7] = 0.0f;
    out[8] = (sC * sA * cB + cC * sB) * sx;
    out[9] = (sC * sB - cC * sA * cB) * sy;
    out[10] = cB * cA * sz;
    out[11] = 0.0f;
    out[12] = x;
    out[13] = y;
    out[14] = z;
    out[15] = 1.0f;
}

void Matrix_ExtractFrustumPlanes(const float* m) {
    // With row vectors each clip coordinate is the dot product of the point and one column, so the
    // planes are sums and differences of columns.
    auto column = [m](int j, float* c) {
        for (int i = 0; i < 4; ++i) c[i] = m[4 * i + j];
    };
    float c0[4], c1[4], c2[4], c3[4];
    column(0, c0);
    column(1, c1);
    column(2, c2);
    column(3, c3);
    for (int i = 0; i < 4; ++i) {
        // A point is inside when the plane's value is not negative. The left plane, for instance,
        // states x ≥ -w as w + x ≥ 0.
        g_FrustumPlanes[0][i] = c3[i] + c0[i];
        g_FrustumPlanes[1][i] = c3[i] - c0[i];
        g_FrustumPlanes[2][i] = c3[i] - c1[i];
        g_FrustumPlanes[3][i] = c3[i] + c1[i];
        // Clip depth starts at 0 and not at -w, so the near plane is column 2 alone.
        g_FrustumPlanes[4][i] = c2[i];
        g_FrustumPlanes[5][i] = c3[i] - c2[i];
    }
    for (float* plane : g_FrustumPlanes) {
        float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // d is divided by the same length, so the plane's value at a point becomes its signed
        // distance.
        for (int i = 0; i < 4; ++i) plane[i] /= length;
    }
}
