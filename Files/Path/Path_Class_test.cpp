/*
 * Exercises CPath through its public methods, with small paths whose samples, lengths and times
 * can be worked out by hand. Most tests build a path with Fill and then read the sample table
 * directly or through ExpectPosition. No separate update call is needed between an edit and a
 * check, because edits rebuild the table themselves.
 */
#include "Files/Path/Path_Class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// The default speed lets most tests list only x and y.
struct Point {
    float x, y, speed = 100;
};

// A new path is closed, so the closed flag is always set here, and open is the default for tests.
// Precision is left alone, so a test that needs another one sets it before calling this.
void Fill(CPath& path, std::initializer_list<Point> points, int32_t kind = PATH_KIND_STRAIGHT, bool closed = false) {
    path.SetKind(kind);
    path.SetClosed(closed);
    for (const Point& p : points) path.AddPoint(p.x, p.y, p.speed);
}

// The fraction is added to the failure message because several tests call this in a loop or more
// than once.
void ExpectPosition(const CPath& path, float fraction, float x, float y, float speed) {
    float px, py, ps;
    path.GetPosition(fraction, &px, &py, &ps);
    EXPECT_FLOAT_EQ(px, x) << "at " << fraction;
    EXPECT_FLOAT_EQ(py, y) << "at " << fraction;
    EXPECT_FLOAT_EQ(ps, speed) << "at " << fraction;
}

TEST(Path, NewPathIsClosedStraightPrecisionFourAndEmpty) {
    CPath path;
    EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetPrecision(), 4);
    EXPECT_EQ(path.GetSampleCount(), 0);
    EXPECT_EQ(path.GetLength(), 0);
    // Without samples the position falls back to (0, 0) at speed 100, whatever the fraction.
    ExpectPosition(path, 0.5f, 0, 0, 100);
}

TEST(Path, StraightSampleTables) {
    CPath open;
    Fill(open, {{5, 6}});
    EXPECT_EQ(open.GetSampleCount(), 1);
    // With a single sample every fraction gives that point.
    ExpectPosition(open, 0.7f, 5, 6, 100);

    CPath closedPoint;
    Fill(closedPoint, {{5, 6}}, PATH_KIND_STRAIGHT, true);
    // Closing repeats the only point, which makes a leg of length 0.
    ASSERT_EQ(closedPoint.GetSampleCount(), 2);
    EXPECT_EQ(closedPoint.GetSample(1).x, 5);
    EXPECT_EQ(closedPoint.GetLength(), 0);

    // A closed square returns to its first point; at speed 200 it takes half its length in time.
    CPath square;
    Fill(square, {{0, 0, 200}, {10, 0, 200}, {10, 10, 200}, {0, 10, 200}}, PATH_KIND_STRAIGHT, true);
    // Four corners and the repeated first one. Sample 2 is the corner (10, 10), reached after two
    // legs of 10; each leg takes 10 / 2 = 5, so the four take 20.
    ASSERT_EQ(square.GetSampleCount(), 5);
    EXPECT_FLOAT_EQ(square.GetLength(), 40);
    EXPECT_FLOAT_EQ(square.GetSample(2).length, 20);
    EXPECT_FLOAT_EQ(square.GetTime(), 20);
}

TEST(Path, OpenSmoothPathsKeepTheirEndPoints) {
    CPath two;
    Fill(two, {{0, 0}, {100, 50}}, PATH_KIND_SMOOTH);
    // Two points leave no interior point to curve around, so only the ends are sampled.
    ASSERT_EQ(two.GetSampleCount(), 2);
    EXPECT_EQ(two.GetSample(0).x, 0);
    EXPECT_EQ(two.GetSample(1).x, 100);
    EXPECT_EQ(two.GetSample(1).y, 50);

    for (int precision : {1, 4, 8}) {
        CPath three;
        three.SetPrecision(precision);
        Fill(three, {{0, 0, 50}, {200, 0, 100}, {200, 200, 150}}, PATH_KIND_SMOOTH);
        const int32_t n = three.GetSampleCount();
        ASSERT_GE(n, 3) << precision;
        // Three open points make one curve piece, which adds at most 2^precision - 1 samples: 1,
        // 15 and 255 here. The 2 taken off are the path's own ends.
        EXPECT_LE(n - 2, (1 << precision) - 1) << precision;
        const PathSample& first = three.GetSample(0);
        const PathSample& last = three.GetSample(n - 1);
        EXPECT_EQ(first.x, 0);
        EXPECT_EQ(first.y, 0);
        EXPECT_EQ(first.speed, 50);
        EXPECT_EQ(last.x, 200);
        EXPECT_EQ(last.y, 200);
        EXPECT_EQ(last.speed, 150);
        // The halfway point of the piece around point 1 lies between the leg midpoints.
        ExpectPosition(three, 0.0f, 0, 0, 50);
        ExpectPosition(three, 1.0f, 200, 200, 150);
    }
}

