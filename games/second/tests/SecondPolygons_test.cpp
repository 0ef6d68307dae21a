// test-runs: parts
// The light library's polygons and geometry helpers, called as the game's scripts with script
// values: the builders, the boxes, the orientation and point tests, the power-of-two rounding, and
// an argument read past the count.
#include <gtest/gtest.h>

#include "games/second/testing/SecondPlayerFixture.h"

using namespace secondgame;

namespace {

class SecondPlayerPolygons : public SecondPlayerTest {
protected:
    ScriptValue Pt(double x, double y) { return Numbers({x, y}); }
    // [n, [x, y] ...] from the points.
    ScriptValue Polygon(std::vector<std::pair<double, double>> points) {
        std::vector<ScriptValue> list;
        for (auto [x, y] : points) list.push_back(Pt(x, y));
        return Run(zsl_Script_polygon_create, {Arrays(list)});
    }
    std::vector<double> Box(ScriptValue box) {
        std::vector<double> out;
        for (int i = 0; i < 4; ++i) out.push_back(Item(box, i));
        return out;
    }
    // The points of a polygon, flattened.
    std::vector<double> Points(ScriptValue polygon) {
        std::vector<double> out;
        const int n = static_cast<int>(Item(polygon, 0));
        for (int i = 1; i <= n; ++i) {
            ScriptValue point = *polygon[i];
            out.push_back(Item(point, 0));
            out.push_back(Item(point, 1));
        }
        return out;
    }
};

TEST_F(SecondPlayerPolygons, NextPowerOfTwo) {
    DrawNoPixels();
    StartAtMenu();
    const struct {
        double value, expected;
    } cases[] = {{1, 1},    {2, 2},  {3, 4},   {1024, 1024}, {1025, 2048},
                 {0, 0},    {-5, 0}, {1.5, 1}, {100.5, 128}, {4294967296.0, 4294967296.0},
                 {257, 512}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptValue_ToReal(Run(zsl_Script_get_next_pot, {ScriptValue::Real(c.value)})), c.expected)
            << c.value;
    }
}

