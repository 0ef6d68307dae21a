/*
 * Keeps one global stack of 4x4 matrices and tests spheres against the global frustum planes. Push
 * builds the new top from the old one, while the other calls edit or read the entry that `top`
 * selects.
 */
#include "Files/Graphics/MatrixStack.h"

#include <cstring>

#include "Files/Graphics_API/Matrix.h"

MatrixStack g_MatrixStack;

// The last usable index is 50, so 50 pushes succeed after a clear and the next is refused.
bool MatrixStack_IsFull() { return g_MatrixStack.top >= kMatrixStackSize - 1; }

bool MatrixStack_Push(const float* factor) {
    MatrixStack& s = g_MatrixStack;
    if (MatrixStack_IsFull()) return false;
    const float* previous = s.entries[s.top];
    ++s.top;
    if (factor) {
        Matrix_Multiply(s.entries[s.top], factor, previous);
    } else {
        std::memcpy(s.entries[s.top], previous, sizeof s.entries[0]);
    }
    return true;
}

void MatrixStack_Pop() {
    MatrixStack& s = g_MatrixStack;
    if (s.top > 0) {
        --s.top;
        return;
    }
    Matrix_SetIdentity(s.entries[0]);
}

void MatrixStack_Clear() {
    g_MatrixStack.top = 0;
    Matrix_SetIdentity(g_MatrixStack.entries[0]);
}

void MatrixStack_SetTop(const float* matrix) {
    std::memcpy(g_MatrixStack.entries[g_MatrixStack.top], matrix, sizeof g_MatrixStack.entries[0]);
}

const float* MatrixStack_Top() { return g_MatrixStack.entries[g_MatrixStack.top]; }
bool MatrixStack_IsEmpty() { return g_MatrixStack.top == 0; }

bool Frustum_TestSphere(float x, float y, float z, float radius) {
    for (const float* p : g_FrustumPlanes) {
        // The sphere is rejected once its centre lies more than radius behind one plane.
        if (p[0] * x + p[1] * y + p[2] * z + p[3] + radius < 0.0f) return false;
    }
    return true;
}
