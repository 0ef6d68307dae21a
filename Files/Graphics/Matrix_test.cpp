/*
 * Checks the matrix builders, the product, the inverse, the frustum planes and the colour helpers
 * against values worked out by hand. Matrices are flat arrays of 16 floats with the translation in
 * elements 12 to 14, and points are multiplied as row vectors from the left. Most tests build a
 * matrix into a local array and compare it element by element through ExpectMatrix. The frustum
 * test instead goes through the global planes, which must be extracted before they are read.
 */
#include "Files/Graphics_API/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Files/Graphics/ColourHelpers.h"

namespace {

void ExpectMatrix(const float* actual, const float (&expected)[16], float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The two products use the same matrices in opposite order, so a swapped argument order in
// Matrix_Multiply shows up as 20 where 10 is expected.
TEST(Matrix, ProductAppliesTheLeftMatrixFirst) {
    float scale[16], translate[16], out[16];
    Matrix_SetIdentity(scale);
    scale[0] = scale[5] = scale[10] = 2.0f;
    Matrix_SetIdentity(translate);
    translate[12] = 10.0f;
    Matrix_Multiply(out, scale, translate);  // scale, then move: the translation stays 10
    EXPECT_EQ(out[12], 10.0f);
    EXPECT_EQ(out[0], 2.0f);
    Matrix_Multiply(out, translate, scale);  // move, then scale: the translation doubles
    EXPECT_EQ(out[12], 20.0f);
}

TEST(Matrix, ProjectionsHaveTheirListedElements) {
    float m[16];
    // The scales are 2 / 640 = 0.003125 and 2 / 480 = 1 / 240, and depth is divided by far - near
    // = 32000.
    Matrix_BuildOrtho(m, 640, 480, 0, 32000);
    ExpectMatrix(m, {0.003125f, 0, 0, 0, 0, 1.0f / 240, 0, 0, 0, 0, 1.0f / 32000, 0, 0, 0, 0, 1});

    // With near 1 and far 3 the scales are 2 * 1 / 2 = 1 and 2 * 1 / 4 = 0.5. Depth uses 3 / (3 -
    // 1) = 1.5 and the offset -1 * 1.5; the 1 in element 11 copies z into w.
    Matrix_BuildPerspective(m, 2, 4, 1, 3);
    ExpectMatrix(m, {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0});

    Matrix_BuildPerspectiveFOV(m, 3.14159265f / 2, 2.0f, 1, 3);  // s = 1 / tan(45°) = 1
    ExpectMatrix(m, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0}, 1e-5f);
}

TEST(Matrix, DegenerateProjectionsAreTheIdentity) {
    struct Case {
        const char* name;
        void (*build)(float*, float, float, float, float);
        float a, b, zNear, zFar;
    } cases[] = {
        {"ortho, no width", Matrix_BuildOrtho, 0, 480, 1, 2},
        {"ortho, no height", Matrix_BuildOrtho, 640, 0, 1, 2},
        {"ortho, near = far", Matrix_BuildOrtho, 640, 480, 3, 3},
        {"perspective, near = far", Matrix_BuildPerspective, 640, 480, 5, 5},
        {"perspective, no width", Matrix_BuildPerspective, 0, 480, 1, 2},
        {"fov 0", Matrix_BuildPerspectiveFOV, 0, 1, 1, 2},
        {"aspect 0", Matrix_BuildPerspectiveFOV, 1, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float m[16];
        // Fills the output with huge finite floats, so a builder that returns early without
        // writing the identity fails the comparison.
        std::memset(m, 0x7F, sizeof m);
        c.build(m, c.a, c.b, c.zNear, c.zFar);
        ExpectMatrix(m, kIdentity);
    }
}

TEST(Matrix, LookAtFromTheDefaultEyeIsAPureTranslation) {
    float m[16];
    // The eye sits 16000 before the origin on z, so the origin must land at depth 16000 with no
    // rotation.
    Matrix_BuildLookAt(m, {0, 0, -16000}, {0, 0, 0}, {0, 1, 0});
    ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 16000, 1});

    // Looking along +x with y up: x maps to depth, z to the right-hand axis negated.
    Matrix_BuildLookAt(m, {0, 0, 0}, {5, 0, 0}, {0, 2, 0});
    ExpectMatrix(m, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1});
}

TEST(Matrix, RotationsTurnTheirAxesByTheAngle) {
    float m[16];
    Matrix_BuildRotationZ(m, 90);
    // A row vector (1, 0, 0) picks out the first row and becomes (0, -1, 0), which fixes the
    // turning direction as well as the unit, degrees.
    ExpectMatrix(m, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Matrix_BuildRotationX(m, 90);
    ExpectMatrix(m, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    Matrix_BuildRotationY(m, 90);
    ExpectMatrix(m, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1});
}

TEST(Matrix, AxisRotationWithTheNegatedAngleMatchesTheAxisBuilders) {
    struct Case {
        Vector3 axis;
        void (*build)(float*, float);
    } cases[] = {
        {{3, 0, 0}, Matrix_BuildRotationX}, {{0, 0.5f, 0}, Matrix_BuildRotationY}, {{0, 0, 7}, Matrix_BuildRotationZ}};
    for (const Case& c : cases) {
        for (float angle : {30.0f, -75.0f, 200.0f}) {
            float expected[16], actual[16];
            c.build(expected, angle);
            // The builder normalises the axis it is given, so it gets a copy; the next angle then
            // starts again from the unnormalised axis of the case.
            Vector3 axis = c.axis;
            Matrix_BuildRotationAxis(actual, axis, -angle);
            for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << angle << " element " << i;
            EXPECT_NEAR(std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z), 1.0f,
                        1e-6f);  // normalised in place
        }
    }
}

