/*
 * Exercises the camera and view built-ins as a script would reach them: looked up by name in the
 * function table and called with script values. The fixture registers the table before each test,
 * and its helpers pack numbers into argument lists and unpack the results. The tests then compare
 * what comes back with the state behind it: the camera objects, the room views, the front-end
 * state and the last error text. That state is global, so a test that reads the error text more
 * than once clears it in between.
 */
#include "Files/Graphics/Function_Camera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/CameraTesting.h"
#include "Files/Graphics/Graphics_FrontEnd.h"

namespace {

using ::testing::HasSubstr;

class CameraBuiltins : public CameraWorld {
protected:
    // The base set-up runs first and the table is added to the world it leaves. The count test
    // expects exactly 47 records with camera_create at index 0, so no other table may be
    // registered here.
    void SetUp() override {
        CameraWorld::SetUp();
        Function_AddTable(Camera_Builtins);
        g_Headless = true;
        g_ErrorAborting = false;
        g_LastError.clear();
    }

    // Calls a built-in by name with numeric (or prepared) arguments; returns its result.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
        // EXPECT_TRUE records a failure but doesn't stop the test, so a negative index returns the
        // unset result before any record is looked up.
        int32_t index;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        ScriptValue result;
        if (index < 0) return result;
        // Calls the record's function directly with the real length of the list, so a wrong count
        // reaches the built-in's own check. Both instances are null.
        Function_Record(index)->function(result, nullptr, nullptr, int(args.size()), args.data());
        // Has to wait until the call is over, because the built-in reads the arguments in place.
        for (ScriptValue& arg : args) ScriptValue_Clear(&arg);
        return result;
    }

    static std::vector<ScriptValue> Numbers(std::initializer_list<double> values) {
        std::vector<ScriptValue> args;
        for (double v : values) args.push_back(ScriptValue::Real(v));
        return args;
    }

    // For built-ins that must give a number. The view setters go through Call instead, which
    // doesn't check the type of the result.
    static double Number(const char* name, std::initializer_list<double> values = {}) {
        ScriptValue result = Call(name, Numbers(values));
        EXPECT_TRUE(result.IsNumber()) << name;
        return result.real;
    }

    // Copies the first row of a returned array. An empty vector stands for any other result, so
    // callers assert a size of 16 before indexing.
    static std::vector<double> Matrix(const char* name, int camera) {
        ScriptValue result = Call(name, Numbers({double(camera)}));
        std::vector<double> out;
        if (!result.IsArray() || !result.arr || result.arr->rowCount < 1) return out;
        const ArrayRow& row = result.arr->rows[0];
        for (int i = 0; i < row.length; ++i) out.push_back(row.items[i].real);
        // The row is a reference into the array, so the array may be released only after the copy.
        ScriptValue_Clear(&result);
        return out;
    }
};

// Indices 0 and 46 are the first and last of 47 rows, so the ends of the table are pinned as well
// as its length.
TEST_F(CameraBuiltins, RegistersAllFortySevenNamesWithTheirCounts) {
    EXPECT_EQ(Function_Count(), 47);
    const std::pair<const char*, int> samples[] = {
        {"camera_create", 0},       {"camera_create_view", 4},     {"camera_set_view_mat", 2},
        {"camera_set_view_pos", 3}, {"camera_get_view_target", 1}, {"view_get_surface_id", 1},
        {"view_set_surface_id", 2},
    };
    for (const auto& [name, count] : samples) {
        int32_t index;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        EXPECT_EQ(Function_Record(index)->argumentCount, count) << name;
    }
    EXPECT_STREQ(Function_Record(0)->name, "camera_create");
    EXPECT_STREQ(Function_Record(46)->name, "view_set_surface_id");
}

// With four arguments the target and speed default to -1 and the border to 0, and the new camera
// starts with its matrices up to date.
TEST_F(CameraBuiltins, CreateViewUsesDefaultsAndLaterArguments) {
    int id = int(Number("camera_create_view", {0, 0, 320, 240}));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Number("camera_get_view_width", {double(id)}), 320);
    EXPECT_EQ(Number("camera_get_view_target", {double(id)}), -1);
    EXPECT_EQ(Number("camera_get_view_speed_x", {double(id)}), -1);
    EXPECT_EQ(Number("camera_get_view_border_y", {double(id)}), 0);
    EXPECT_FALSE(g_CameraManager.GetCamera(id)->IsDirty());

    // The values differ from one another, so two swapped arguments would show up below. An
    // eleventh argument is accepted after the borders.
    int full = int(Number("camera_create_view", {1, 2, 3, 4, 5, 100001, 7, 8, 9, 10, 11}));
    const std::pair<const char*, double> expected[] = {
        {"camera_get_view_x", 1},         {"camera_get_view_y", 2},       {"camera_get_view_width", 3},
        {"camera_get_view_height", 4},    {"camera_get_view_angle", 5},   {"camera_get_view_target", 100001},
        {"camera_get_view_speed_x", 7},   {"camera_get_view_speed_y", 8}, {"camera_get_view_border_x", 9},
        {"camera_get_view_border_y", 10},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(Number(name, {double(full)}), value) << name;

    EXPECT_EQ(Number("camera_create_view", {0, 0, 320}), -1);
    EXPECT_EQ(g_LastError, "camera_create_view() - must have at least 4 arguments");
    EXPECT_EQ(Number("camera_create", {1}), -1);
    EXPECT_EQ(g_LastError, "camera_create() - doesn't take any arguments");
}

