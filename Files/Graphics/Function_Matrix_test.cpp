// The matrix built-ins, the scripts' matrix stack and the frustum test, and the d3d_ switches and
// world-transform built-ins that sit beside them in the 3D group.

#include "Files/Graphics/Function_Matrix.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics/MatrixStack.h"
#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Graphics_API/Device/TransformsM.h"

namespace {

// Common ground for the tests below: it registers the built-ins, turns number lists into script
// arrays and back, and compares matrices with a tolerance. Tests call the functions by script
// name, so the name tables are exercised along with the handlers.
class MatrixBuiltins : public GraphicsDrawTest {
protected:
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        // Registered with both flag values because the tests use the legacy d3d_ functions as well
        // as the newer matrix stack.
        Function_RegisterGroup("3D..", true);
        Function_RegisterGroup("3D..", false);
        // The stack is a global that outlives a test, so each test starts from a fresh one.
        g_MatrixStack = MatrixStack{};
    }
    // Makes an array of exactly the given length, so a short list serves as an invalid matrix.
    static ScriptValue Matrix(const std::vector<double>& values) {
        ScriptValue v;
        ScriptValue_MakeRealArray(&v, static_cast<int>(values.size()), values.data());
        return v;
    }
    static std::vector<double> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
    // Takes over the array: it is cleared once its numbers are copied, so the caller must not use
    // it again. A value that is no array gives an empty list, which then fails the comparison.
    std::vector<double> Row(ScriptValue value) {
        std::vector<double> out;
        if (value.IsArray() && value.arr && value.arr->rowCount > 0) {
            for (int i = 0; i < value.arr->rows[0].length; ++i) out.push_back(value.arr->rows[0].items[i].real);
        }
        ScriptValue_Clear(&value);
        return out;
    }
    // The size assertion leaves this helper before a shorter list could be indexed past its end.
    // The tolerance is needed because sines and cosines of 90 degrees in float are not exactly 1
    // and 0.
    static void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << what << " element " << i;
    }
    // The nine numbers are position, rotation in degrees and scale.
    std::vector<double> Build(std::vector<double> nine) {
        std::vector<ScriptValue> args;
        for (double v : nine) args.push_back(N(v));
        return Row(Call("matrix_build", args));
    }
};

TEST_F(MatrixBuiltins, BuildNegatesRotationsScalesThenTranslates) {
    ExpectNear(Build({0, 0, 0, 0, 0, 90, 1, 1, 1}), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "z by 90");
    // The translation stays 1, 2, 3 rather than 2, 6, 12, which proves that scaling comes first:
    // (1, 1, 1) goes to (3, 5, 7).
    ExpectNear(Build({1, 2, 3, 0, 0, 0, 2, 3, 4}), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}, "scale, move");
    ExpectNear(Build({0, 0, 0, 90, 0, 0, 1, 1, 1}), {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "x by 90");

    // Two arguments reach the handler, whose own count check has to report them.
    Call("matrix_build", {N(1), N(2)});
    EXPECT_TRUE(Reported("Illegal argument count or type"));
}

