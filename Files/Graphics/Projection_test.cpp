// Projections, the drawing depth and the world-transform stack, read back from the device's
// transform table.

#include "Files/Graphics/Projection.h"

#include "Files/Graphics/Graphics_FrontEndTesting.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TransformsM.h"

namespace {

using ProjectionTest = FrontEndTest;

// Returns a copy of one matrix from the device's table, with the translation in elements 12 to 14.
std::vector<float> Matrix(int index) {
    std::vector<float> m(16);
    GR_D3D_GetMatrix(index, m.data());
    return m;
}

TEST_F(ProjectionTest, DepthIsClampedUnderTheNewerModelAndZeroInLegacy2D) {
    struct Case {
        bool newer, mode3D;
        float z, expected;
    } cases[] = {
        {true, false, 20000, 16000}, {true, false, -20000, -16000}, {true, false, 12.5f, 12.5f},
        {false, false, 20000, 0},    {false, true, 20000, 16000},
    };
    for (const Case& c : cases) {
        // Model and mode have to be set before the depth, because GR_SetDepth checks them when it
        // is called. The last two cases differ only in the 3D mode, which alone turns 0 into
        // 16000.
        GR_D3D_SetNewerModel(c.newer);
        GR_Set3DMode(c.mode3D);
        GR_SetDepth(c.z);
        EXPECT_EQ(GR_GetDepth(), c.expected) << c.z << (c.newer ? " newer" : " legacy") << (c.mode3D ? " 3D" : "");
    }
    // The last case leaves 3D mode on, and the depth test with it.
    GR_Set3DMode(false);
}

TEST_F(ProjectionTest, ThreeDModeSwitchesTheDepthTestWithIt) {
    GR_Set3DMode(true);
    // Read from the state manager, which shows that the switch went beyond the front end's own
    // mode flag.
    EXPECT_EQ(StateManager_GetRenderState(RS_ZTestEnable), 1u);
    EXPECT_TRUE(g_GRState.perspectiveWanted);
    GR_Set3DMode(false);
    EXPECT_EQ(StateManager_GetRenderState(RS_ZTestEnable), 0u);
}

TEST_F(ProjectionTest, OrthographicProjectionCentresTheRectangleAndFlipsY) {
    GR_SetProjectionOrtho(0, 0, 640, 480, 0);
    std::vector<float> view = Matrix(Transform_View), projection = Matrix(Transform_Projection);
    // The view's translation is the negated eye position: the eye is at the centre (320, 240) and
    // at z -16000.
    EXPECT_FLOAT_EQ(view[12], -320.0f);
    EXPECT_FLOAT_EQ(view[13], -240.0f);
    EXPECT_FLOAT_EQ(view[14], 16000.0f);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 480.0f);
    EXPECT_TRUE(g_Projection.projectionIs2D);
    EXPECT_TRUE(g_GRState.projectionOrtho);
    // The 2D flag and the orthographic flag sit in two different structures, so a perspective
    // projection has to clear both.
    GR_SetProjectionPerspective(0, 0, 640, 480, 0);
    EXPECT_FALSE(g_Projection.projectionIs2D);
    EXPECT_FALSE(g_GRState.projectionOrtho);
}

TEST_F(ProjectionTest, AddedTransformsApplyAfterTheExistingOne) {
    // The origin first moves to (10, 0), then turns about the world origin to (0, -10). In the
    // opposite order it would end at (10, 0).
    GR_Transform_SetTranslation(10, 0, 0);
    GR_Transform_AddRotationZ(90);
    float x = 0, y = 0, z = 0;
    GR_TransformVertex(&x, &y, &z);
    EXPECT_NEAR(x, 0.0f, 1e-4);
    EXPECT_NEAR(y, -10.0f, 1e-4);
    EXPECT_NEAR(z, 0.0f, 1e-4);
    // The axis form with the same angle turns the same way as the z builder.
    GR_Transform_SetRotationAxis(0, 0, 1, 90);
    float ax = 1, ay = 0, az = 0;
    GR_TransformVertex(&ax, &ay, &az);
    GR_Transform_SetRotationZ(90);
    float zx = 1, zy = 0, zz = 0;
    GR_TransformVertex(&zx, &zy, &zz);
    EXPECT_NEAR(ax, zx, 1e-5);
    EXPECT_NEAR(ay, zy, 1e-5);
}

TEST_F(ProjectionTest, WorldStackHoldsFiftyOneMatrices) {
    GR_TransformStack_Clear();
    EXPECT_FALSE(GR_TransformStack_Pop());
    EXPECT_FALSE(GR_TransformStack_Top());
    EXPECT_FALSE(GR_TransformStack_Discard());
    for (int i = 0; i < kWorldStackSize; ++i) {
        // Each saved matrix carries its own index as x translation, so element 12 later tells
        // which entry was loaded.
        GR_Transform_SetTranslation(static_cast<float>(i), 0, 0);
        ASSERT_TRUE(GR_TransformStack_Push()) << i;
    }
    EXPECT_FALSE(GR_TransformStack_Push());

    GR_Transform_SetIdentity();
    // Cleared by hand because setting the identity has just marked it; only then do the checks
    // below show which stack call sets it.
    g_GRState.cullStale = false;
    EXPECT_TRUE(GR_TransformStack_Top());
    EXPECT_EQ(Matrix(Transform_World)[12], 50.0f);
    EXPECT_FALSE(g_GRState.cullStale);  // reading the top keeps the cull rectangle
    // Removes matrix 50 without loading it, so the pop that follows must bring back 49.
    EXPECT_TRUE(GR_TransformStack_Discard());
    EXPECT_TRUE(GR_TransformStack_Pop());
    EXPECT_EQ(Matrix(Transform_World)[12], 49.0f);
    EXPECT_TRUE(g_GRState.cullStale);
    GR_TransformStack_Clear();
    EXPECT_TRUE(GR_TransformStack_IsEmpty());
    GR_Transform_SetIdentity();
}

}  // namespace