// A wrong count gives -1 and an error text, while an unknown camera gives -1 silently. As -1 is
// also an ordinary value for some getters, the text is what tells the cases apart.
TEST_F(CameraBuiltins, WrongArgumentCountsAndUnknownCamerasGiveMinusOne) {
    int id = int(Number("camera_create"));
    EXPECT_EQ(Number("camera_get_view_x", {double(id), 1}), -1);
    EXPECT_EQ(g_LastError, "camera_get_view_x() - wrong number of arguments");
    g_LastError.clear();
    EXPECT_EQ(Number("camera_set_view_pos", {double(id), 5}), -1);
    EXPECT_EQ(g_LastError, "camera_set_view_pos() - wrong number of arguments");
    // The x position is still 0, so the count is checked before anything is written.
    EXPECT_EQ(g_CameraManager.GetCamera(id)->viewX, 0);

    g_LastError.clear();
    EXPECT_EQ(Number("camera_get_view_width", {99}), -1);
    EXPECT_EQ(Number("camera_set_view_size", {99, 5, 5}), -1);
    EXPECT_EQ(Number("camera_apply", {99}), -1);
    EXPECT_TRUE(g_LastError.empty());
}

TEST_F(CameraBuiltins, PositionSizeAndAngleMarkDirtyAndTheMatrixIsRebuiltOnDemand) {
    int id = int(Number("camera_create_view", {0, 0, 320, 240}));
    CCamera* camera = g_CameraManager.GetCamera(id);
    Number("camera_set_view_speed", {double(id), 3, 4});
    Number("camera_set_view_border", {double(id), 5, 6});
    Number("camera_set_view_target", {double(id), 2});
    // Speed, border and target play no part in the matrices, so setting them leaves the camera
    // clean.
    EXPECT_FALSE(camera->IsDirty());
    EXPECT_EQ(camera->speedY, 4);
    EXPECT_EQ(camera->borderX, 5);
    EXPECT_EQ(camera->target, 2);

    // Setters return -1 on success too, so the result says nothing about whether the change was
    // made.
    EXPECT_EQ(Number("camera_set_view_pos", {double(id), 100, 50}), -1);
    EXPECT_TRUE(camera->IsDirty());
    std::vector<double> view = Matrix("camera_get_view_mat", id);
    ASSERT_EQ(view.size(), 16u);
    EXPECT_FALSE(camera->IsDirty());
    // The view matrix moves the centre of the view to the origin: 100 + 320/2 = 260 and 50 + 240/2
    // = 170, stored as -260 and -170.
    EXPECT_DOUBLE_EQ(view[12], -(100 + 160));
    EXPECT_DOUBLE_EQ(view[13], -(50 + 120));
    EXPECT_DOUBLE_EQ(view[14], 16000);

    Number("camera_set_view_size", {double(id), 640, 480});
    EXPECT_TRUE(camera->IsDirty());
    std::vector<double> projection = Matrix("camera_get_proj_mat", id);
    ASSERT_EQ(projection.size(), 16u);
    EXPECT_FLOAT_EQ(float(projection[0]), 2.0f / 640);
    EXPECT_FLOAT_EQ(float(projection[5]), -2.0f / 480);  // as the device receives it
    // The camera keeps entry 5 positive, while the copy given to the script has its sign reversed.
    EXPECT_FLOAT_EQ(camera->projection[5], 2.0f / 480);

    Number("camera_set_view_angle", {double(id), 30});
    EXPECT_TRUE(camera->IsDirty());
    EXPECT_EQ(Number("camera_get_view_angle", {double(id)}), 30);
}

TEST_F(CameraBuiltins, ScriptsAndDefaultAndActiveCamera) {
    int id = int(Number("camera_create"));
    Number("camera_set_begin_script", {double(id), 4});
    Number("camera_set_end_script", {double(id), 5});
    Number("camera_set_update_script", {double(id), 6});
    EXPECT_EQ(Number("camera_get_begin_script", {double(id)}), 4);
    EXPECT_EQ(Number("camera_get_end_script", {double(id)}), 5);
    EXPECT_EQ(Number("camera_get_update_script", {double(id)}), 6);

    EXPECT_EQ(Number("camera_get_default"), -1);
    Number("camera_set_default", {77});  // no such camera: unchanged
    EXPECT_EQ(Number("camera_get_default"), -1);
    Number("camera_set_default", {double(id)});
    EXPECT_EQ(Number("camera_get_default"), id);

    EXPECT_EQ(Number("camera_get_active"), -1);
    g_CameraManager.SetActiveCamera(id);
    EXPECT_EQ(Number("camera_get_active"), id);
    // Destroying the active camera also resets the active id, so no stale id is left for scripts
    // to read.
    Number("camera_destroy", {double(id)});
    EXPECT_EQ(Number("camera_get_active"), -1);
    EXPECT_EQ(g_CameraManager.GetCamera(id), nullptr);
    EXPECT_EQ(Number("camera_get_default"), -1);  // its camera is gone
}