TEST_F(MatrixBuiltins, RendererMatricesRoundTripAndBadArgumentsAreReported) {
    const std::vector<double> m = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    Call("matrix_set", {N(Transform_World), Matrix(m)});
    // Exact equality is fair here, as these small whole numbers survive the trip through float
    // unchanged.
    EXPECT_EQ(Row(Call("matrix_get", {N(Transform_World)})), m);
    // 1 * 2 + 5 = 7, 1 * 3 + 6 = 9 and 1 * 4 + 7 = 11.
    ExpectNear(Row(Call("matrix_transform_vertex", {Matrix(m), N(1), N(1), N(1)})), {7, 9, 11}, "transform");
    ExpectNear(Row(Call("matrix_multiply", {Matrix(m), Matrix(Identity())})), m, "times identity");

    // One call that must be refused, with the message it must leave.
    struct Bad {
        const char* name;
        std::vector<ScriptValue> args;
        const char* message;
    };
    // The loop variable is a non-const reference because the arguments are moved out of each
    // entry.
    for (Bad& bad : std::vector<Bad>{
             {"matrix_get", {N(3)}, "Illegal matrix type"},
             {"matrix_set", {N(-1), Matrix(m)}, "Illegal matrix type"},
             {"matrix_set", {N(0), Matrix({1, 2, 3})}, "Illegal matrix"},
             {"matrix_multiply", {Matrix(m)}, "Illegal argument count expected 2 got 1"},
             {"matrix_multiply", {Matrix(m), N(4)}, "Illegal argument type expected array"},
             {"matrix_multiply", {Matrix(m), Matrix({1, 2})}, "Illegal matrix expected array with 16 elements"},
             {"matrix_transform_vertex", {N(1), N(0), N(0), N(0)}, "Illegal argument type"},
             {"matrix_build_projection_perspective",
              {N(0), N(10), N(1), N(100)},
              "matrix_build_projection_perspective() - can't have width or height of zero"},
             {"matrix_build_projection_perspective_fov",
              {N(60), N(0), N(1), N(100)},
              "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
         }) {
        // Cleared every round, so a message from an earlier call cannot satisfy a later check.
        ClearReports();
        Call(bad.name, std::move(bad.args));
        EXPECT_TRUE(Reported(bad.message)) << bad.name << ": " << g_LastError;
    }
    EXPECT_EQ(Row(Call("matrix_get", {N(Transform_World)})), m) << "refused calls change nothing";
    // A short matrix reads as zeros past its end, never past the array.
    ExpectNear(Row(Call("matrix_transform_vertex", {Matrix({1, 0, 0, 0, 0, 1}), N(2), N(3), N(4)})), {2, 3, 0},
               "short matrix");
}

TEST_F(MatrixBuiltins, TheStackHoldsFiftyPushesAndPoppingPastTheBottomLeavesTheIdentity) {
    // r is the z rotation by 90 that matrix_build makes, and t moves by (10, 20, 30).
    const std::vector<double> r = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<double> t = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    EXPECT_EQ(Number("matrix_stack_is_empty"), 1);
    Call("matrix_stack_push", {Matrix(r)});
    // A push multiplies the new matrix by the old top instead of just storing it. The move (10,
    // 20, 30) passes through r and ends up as (20, -10, 30).
    Call("matrix_stack_push", {Matrix(t)});
    // T × R: translate, then rotate.
    ExpectNear(Row(Call("matrix_stack_top")), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 20, -10, 30, 1}, "T x R");
    EXPECT_EQ(Number("matrix_stack_is_empty"), 0);

    ClearReports();
    Call("matrix_stack_push", {N(5)});
    EXPECT_TRUE(Reported("matrix_stack_push() - argument must be matrix"));
    EXPECT_EQ(g_MatrixStack.top, 2) << "a refused push leaves the stack as it was";

    // Emptied first, so that exactly fifty pushes fit; the fifty-first has to be refused with top
    // still at 50.
    Call("matrix_stack_clear");
    ClearReports();
    for (int i = 0; i < 50; ++i) Call("matrix_stack_push");
    EXPECT_EQ(g_LastError, "");
    Call("matrix_stack_push");
    EXPECT_TRUE(Reported("matrix_stack_push() - stack is full"));
    EXPECT_EQ(g_MatrixStack.top, 50);

    Call("matrix_stack_clear");
    // Set replaces the bottom entry without a push, so the pop that follows has nothing beneath it
    // and must bring back the identity.
    Call("matrix_stack_set", {Matrix(t)});
    Call("matrix_stack_pop");
    EXPECT_EQ(Row(Call("matrix_stack_top")), Identity());
    EXPECT_EQ(Number("matrix_stack_is_empty"), 1);

    ClearReports();
    Call("matrix_stack_set", {N(1)});
    EXPECT_TRUE(Reported("matrix_stack_set() - expects matrix"));
    // An array of the wrong length has its own message, apart from the one for a value that is no
    // array.
    Call("matrix_stack_set", {Matrix({1, 2, 3})});
    EXPECT_TRUE(Reported("matrix_stack_set() - Illegal matrix"));
}