TEST(Path, ShortLegsAddOnlyTheHalfwayPoint) {
    CPath path;
    // The highest precision shows that leg length, not depth, ends the subdivision: both legs of
    // the piece are 2 pixels long, well under the limit of 4.
    path.SetPrecision(8);
    Fill(path, {{0, 0}, {4, 0}, {4, 4}}, PATH_KIND_SMOOTH);
    ASSERT_EQ(path.GetSampleCount(), 3);
    // Piece from (2, 0) over (4, 0) to (4, 2): its halfway point is (3.5, 0.5).
    EXPECT_FLOAT_EQ(path.GetSample(1).x, 3.5f);
    EXPECT_FLOAT_EQ(path.GetSample(1).y, 0.5f);
}

TEST(Path, ClosedSmoothPathOfPrecisionZeroStaysReadable) {
    CPath path;
    path.SetPrecision(0);
    Fill(path, {{0, 0}, {100, 0}, {100, 100}}, PATH_KIND_SMOOTH, true);
    // Depth 0 adds no curve samples, and a closed path does not add its end points as an open one
    // does, so the table is empty and reads as an empty path.
    EXPECT_EQ(path.GetSampleCount(), 0);
    ExpectPosition(path, 0.5f, 0, 0, 100);
}

TEST(Path, UnclampedPrecisionFromDataNeverRecursesWithoutEnd) {
    // Legs of a million pixels stay long through all 12 halvings, so only the depth can stop the
    // recursion.
    const PathPoint points[] = {{0, 0, 100}, {1e6f, 0, 100}, {1e6f, 1e6f, 100}};
    for (int32_t precision : {-5, 12}) {
        CPath path;
        PathRecord record;
        record.kind = PATH_KIND_SMOOTH;
        record.closed = 0;
        record.precision = precision;
        record.pointCount = 3;
        record.points = points;
        path.LoadFromData(record);
        // Loading keeps the precision as given, unlike SetPrecision. A negative one leaves just
        // the two ends; 12 allows up to 2^12 - 1 = 4095 samples between them.
        EXPECT_EQ(path.GetPrecision(), precision);
        if (precision < 0)
            EXPECT_EQ(path.GetSampleCount(), 2);
        else
            EXPECT_LE(path.GetSampleCount(), 2 + 4095);
    }
}

TEST(Path, KindAndPrecisionAreClamped) {
    CPath path;
    // Smooth is 1; the other values, negative ones included, must become straight.
    struct {
        int32_t kind, expected;
    } kinds[] = {{1, 1}, {7, 0}, {-1, 0}, {2, 0}};
    for (const auto& c : kinds) {
        path.SetKind(c.kind);
        EXPECT_EQ(path.GetKind(), c.expected) << c.kind;
    }
    struct {
        int32_t precision, expected;
    } precisions[] = {{20, 8}, {-3, 0}, {5, 5}};
    for (const auto& c : precisions) {
        path.SetPrecision(c.precision);
        EXPECT_EQ(path.GetPrecision(), c.expected) << c.precision;
    }
}

TEST(Path, PositionsInterpolateByFractionOfLength) {
    CPath path;
    // Two legs of 100 make a length of 200. Fraction 0.25 is 50 pixels in, halfway between speeds
    // 100 and 200, hence 150; 0.5 falls exactly on the middle point. Fractions outside 0 to 1 give
    // the nearer end.
    Fill(path, {{0, 0, 100}, {100, 0, 200}, {100, 100, 100}});
    struct {
        float fraction, x, y, speed;
    } cases[] = {{0.25f, 50, 0, 150},   {0.5f, 100, 0, 200},   {0.75f, 100, 50, 150},
                 {1.5f, 100, 100, 100}, {1.0f, 100, 100, 100}, {-1.0f, 0, 0, 100}};
    for (const auto& c : cases) ExpectPosition(path, c.fraction, c.x, c.y, c.speed);
}

TEST(Path, EditsOutsideThePointsDoNothing) {
    CPath path;
    Fill(path, {{1, 1}, {2, 2}});
    // With 2 points, index 3 is too far even for an insert, while index 2 further down is allowed
    // and appends.
    path.InsertPoint(3, 9, 9, 100);
    path.ChangePoint(2, 9, 9, 100);
    path.DeletePoint(-1);
    path.DeletePoint(2);
    EXPECT_EQ(path.GetCount(), 2);
    path.InsertPoint(2, 3, 3, 100);
    EXPECT_EQ(path.GetCount(), 3);
    EXPECT_EQ(path.GetPoint(2).x, 3);
    path.InsertPoint(0, 0, 0, 100);
    EXPECT_EQ(path.GetPoint(1).x, 1);
    const PathPoint& outside = path.GetPoint(-1);
    EXPECT_EQ(outside.x, 0);
    EXPECT_EQ(outside.y, 0);
    EXPECT_EQ(outside.speed, 1);
    path.DeletePoint(0);
    EXPECT_EQ(path.GetPoint(0).x, 1);
    // What remains is (1, 1), (2, 2), (3, 3): two diagonal legs of the square root of 2.
    EXPECT_FLOAT_EQ(path.GetLength(), 2 * std::sqrt(2.0f));
}

