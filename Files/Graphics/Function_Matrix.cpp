/*
 * Implements the script functions that move 16-number matrices between scripts, the renderer and
 * the matrix stack. Matrix arguments are narrowed to local float arrays, worked on there, and
 * returned through SetMatrixResult as a fresh array of reals; the vertex transform alone reads its
 * array as doubles. Argument checks come before any change of renderer or stack state, so a
 * refused call leaves that state alone. The frustum pair depends on order, since the sphere test
 * uses the planes stored by the last build. The two tables at the end bind script names to these
 * handlers.
 */
#include "Files/Graphics/Function_Matrix.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics/MatrixStack.h"
#include "Files/Graphics_API/Device/TransformsM.h"

namespace {

// Pi / 180, so 90 degrees becomes about 1.570796 radians.
constexpr float kDegreesToRadians = 0.017453292f;

// The first row of an array value, or null when the value is no array or has no rows.
const ArrayRow* FirstRow(const ScriptValue& value) {
    // The tests run left to right: arr must be known to be non-null before its row count and rows
    // are read.
    if (!value.IsArray() || !value.arr || value.arr->rowCount < 1 || !value.arr->rows) return nullptr;
    return &value.arr->rows[0];
}

// A real is read directly; every other kind goes through the general conversion.
double ItemNumber(const ScriptValue& item) { return item.kind == VALUE_REAL ? item.real : ScriptValue_ToReal(item); }

// The 16 values of a script matrix; false when the value is not an array whose first row holds 16.
bool ReadMatrix(const ScriptValue& value, float* out) {
    const ArrayRow* row = FirstRow(value);
    // The length must be exactly 16, so rows of 15 and 17 are both refused. On failure out is left
    // unwritten and the caller must not use it.
    if (!row || row->length != 16) return false;
    // Script numbers lose precision here: 0.1 is stored as the nearest float and reads back as
    // about 0.1000000015.
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(ItemNumber(row->items[i]));
    return true;
}

// Widens the floats to doubles, releases whatever the result held, and then builds the new array
// in it. Without the release the old value would be overwritten while still owned.
void SetMatrixResult(ScriptValue& result, const float* m) {
    double values[16];
    for (int i = 0; i < 16; ++i) values[i] = m[i];
    ScriptValue_Free(&result);
    ScriptValue_MakeRealArray(&result, 16, values);
}

// The range test relies on Transform_View being the lowest and Transform_World the highest of the
// matrix constants; -1 and 3 are refused.
bool IsMatrixType(int type) { return type >= Transform_View && type <= Transform_World; }

void F_MatrixGet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int type = VLGetInt32(args, 0);
    if (!IsMatrixType(type)) {
        Error_Report("Illegal matrix type", true);
        return;
    }
    float m[16];
    // The type has been checked by now, so the renderer is asked only for one of its known
    // matrices.
    GR_D3D_GetMatrix(type, m);
    SetMatrixResult(result, m);
}

void F_MatrixSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int type = VLGetInt32(args, 0);
    if (!IsMatrixType(type)) {
        Error_Report("Illegal matrix type", true);
        return;
    }
    float m[16];
    // The matrix is read into a local first, so one of the wrong length is refused before the
    // renderer sees any of it.
    if (!ReadMatrix(args[1], m)) {
        Error_Report("Illegal matrix", true);
        return;
    }
    GR_D3D_SetMatrix(type, m);
    // The cull rectangle is tied to the world matrix; without this call one worked out under the
    // previous matrix would still count as current.
    if (type == Transform_World) GR_InvalidateCullRect();
}

void F_MatrixBuildIdentity(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    float m[16];
    Matrix_SetIdentity(m);
    SetMatrixResult(result, m);
}

