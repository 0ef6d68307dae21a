// The geometry built-ins, called by name as compiled code calls them.

#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Motion/Function_Motion.h"

namespace {

class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override { Function_AddTable(Geometry_Builtins); }
    void TearDown() override { Function_FreeAll(); }
    double Call(const char* name, const std::vector<double>& arguments) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<ScriptValue> args;
        for (double a : arguments) args.push_back(ScriptValue::Real(a));
        ScriptValue result;
        Function_Record(index)->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        EXPECT_EQ(result.kind & 0xFFFFFF, uint32_t(VALUE_REAL));
        return result.real;
    }
};

TEST_F(GeometryTest, ResultsOfTheTests) {
    struct Case {
        const char* name;
        std::vector<double> arguments;
        double expected;
    } cases[] = {
        {"point_in_circle", {3, 4, 0, 0, 5}, 1},  // the edge counts
        {"point_in_circle", {3, 4.01, 0, 0, 5}, 0},
        {"point_in_rectangle", {0, 0, -1, -1, 1, 1}, 1},
        {"point_in_rectangle", {0, 0, 1, 1, -1, -1}, 0},  // corners in the wrong order
        {"point_in_rectangle", {1, 1, -1, -1, 1, 1}, 1},
        // Triangle A (0, 0), B (10, 0), C (0, 10).
        {"point_in_triangle", {0, 0, 0, 0, 10, 0, 0, 10}, 1},  // on vertex A
        {"point_in_triangle", {5, 0, 0, 0, 10, 0, 0, 10}, 1},  // on edge AB
        {"point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0},  // middle of edge BC
        {"point_in_triangle", {2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"point_in_triangle", {1, 1, 0, 0, 5, 5, 10, 10}, 0},           // degenerate
        {"rectangle_in_rectangle", {0, 0, 10, 10, 10, 0, 20, 10}, 2},   // a shared edge
        {"rectangle_in_rectangle", {10, 10, 0, 0, -1, -1, 11, 11}, 1},  // order does not matter
        {"rectangle_in_rectangle", {0, 0, 10, 10, 11, 0, 20, 10}, 0},
        {"rectangle_in_rectangle", {-5, -5, 30, 30, 0, 0, 10, 10}, 2},
        {"rectangle_in_circle", {0, 0, 3, 4, 0, 0, 5}, 1},  // the far corner exactly on the circle
        {"rectangle_in_circle", {0, 0, 4, 4, 0, 0, 5}, 2},
        {"rectangle_in_circle", {10, 10, 20, 20, 0, 0, 5}, 0},
        {"rectangle_in_circle", {-10, -1, 10, 1, 0, 0, 5}, 2},  // crosses without a corner inside
        {"rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"rectangle_in_triangle", {4, 4, 8, 8, 0, 0, 10, 0, 0, 10}, 2},
        {"rectangle_in_triangle", {20, 0, 30, 10, 0, 0, 10, 0, 0, 10}, 0},   // beside, with a gap
        {"rectangle_in_triangle", {4, -6, 6, 0, 0, 0, 10, 0, 0, 10}, 2},     // one corner on edge AB
        {"rectangle_in_triangle", {6, 6, 12, 12, 0, 0, 10, 0, 0, 10}, 0},    // past BC, no overlap
        {"rectangle_in_triangle", {-1, -1, 11, 11, 0, 0, 10, 0, 0, 10}, 2},  // the triangle inside it
    };
    for (const Case& c : cases) {
        std::string arguments;
        for (double a : c.arguments) arguments += std::to_string(a) + " ";
        EXPECT_EQ(Call(c.name, c.arguments), c.expected) << c.name << "(" << arguments << ")";
    }
}

}  // namespace
