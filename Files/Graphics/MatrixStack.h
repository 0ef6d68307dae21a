#pragma once
// The scripts' matrix stack: 51 matrices, entry 0 at the bottom. The stack is never empty: popping
// past the bottom leaves the identity there. Also the sphere test against the frustum planes that
// frustum_build extracts (Matrix.h).

constexpr int kMatrixStackSize = 51;

struct MatrixStack {
    float entries[kMatrixStackSize][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    int top = 0;  // 0 while only the bottom entry is held
};
extern MatrixStack g_MatrixStack;

bool MatrixStack_IsFull();
// The new top is a copy of the previous top, or factor × previous top when a factor is given.
// False (nothing changes) when the stack is full.
bool MatrixStack_Push(const float* factor);
void MatrixStack_Pop();
void MatrixStack_Clear();
void MatrixStack_SetTop(const float* matrix);
const float* MatrixStack_Top();
bool MatrixStack_IsEmpty();

// 0 when the sphere lies wholly outside one of the six planes, else 1.
bool Frustum_TestSphere(float x, float y, float z, float radius);