// polygon_create keeps the count first and shares the point arrays; the box widens by each edge
// on its own, and an input without points keeps the inverted box.
TEST_F(SecondPlayerPolygons, CreateAndBoxes) {
    DrawNoPixels();
    StartAtMenu();
    ScriptValue empty = Run(zsl_Script_polygon_create, {Arrays({})});
    EXPECT_EQ(Length(empty), 1);
    EXPECT_EQ(Item(empty, 0), 0);

    ScriptValue p1 = Pt(10, 0);
    ScriptValue three = Run(zsl_Script_polygon_create, {Arrays({p1, Pt(5, 1), Pt(3, 2)})});
    ASSERT_EQ(Length(three), 4);
    EXPECT_EQ(three[1]->arr, p1.arr) << "the point arrays are shared, not copied";

    const struct {
        const char* name;
        ScriptValue polygon;
        std::vector<double> box;
    } cases[] = {
        {"three points", three, {3, 0, 10, 2}},
        {"one point", Polygon({{5, 7}}), {5, 7, 5, 7}},
        {"none", empty, {1000000000, 1000000000, -1000000000, -1000000000}},
        {"within the tolerance", Polygon({{0, 0}, {-0.000005, 4}}), {0, 0, 0, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Box(Run(zsl_Script_polygon_get_area, {c.polygon})), c.box) << c.name;
    }
}

TEST_F(SecondPlayerPolygons, OrientationAndPointInside) {
    DrawNoPixels();
    StartAtMenu();
    const struct {
        std::vector<double> p;  // p0, p1, p2
        double expected;
    } directions[] = {
        {{0, 0, 1, 0, 1, 1}, 0},
        {{1, 1, 1, 0, 0, 0}, 1},
        {{0, 0, 1, 1, 2, 2}, 1},          // collinear
        {{0, 0, 1, 0, 2, -0.000001}, 1},  // within the tolerance of zero
    };
    for (const auto& c : directions) {
        ScriptValue result =
            Run(zsl_Script_tri_direction, {Pt(c.p[0], c.p[1]), Pt(c.p[2], c.p[3]), Pt(c.p[4], c.p[5])});
        EXPECT_EQ(ScriptValue_ToReal(result), c.expected) << c.p[0] << "," << c.p[1] << " " << c.p[4] << "," << c.p[5];
    }
    ScriptValue u = Pt(0, 0), v = Pt(1, 0), w = Pt(1, 1);
    Run(zsl_Script_tri_direction, {u, v, w});
    EXPECT_EQ(Item(u, 0), 0) << "the caller's points stay as they were";
    EXPECT_EQ(Item(v, 0), 1);
    EXPECT_EQ(ScriptValue_ToReal(Run(zsl_Script_cross_product, {Pt(2, 3), Pt(5, 7)})), -1);
    EXPECT_EQ(ScriptValue_ToReal(
                  Run(zsl_Script_SignTest, {ScriptValue::Real(0), ScriptValue::Real(0), ScriptValue::Real(4),
                                            ScriptValue::Real(0), ScriptValue::Real(0), ScriptValue::Real(3)})),
              12);

    ScriptValue square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const struct {
        double x, y, expected;
    } points[] = {{5, 5, 1}, {15, 5, 0}, {5, 0, 0}, {10, 5, 0}, {-1, 5, 0}, {9.9, 0.1, 1}};
    for (const auto& c : points) {
        EXPECT_EQ(ScriptValue_ToReal(Run(zsl_Script_point_in_polygon, {square, Pt(c.x, c.y)})), c.expected)
            << c.x << "," << c.y;
    }
}

// An instance's polygon: its bounding box at angle 0 (or within the tolerance of it), otherwise its
// sprite box turned counter-clockwise on the screen about its origin.
TEST_F(SecondPlayerPolygons, FromInstance) {
    DrawNoPixels();
    StartIn(room::introRoom);
    CInstance* box = Place(obj::oCheck, 100, 50);  // a 16 x 16 sprite with its origin at the top left
    const double id = Get(box, BV_id);
    const struct {
        double angle;
        std::vector<double> points;
    } cases[] = {
        {0, {100, 50, 115, 50, 115, 65, 100, 65}},
        {0.000005, {100, 50, 115, 50, 115, 65, 100, 65}},
        {360, {100, 50, 116, 50, 116, 66, 100, 66}},
        {90, {100, 50, 100, 34, 116, 34, 116, 50}},
    };
    for (const auto& c : cases) {
        std::vector<double> got =
            Points(Run(zsl_Script_polygon_from_instance, {ScriptValue::Real(id), ScriptValue::Real(c.angle)}));
        ASSERT_EQ(got.size(), 8u) << c.angle;
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], c.points[i], 1e-4) << c.angle << " at " << i;
    }
    // With one argument the caller's image_angle counts, whoever the target is.
    CInstance* caller = Place(obj::oCheck, 0, 0);
    Set(caller, BV_image_angle, 90);
    std::vector<double> turned = Points(Run(zsl_Script_polygon_from_instance, {ScriptValue::Real(id)}, caller));
    EXPECT_NEAR(turned[3], 34, 1e-4);
    // An object with two instances gives the box of the last one visited.
    std::vector<double> both =
        Points(Run(zsl_Script_polygon_from_instance, {ScriptValue::Real(obj::oCheck), ScriptValue::Real(0)}));
    EXPECT_TRUE((both[0] == 0 && both[1] == 0) || (both[0] == 100 && both[1] == 50)) << both[0];
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

TEST_F(SecondPlayerPolygons, FromPath) {
    DrawNoPixels();
    StartAtMenu();
    ScriptValue empty = CallBuiltin("path_add", {});
    ScriptValue polygon = Run(zsl_Script_polygon_from_path, {empty, ScriptValue::Real(3), ScriptValue::Real(4)});
    EXPECT_EQ(Length(polygon), 1);
    EXPECT_EQ(Item(polygon, 0), 0);
    EXPECT_EQ(Box(Run(zsl_Script_path_get_area, {empty})),
              (std::vector<double>{1000000000, 1000000000, -1000000000, -1000000000}));

    ScriptValue path = CallBuiltin("path_add", {});
    for (auto [x, y] : std::vector<std::pair<double, double>>{{10, 20}, {30, 20}, {30, 60}}) {
        CallBuiltin("path_add_point", {path, ScriptValue::Real(x), ScriptValue::Real(y), ScriptValue::Real(100)});
    }
    EXPECT_EQ(Box(Run(zsl_Script_path_get_area, {path})), (std::vector<double>{10, 20, 30, 60}));
    // Centred on (20, 40), then moved by (-3, -4).
    EXPECT_EQ(Points(Run(zsl_Script_polygon_from_path, {path, ScriptValue::Real(3), ScriptValue::Real(4)})),
              (std::vector<double>{-13, -24, 7, -24, 7, 16}));
}

// A script that reads an argument it was not given ends in the fatal script error.
TEST_F(SecondPlayerPolygons, AnArgumentPastTheCount) {
    DrawNoPixels();
    StartAtMenu();
    ExitCatcher catcher;
    const auto code = ExitCatcher::Run([&] { Run(zsl_Script_cross_product, {Pt(1, 2)}); });
    EXPECT_TRUE(code.has_value());
    EXPECT_NE(Console().find("referencing argument index out of range 1"), std::string::npos) << Console();
}

}  // namespace