TEST_F(MatrixBuiltins, TheFrustumTestUsesThePlanesOfTheLastBuild) {
    // Before any build every plane is (-99999, -99999, -99999, 0).
    EXPECT_EQ(Number("frustum_test_sphere", {N(0), N(0), N(0), N(1)}), 1);
    // The plane sum at (1, 1, 1) is -299997, far below -1, the lowest value a sphere of radius 1
    // may have. At the origin the sum is 0, so that sphere passed.
    EXPECT_EQ(Number("frustum_test_sphere", {N(1), N(1), N(1), N(1)}), 0);

    // Looking from the origin along +z, 60 degrees wide, depth 1 … 100.
    Call("matrix_set",
         {N(Transform_View), Call("matrix_build_lookat", {N(0), N(0), N(0), N(0), N(0), N(1), N(0), N(1), N(0)})});
    Call("matrix_set",
         {N(Transform_Projection), Call("matrix_build_projection_perspective_fov", {N(60), N(1), N(1), N(100)})});
    // The build has to follow both matrix_set calls, because it takes the planes from the matrices
    // current at that moment.
    EXPECT_EQ(Number("frustum_build"), 0);
    struct Sphere {
        double x, y, z, r, inside;
    };
    // A sphere that only reaches into the volume counts as inside. At z 50 the half width is 50 *
    // tan 30 = 28.87, so x 30 lies about 0.98 from the side plane, less than the radius 1.
    // Likewise z 101 is 1 past the far plane with radius 2.
    for (const Sphere& s : {Sphere{0, 0, 50, 1, 1}, Sphere{0, 0, -5, 1, 0}, Sphere{0, 0, 200, 1, 0},
                            Sphere{100, 0, 50, 1, 0}, Sphere{0, 0, 101, 2, 1}, Sphere{30, 0, 50, 1, 1}}) {
        EXPECT_EQ(Number("frustum_test_sphere", {N(s.x), N(s.y), N(s.z), N(s.r)}), s.inside)
            << s.x << ", " << s.y << ", " << s.z << " r " << s.r;
    }
    // Later changes of the matrices do not move the planes.
    Call("matrix_set", {N(Transform_View), Matrix(Build({0, 0, 1000, 0, 0, 0, 1, 1, 1}))});
    EXPECT_EQ(Number("frustum_test_sphere", {N(0), N(0), N(50), N(1)}), 1);
}

TEST_F(MatrixBuiltins, ThreeDModeAndTheWorldTransformStack) {
    Call("d3d_start");
    Call("d3d_set_hidden", {N(0)});
    EXPECT_EQ(StateManager_GetRenderState(RS_ZTestEnable), 0u);
    EXPECT_EQ(Number("d3d_start"), 1);
    EXPECT_EQ(StateManager_GetRenderState(RS_ZTestEnable), 0u) << "a second start keeps the hidden switch";
    Call("d3d_end");
    // The switch is remembered while 3D mode is off and takes effect at the next d3d_start.
    Call("d3d_set_hidden", {N(1)});
    EXPECT_EQ(StateManager_GetRenderState(RS_ZTestEnable), 0u) << "no z-test outside 3D mode";
    Call("d3d_start");
    EXPECT_EQ(StateManager_GetRenderState(RS_ZTestEnable), 1u);

    // The translation is added after the rotation: (1, 0, 0) turns to (0, -1, 0) and then moves by
    // 10 to (10, -1, 0).
    Call("d3d_transform_set_rotation_z", {N(90)});
    Call("d3d_transform_add_translation", {N(10), N(0), N(0)});
    ExpectNear(Row(Call("d3d_transform_vertex", {N(1), N(0), N(0)})), {10, -1, 0}, "rotated, then moved");

    // This stack takes 51 pushes and signals a full stack by returning 0.
    for (int i = 0; i < 51; ++i) EXPECT_EQ(Number("d3d_transform_stack_push"), 1) << i;
    EXPECT_EQ(Number("d3d_transform_stack_push"), 0);
    Call("d3d_transform_stack_clear");
    EXPECT_EQ(Number("d3d_transform_stack_empty"), 1);
    Call("d3d_transform_set_translation", {N(1), N(2), N(3)});
    EXPECT_EQ(Number("d3d_transform_stack_pop"), 0);
    ExpectNear(Row(Call("d3d_transform_vertex", {N(0), N(0), N(0)})), {1, 2, 3}, "a failed pop keeps the world");
    Call("d3d_end");
}

}  // namespace