TEST_F(CameraBuiltins, CameraApplyReachesTheFrontEnd) {
    int id = int(Number("camera_create_view", {100, 50, 320, 240}));
    EXPECT_EQ(Number("camera_apply", {double(id)}), -1);
    const GRState& s = g_GRState;
    // The front end ends up with the left edge, 100, and not the centre, 260, that the view matrix
    // is built around.
    EXPECT_NEAR(s.viewX, 100, 1e-3);
    EXPECT_NEAR(s.viewY, 50, 1e-3);
    EXPECT_NEAR(s.viewWidth, 320, 1e-3);
    EXPECT_NEAR(s.viewHeight, 240, 1e-3);
}

TEST_F(CameraBuiltins, SetMatricesNeedSixteenEntriesAndKeepTheProjectionUnflipped) {
    int id = int(Number("camera_create_view", {0, 0, 320, 240}));
    CCamera* camera = g_CameraManager.GetCamera(id);
    float before[16];
    // Taken before the rejected call, so that the byte comparison below can prove the view matrix
    // was left alone.
    camera->GetViewMat(before);

    ScriptValue fifteen;
    ScriptValue_MakeRealArray(&fifteen, 15, std::vector<double>(15, 1.0).data());
    std::vector<ScriptValue> args;
    args.push_back(ScriptValue::Real(id));
    args.push_back(fifteen);
    ScriptValue_Clear(&fifteen);
    EXPECT_EQ(Call("camera_set_view_mat", std::move(args)).real, -1);
    EXPECT_THAT(g_LastError, HasSubstr("camera_set_view_mat() - must be 16 entries in array"));
    EXPECT_EQ(0, std::memcmp(before, camera->view, sizeof before));

    g_LastError.clear();
    // A plain number in place of the array is reported differently from an array of the wrong
    // length.
    Call("camera_set_proj_mat", Numbers({double(id), 3}));
    EXPECT_THAT(g_LastError, HasSubstr("camera_set_proj_mat() - array invalid (has it been created properly?)"));

    // A perspective projection as a script would build it: stored as given, no longer 2D.
    std::vector<double> perspective(16, 0.0);
    perspective[0] = 2;
    perspective[5] = 2;
    perspective[10] = 1;
    perspective[11] = 1;
    perspective[14] = -1;
    ScriptValue matrix;
    ScriptValue_MakeRealArray(&matrix, 16, perspective.data());
    // The vector was moved from above; clearing it gives it a known empty state before it is
    // filled again.
    args.clear();
    args.push_back(ScriptValue::Real(id));
    args.push_back(matrix);
    ScriptValue_Clear(&matrix);
    Call("camera_set_proj_mat", std::move(args));
    // Setting stores entry 5 without the sign change that reading applies.
    EXPECT_EQ(camera->projection[5], 2);
    EXPECT_EQ(camera->projection[11], 1);
    EXPECT_FALSE(camera->Is2D());
}

// Views 9 and -1 fall back to view 0, which is why the camera is put there first. Halves go to the
// even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -1.5 becomes -2.
TEST_F(CameraBuiltins, ViewPropertiesUseViewZeroOutsideTheRangeAndRoundHalvesToEven) {
    int id = int(Number("camera_create"));
    Call("view_set_camera", Numbers({0, double(id)}));
    EXPECT_EQ(Number("view_get_camera", {9}), id);
    EXPECT_EQ(Number("view_get_camera", {-1}), id);
    EXPECT_EQ(Number("view_get_camera", {1}), -1);

    Call("view_set_wport", Numbers({2, 2.5}));
    EXPECT_EQ(Number("view_get_wport", {2}), 2);
    Call("view_set_hport", Numbers({2, 3.5}));
    EXPECT_EQ(Number("view_get_hport", {2}), 4);
    Call("view_set_xport", Numbers({3, -1.5}));
    EXPECT_EQ(Number("view_get_xport", {3}), -2);
    Call("view_set_yport", Numbers({3, 7.4}));
    EXPECT_EQ(Number("view_get_yport", {3}), 7);
    Call("view_set_visible", Numbers({4, 1}));
    EXPECT_EQ(Number("view_get_visible", {4}), 1);
    EXPECT_EQ(Number("view_get_visible", {5}), 0);
    EXPECT_EQ(Number("view_get_surface_id", {5}), -1);
    Call("view_set_surface_id", Numbers({5, 12}));
    EXPECT_EQ(Number("view_get_surface_id", {5}), 12);
    EXPECT_EQ(RoomViews_Get(5)->surfaceId, 12);
}

}  // namespace
