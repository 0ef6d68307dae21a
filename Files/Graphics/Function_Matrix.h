#pragma once
// The matrix built-ins of the 3D group: the renderer's view, projection and world matrices, matrix
// builders, products, point transforms and the frustum test (every model), and the scripts' matrix
// stack (newer model). Script matrices are one-row arrays of 16 numbers in row-major order.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Matrix_Builtins;
extern const BuiltinTable MatrixStack_Builtins;