TEST(Path, TransformsWorkAboutTheCentreOfThePoints) {
    // The points (0, 0) and (10, 20) have their centre at (5, 10). Rescaling by 2 and 0.5 turns
    // the offset (-5, -10) into (-10, -5), which lands on (-5, 5). Shift and reverse do not use
    // the centre but share the table.
    struct Case {
        const char* name;
        void (*apply)(CPath&);
        Point first, second;
    } cases[] = {
        {"mirror", [](CPath& p) { p.Mirror(); }, {10, 0}, {0, 20}},
        {"flip", [](CPath& p) { p.Flip(); }, {0, 20}, {10, 0}},
        {"rescale", [](CPath& p) { p.Rescale(2, 0.5f); }, {-5, 5}, {15, 15}},
        {"rotate", [](CPath& p) { p.Rotate(90); }, {-5, 15}, {15, 5}},
        {"shift", [](CPath& p) { p.Shift(3, -4); }, {3, -4}, {13, 16}},
        {"reverse", [](CPath& p) { p.Reverse(); }, {10, 20}, {0, 0}},
    };
    for (const Case& c : cases) {
        CPath path;
        Fill(path, {{0, 0}, {10, 20}});
        c.apply(path);
        // The tolerance absorbs the rounding of the rotation's sine and cosine.
        EXPECT_NEAR(path.GetPoint(0).x, c.first.x, 1e-4) << c.name;
        EXPECT_NEAR(path.GetPoint(0).y, c.first.y, 1e-4) << c.name;
        EXPECT_NEAR(path.GetPoint(1).x, c.second.x, 1e-4) << c.name;
        EXPECT_NEAR(path.GetPoint(1).y, c.second.y, 1e-4) << c.name;
        // The sample table follows the edit.
        EXPECT_NEAR(path.GetSample(0).x, c.first.x, 1e-4) << c.name;
    }
}

TEST(Path, ReverseOfOnePointChangesNothing) {
    CPath path;
    Fill(path, {{4, 5}});
    path.Reverse();
    EXPECT_EQ(path.GetPoint(0).x, 4);
    CPath three;
    Fill(three, {{1, 0}, {2, 0}, {3, 0}});
    three.Reverse();
    EXPECT_EQ(three.GetPoint(0).x, 3);
    // With an odd count the middle point stays in place.
    EXPECT_EQ(three.GetPoint(1).x, 2);
    EXPECT_EQ(three.GetPoint(2).x, 1);
}

TEST(Path, AssignAndAppendCopyPoints) {
    CPath source;
    source.SetPrecision(6);
    Fill(source, {{0, 0}, {10, 0}, {10, 10}}, PATH_KIND_SMOOTH, true);
    CPath copy;
    // The extra point must be gone after Assign, which replaces the points instead of adding to
    // them.
    copy.AddPoint(99, 99, 100);
    copy.Assign(source);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetKind(), PATH_KIND_SMOOTH);
    EXPECT_TRUE(copy.GetClosed());
    EXPECT_EQ(copy.GetPrecision(), 6);
    EXPECT_EQ(copy.GetSampleCount(), source.GetSampleCount());

    // Appended to itself, a path doubles its points; a path of no points appends nothing.
    for (int i = 0; i < 4; ++i) copy.Append(&copy);
    // Four doublings of 3 points give 48. Index 47 is the last point of the last copy, (10, 10).
    EXPECT_EQ(copy.GetCount(), 48);
    EXPECT_EQ(copy.GetPoint(47).y, 10);
    CPath empty;
    copy.Append(&empty);
    copy.Append(nullptr);
    EXPECT_EQ(copy.GetCount(), 48);
}

TEST(Path, PointSpeedsOfZeroMakeTheTimeInfiniteButNeverNaN) {
    CPath moving;
    Fill(moving, {{0, 0, 0}, {10, 0, 0}});
    // The leg of 10 is divided by an average speed of 0, which gives infinity in floating point.
    EXPECT_TRUE(std::isinf(moving.GetTime()));
    // A closed path of one point at speed 0 has a leg of no length: no time, not 0 / 0.
    CPath still;
    Fill(still, {{3, 3, 0}}, PATH_KIND_STRAIGHT, true);
    EXPECT_EQ(still.GetTime(), 0);
}

}  // namespace