// Rotations are negated: a positive angle turns the way room coordinates (y down) show it.
void F_MatrixBuild(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The loop below reads nine arguments, so the count has to be checked before it.
    if (argc != 9) {
        Error_Report("Illegal argument count or type", true);
        return;
    }
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = VLGetFloat(args, i);
    float m[16];
    // Arguments are position, rotation in degrees, then scale. A z rotation of 90 is passed as
    // about -1.5708 and gives the first row (0, -1, 0, 0), which sends (1, 0, 0) to (0, -1, 0):
    // upwards on a screen whose y grows downwards.
    Matrix_BuildTRS(m, v[0], v[1], v[2], -v[3] * kDegreesToRadians, -v[4] * kDegreesToRadians,
                    -v[5] * kDegreesToRadians, v[6], v[7], v[8]);
    SetMatrixResult(result, m);
}

void F_MatrixBuildLookAt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = VLGetFloat(args, i);
    float m[16];
    // The nine numbers are the eye position, the point looked at and the up direction, in that
    // order.
    Matrix_BuildLookAt(m, Vector3{v[0], v[1], v[2]}, Vector3{v[3], v[4], v[5]}, Vector3{v[6], v[7], v[8]});
    SetMatrixResult(result, m);
}

void F_MatrixBuildOrtho(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    float m[16];
    Matrix_BuildOrtho(m, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixBuildPerspective(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const float width = VLGetFloat(args, 0), height = VLGetFloat(args, 1);
    // A perspective projection divides by both sizes, so zero is refused before building. Only
    // exact zero is caught; negative sizes go through.
    if (width == 0.0f || height == 0.0f) {
        Error_Report("matrix_build_projection_perspective() - can't have width or height of zero", true);
        return;
    }
    float m[16];
    Matrix_BuildPerspective(m, width, height, VLGetFloat(args, 2), VLGetFloat(args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixBuildPerspectiveFov(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const float fov = VLGetFloat(args, 0), aspect = VLGetFloat(args, 1);
    if (fov == 0.0f || aspect == 0.0f) {
        Error_Report("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero", true);
        return;
    }
    float m[16];
    // Only the angle is converted: 60 degrees becomes about 1.0472 radians. Zero was refused above
    // because the projection divides by the tangent of half the angle.
    Matrix_BuildPerspectiveFOV(m, fov * kDegreesToRadians, aspect, VLGetFloat(args, 2), VLGetFloat(args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixMultiply(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The checks go from count to type to length, since args[1] may be looked at only once two
    // arguments are known to exist. Each stage has its own message.
    if (argc != 2) {
        Error_Fatal("Illegal argument count expected 2 got %d", argc);
        return;
    }
    if (!args[0].IsArray() || !args[1].IsArray()) {
        Error_Fatal("Illegal argument type expected array");
        return;
    }
    float a[16], b[16], product[16];
    if (!ReadMatrix(args[0], a) || !ReadMatrix(args[1], b)) {
        Error_Fatal("Illegal matrix expected array with 16 elements");
        return;
    }
    Matrix_Multiply(product, a, b);
    SetMatrixResult(result, product);
}

// Values missing from a short array count as 0, so nothing past the row is read.
void F_MatrixTransformVertex(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const ArrayRow* row = FirstRow(args[0]);
    // Only a non-array is an error. An array without rows gives a null row, skips the loop below
    // and yields (0, 0, 0).
    if (!args[0].IsArray()) {
        Error_Report("Illegal argument type", true);
        return;
    }
    double m[16] = {};
    for (int i = 0; row && i < 16 && i < row->length; ++i) m[i] = ItemNumber(row->items[i]);
    const double x = VLGetFloat(args, 1), y = VLGetFloat(args, 2), z = VLGetFloat(args, 3);
    ScriptValue_Free(&result);
    // The point is a row vector multiplied from the left, so elements 12 to 14 are the
    // translation. With scale 2, 3, 4 and translation 5, 6, 7 the point (1, 1, 1) becomes (7, 9,
    // 11). No fourth component is computed, so there is no perspective divide.
    ScriptValue_MakeRealArray(&result, {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                                        x * m[2] + y * m[6] + z * m[10] + m[14]});
}

void F_FrustumBuild(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    float view[16], projection[16], m[16];
    GR_D3D_GetMatrix(Transform_View, view);
    GR_D3D_GetMatrix(Transform_Projection, projection);
    // View stands before projection because points are row vectors: the left matrix applies first.
    Matrix_Multiply(m, view, projection);
    Matrix_ExtractFrustumPlanes(m);
    Result_SetReal(result, 0);
}

void F_FrustumTestSphere(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(
        result, Frustum_TestSphere(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3)));
}

// A rejected argument leaves the stack as it was.
void F_MatrixStackPush(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Fullness is tested before the argument, so a full stack reports that even when the argument
    // is bad too.
    if (MatrixStack_IsFull()) {
        Error_Report("matrix_stack_push() - stack is full", true);
        return;
    }
    // The matrix is optional, hence the count 0 in the table; args[0] may be read only past this
    // point.
    if (argc == 0) {
        MatrixStack_Push(nullptr);
        return;
    }
    if (!args[0].IsArray()) {
        Error_Report("matrix_stack_push() - argument must be matrix", false);
        return;
    }
    float m[16];
    if (!ReadMatrix(args[0], m)) {
        Error_Report("matrix_stack_multiply() - matrix not valid", true);
        return;
    }
    MatrixStack_Push(m);
}

void F_MatrixStackPop(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { MatrixStack_Pop(); }

void F_MatrixStackSet(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc != 1 || !args[0].IsArray()) {
        Error_Report("matrix_stack_set() - expects matrix", false);
        return;
    }
    float m[16];
    if (!ReadMatrix(args[0], m)) {
        Error_Report("matrix_stack_set() - Illegal matrix", true);
        return;
    }
    MatrixStack_SetTop(m);
}

void F_MatrixStackClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { MatrixStack_Clear(); }

// Scripts get a copy of the top, so changing the returned array does not change the stack.
void F_MatrixStackTop(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetMatrixResult(result, MatrixStack_Top());
}

void F_MatrixStackIsEmpty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetBool(result, MatrixStack_IsEmpty());
}

}  // namespace

// The number in each row is the argument count. It has to cover the highest index the handler
// reads: matrix_build_lookat reads arguments 0 to 8 without checking argc, hence 9.
constexpr BuiltinRow kMatrixBuiltins[] = {
    {"matrix_get", F_MatrixGet, 1},
    {"matrix_set", F_MatrixSet, 2},
    {"matrix_build_identity", F_MatrixBuildIdentity, 0},
    {"matrix_build", F_MatrixBuild, 9},
    {"matrix_build_lookat", F_MatrixBuildLookAt, 9},
    {"matrix_build_projection_ortho", F_MatrixBuildOrtho, 4},
    {"matrix_build_projection_perspective", F_MatrixBuildPerspective, 4},
    {"matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov, 4},
    {"matrix_multiply", F_MatrixMultiply, 2},
    {"matrix_transform_vertex", F_MatrixTransformVertex, 4},
    {"frustum_build", F_FrustumBuild, 0},
    {"frustum_test_sphere", F_FrustumTestSphere, 4},
};
const BuiltinTable Matrix_Builtins = kMatrixBuiltins;

constexpr BuiltinRow kMatrixStackBuiltins[] = {
    {"matrix_stack_push", F_MatrixStackPush, 0}, {"matrix_stack_pop", F_MatrixStackPop, 0},
    {"matrix_stack_set", F_MatrixStackSet, 1},   {"matrix_stack_clear", F_MatrixStackClear, 0},
    {"matrix_stack_top", F_MatrixStackTop, 0},   {"matrix_stack_is_empty", F_MatrixStackIsEmpty, 0},
};
const BuiltinTable MatrixStack_Builtins = kMatrixStackBuiltins;