TEST(Matrix, InverseUndoesATransform) {
    float m[16], inverse[16], product[16];
    Matrix_BuildTRS(m, 5, -3, 2, 0.3f, -1.1f, 2.0f, 2, 0.5f, 3);
    std::memcpy(inverse, m, sizeof m);
    ASSERT_TRUE(Matrix_Invert(inverse));
    Matrix_Multiply(product, m, inverse);
    ExpectMatrix(product, kIdentity, 1e-5f);
}

TEST(Matrix, ASingularMatrixIsNotInvertedAndStaysAsItWas) {
    // One matrix has a row of zeros; in the other the second row is twice the first, so the
    // singularity appears only once rows are combined. The byte comparison below catches an
    // inversion that fails after partly overwriting its input.
    float zeroRow[16] = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3};
    float dependentRows[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1};
    for (float* m : {zeroRow, dependentRows}) {
        float copy[16];
        std::memcpy(copy, m, sizeof copy);
        EXPECT_FALSE(Matrix_Invert(m));
        EXPECT_EQ(std::memcmp(copy, m, sizeof copy), 0);
    }
}

TEST(Matrix, TRSScalesRotatesThenTranslates) {
    float m[16];
    Matrix_BuildTRS(m, 10, 20, 30, 0, 0, 3.14159265f / 2, 2, 3, 4);  // 90° about z
    // The point (1, 0, 0) turns onto the y axis, where the y scale (column 1) applies, then moves.
    float x = 1 * m[0] + m[12], y = 1 * m[1] + m[13], z = 1 * m[2] + m[14];
    EXPECT_NEAR(x, 10.0f, 1e-5f);
    EXPECT_NEAR(y, 20.0f + 3.0f, 1e-5f);
    EXPECT_NEAR(z, 30.0f, 1e-5f);
}

TEST(Matrix, FrustumPlanesOfAnOrthographicViewBoundTheBox) {
    float m[16];
    Matrix_BuildOrtho(m, 200, 100, 0, 10);  // x in -100..100, y in -50..50, z in 0..10
    Matrix_ExtractFrustumPlanes(m);
    // Distance of a point from each plane: positive inside.
    auto inside = [](float x, float y, float z) {
        // The small negative tolerance keeps rounding from throwing out points that lie on a
        // plane.
        for (const float* p : g_FrustumPlanes) {
            if (p[0] * x + p[1] * y + p[2] * z + p[3] < -1e-4f) return false;
        }
        return true;
    };
    EXPECT_TRUE(inside(0, 0, 5));
    EXPECT_TRUE(inside(99, -49, 9.9f));
    EXPECT_FALSE(inside(101, 0, 5));
    EXPECT_FALSE(inside(0, -51, 5));
    EXPECT_FALSE(inside(0, 0, -1));
    EXPECT_FALSE(inside(0, 0, 11));
    EXPECT_NEAR(g_FrustumPlanes[0][0], 1.0f, 1e-6f);  // (a, b, c) has unit length
    // Plane 0 is x + 100 >= 0, the left side: a point at x = -100 has distance 0 and one at x =
    // 101 is rejected by another plane.
    EXPECT_NEAR(g_FrustumPlanes[0][3], 100.0f, 1e-3f);
}

TEST(ColourHelpers, AlphaByteWordAndBlend) {
    struct {
        double alpha;
        int byte;
    } alphas[] = {{1.5, 255}, {-0.2, 0}, {0.5, 127}, {1.0, 255}, {0.0, 0}, {NAN, 0}};
    for (const auto& a : alphas) EXPECT_EQ(Colour_AlphaToByte(a.alpha), a.byte) << a.alpha;

    EXPECT_EQ(Colour_WithAlpha(0x12345678u, 0x9A), 0x9A345678u);
    EXPECT_EQ(Colour_Lerp(0xFF000000u | 0x0000FFu, 0x00FF00u, 0.5), 0x008080u);  // 127.5 rounds up; alpha dropped
    EXPECT_EQ(Colour_Lerp(0x102030u, 0x406080u, 0.0), 0x102030u);
    EXPECT_EQ(Colour_Lerp(0x102030u, 0x406080u, 1.0), 0x406080u);
    // The blue channel would reach 0xF0 + 3 * 15 = 285 and must stop at 255 instead of carrying
    // into green.
    EXPECT_EQ(Colour_Lerp(0x0000F0u, 0x0000FFu, 3.0), 0x0000FFu);  // extrapolation saturates
}

}  // namespace
