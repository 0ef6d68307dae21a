/*
 * Checks the path built-ins as a script would see them: the tests call them by name with real
 * arguments and compare the returned numbers and texts and the last reported error. The fixture
 * empties the path table around each test, so the first path_add gives index 0, and literal
 * indices such as 5 and 9 stand for missing paths. Paths persist in the table from call to call,
 * which makes the order of calls within a test matter.
 */
#include "Files/Path/Function_Path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/BuiltinCallTesting.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Path/Path_Main.h"

namespace {

using ::testing::HasSubstr;

class PathBuiltins : public RealArgumentBuiltinTest {
protected:
    // g_LastError is cleared because the tests look at it directly, and a message left by an
    // earlier test would be taken for a new one.
    void SetUp() override {
        Function_AddTable(Path_Builtins);
        Path_FreeAll();
        g_Headless = true;
        g_ErrorAborting = false;
        g_LastError.clear();
    }
    void TearDown() override { Path_FreeAll(); }
};

TEST_F(PathBuiltins, BuildAndReadAPath) {
    const double p = Number("path_add");
    // A new path is closed. Opening it keeps the closing leg out of the values below: with it the
    // length would be 40 + 30 + 50 = 120, not 70.
    Call("path_set_closed", {p, 0});
    Call("path_add_point", {p, 0, 0, 100});
    Call("path_add_point", {p, 30, 40, 50});
    Call("path_insert_point", {p, 1, 0, 40, 100});
    Call("path_change_point", {p, 1, 0, 40, 200});
    struct {
        const char* name;
        std::initializer_list<double> args;
        double value;
    } cases[] = {{"path_get_number", {p}, 3},      {"path_get_length", {p}, 70},
                 {"path_get_point_x", {p, 2}, 30}, {"path_get_point_speed", {p, 1}, 200},
                 {"path_get_point_x", {p, -1}, 0}, {"path_get_point_speed", {p, -1}, 1},
                 {"path_get_x", {p, 1}, 30},       {"path_get_y", {p, 0.5}, 35},
                 {"path_get_closed", {p}, 0},      {"path_get_kind", {p}, 0},
                 {"path_get_precision", {p}, 4},   {"path_exists", {p}, 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Number(c.name, c.args), c.value) << c.name;
    // Half of length 70 is 35, which lies on the first leg, of length 40, between speeds 100 and
    // 200: 100 + 100 * 35 / 40 = 187.5.
    EXPECT_DOUBLE_EQ(Number("path_get_speed", {p, 0.5}), 187.5);
    EXPECT_EQ(Text("path_get_name", {p}), "__newpath0");

    Call("path_set_kind", {p, 2});
    EXPECT_EQ(Number("path_get_kind", {p}), 0);
    Call("path_set_precision", {p, 20});
    EXPECT_EQ(Number("path_get_precision", {p}), 8);
}

TEST_F(PathBuiltins, MissingPathsGiveTheirFixedAnswers) {
    struct {
        const char* name;
        double value;
    } cases[] = {
        {"path_get_length", -1}, {"path_get_kind", -1},    {"path_get_closed", 0},       {"path_get_precision", -1},
        {"path_get_number", -1}, {"path_get_point_x", -1}, {"path_get_point_speed", -1}, {"path_get_x", -1},
        {"path_get_time", -1},   {"path_exists", 0}};
    // The extra 0 fills the second argument of the getters that take one.
    for (const auto& c : cases) EXPECT_EQ(Number(c.name, {5, 0}), c.value) << c.name;
    EXPECT_EQ(Text("path_name", {5}), "<undefined>");
    // Editors of a missing path do nothing and report nothing.
    Call("path_add_point", {5, 1, 1, 100});
    Call("path_shift", {5, 1, 1});
    EXPECT_TRUE(g_LastError.empty());
    EXPECT_EQ(Call("path_add_point", {5, 1, 1, 100}).kind, VALUE_UNDEFINED);
}

TEST_F(PathBuiltins, ReportedFailures) {
    const double p = Number("path_add");
    struct {
        const char* name;
        std::initializer_list<double> args;
        const char* message;
    } cases[] = {{"path_duplicate", {9}, "Trying to duplicate non-existing path."},
                 {"path_delete", {9}, "Trying to delete non-existing path."},
                 {"path_assign", {p, 9}, "Error assigning a path."},
                 {"path_append", {9, p}, "Appending to non-existing path."},
                 {"path_append", {p, 9}, "Appending a non-existing path."}};
    for (const auto& c : cases) {
        // Cleared for each case, so that a message can only come from the call just made.
        g_LastError.clear();
        Call(c.name, c.args);
        EXPECT_THAT(g_LastError, HasSubstr(c.message)) << c.name;
    }
    EXPECT_EQ(Number("path_duplicate", {9}), 0);
    EXPECT_EQ(Number("path_delete", {9}), 0);
    EXPECT_EQ(Number("path_delete", {p}), 1);
    EXPECT_EQ(Text("path_name", {p}), "<undefined>");
}

TEST_F(PathBuiltins, TimeScalesWithTheFractionAndIsInfiniteAtSpeedZero) {
    const double p = Number("path_add");
    Call("path_add_point", {p, 0, 0, 100});
    Call("path_add_point", {p, 0, 60, 100});
    EXPECT_DOUBLE_EQ(Number("path_get_time", {p, 1}), 120);  // closed: there and back
    EXPECT_DOUBLE_EQ(Number("path_get_time", {p, 0.5}), 60);
    // Time is taken per leg from the mean of its two speeds: one point of speed 0 slows the path,
    // two stop it.
    Call("path_change_point", {p, 1, 0, 60, 0});
    // Each leg of 60 now has mean speed 50 and takes 60 / 0.5 = 120, and the closed path has two
    // of them.
    EXPECT_DOUBLE_EQ(Number("path_get_time", {p, 1}), 240);
    Call("path_change_point", {p, 0, 0, 0, 0});
    EXPECT_TRUE(std::isinf(Number("path_get_time", {p, 1})));
}

TEST_F(PathBuiltins, CopiesAndEditsGoThroughTheTable) {
    const double p = Number("path_add");
    Call("path_add_point", {p, 0, 0, 100});
    Call("path_add_point", {p, 10, 0, 100});
    const double q = Number("path_duplicate", {p});
    EXPECT_EQ(q, 1);
    Call("path_append", {q, p});
    EXPECT_EQ(Number("path_get_number", {q}), 4);
    Call("path_assign", {p, q});
    EXPECT_EQ(Number("path_get_number", {p}), 4);
    // The x values 0, 10, 0, 10 become 10, 0, 10, 0; mirroring about their middle, 5, then turns
    // the leading 10 into 0.
    Call("path_reverse", {p});
    EXPECT_EQ(Number("path_get_point_x", {p, 0}), 10);
    Call("path_mirror", {p});
    EXPECT_EQ(Number("path_get_point_x", {p, 0}), 0);
    // Both paths held four points. With p losing one and q losing all of them, the counts 3 and 0
    // show that path_assign copied the points instead of sharing them.
    Call("path_delete_point", {p, 0});
    Call("path_clear_points", {q});
    EXPECT_EQ(Number("path_get_number", {p}), 3);
    EXPECT_EQ(Number("path_get_number", {q}), 0);
}

}  // namespace
