// Shapes as they land in the batch and on the screen texture: coverage of filled rectangles, the
// outline's corners, the far-corner nudge, vertex counts of the circle-table shapes, zero-length
// lines and arrows, and the colour rules of health bars.

#include "Files/Graphics/Shapes.h"

#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Function_Shapes.h"
#include "Files/Graphics/Graphics_FrontEndTesting.h"

namespace {

struct VertexPC {
    float x, y, z;
    uint32_t colour;
};
struct VertexPCT {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

using ShapeTest = FrontEndTest;

TEST_F(ShapeTest, FilledRectangleCoversItsLastRowAndColumnWhicheverCornerComesFirst) {
    for (bool swapped : {false, true}) {
        Draw_Clear(kBlack);
        if (swapped) {
            Draw_Rectangle(20, 20, 10, 10, false);
        } else {
            ScriptValue args[5] = {ScriptValue::Real(10), ScriptValue::Real(10), ScriptValue::Real(20),
                                   ScriptValue::Real(20), ScriptValue::Bool(false)};
            ScriptValue result;
            F_DrawRectangle(result, nullptr, nullptr, 5, args);
        }
        std::vector<uint32_t> px = Screen();
        for (int y = 8; y <= 22; ++y) {
            for (int x = 8; x <= 22; ++x) {
                bool inside = x >= 10 && x <= 20 && y >= 10 && y <= 20;
                ASSERT_EQ(px[y * kScreenSize + x], inside ? kWhite : kBlack)
                    << "pixel " << x << "," << y << (swapped ? " (corners swapped)" : "");
            }
        }
    }
}

TEST_F(ShapeTest, RectangleOutlineIsAStripThenItsFourCornerPoints) {
    Draw_Rectangle(10, 10, 20, 20, true);
    // The strip was submitted when the points were asked for; the points are still queued.
    EXPECT_EQ(g_VertexBuilder.drawCalls, 1);
    ASSERT_EQ(g_VertexBuilder.type, PrimitiveType_PointList);
    ASSERT_EQ(g_VertexBuilder.count, 4);
    const float corners[4][2] = {{11, 11}, {21, 11}, {21, 21}, {11, 21}};
    const VertexPCT* v = Batch<VertexPCT>();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, corners[i][0]) << i;
        EXPECT_EQ(v[i].y, corners[i][1]) << i;
    }
}

TEST_F(ShapeTest, ColouredRectangleNudgesAWholeFarCornerAndTakesTheDrawAlpha) {
    Draw_SetAlpha(0.5);
    Draw_RectangleColour(0, 0, 10, 10, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, false);
    ASSERT_EQ(g_VertexBuilder.count, 5);
    const VertexPCT* v = Batch<VertexPCT>();
    EXPECT_FLOAT_EQ(v[2].x, 11.01f);
    EXPECT_FLOAT_EQ(v[2].y, 11.01f);
    EXPECT_EQ(v[0].colour, 0x7F0000FFu);
    EXPECT_EQ(v[2].colour, 0x7FFF0000u);
    EXPECT_EQ(v[4].colour, v[0].colour);  // the fan closes on the first corner
}

TEST_F(ShapeTest, CircleTableShapesWriteTheirVertexCounts) {
    Draw_SetCirclePrecision(24);
    struct Case {
        const char* name;
        void (*draw)();
        int type;
        int count;
    } cases[] = {
        {"filled circle", [] { Draw_Circle(32, 32, 10, false); }, PrimitiveType_TriangleList, 72},
        {"circle outline", [] { Draw_Circle(32, 32, 10, true); }, PrimitiveType_LineStrip, 25},
        {"round rectangle", [] { Draw_RoundRect(10, 10, 40, 30, 10, 10, false); }, PrimitiveType_TriangleFan, 30},
        {"round rectangle outline", [] { Draw_RoundRect(10, 10, 40, 30, 10, 10, true); }, PrimitiveType_LineStrip, 30},
    };
    for (const Case& c : cases) {
        VertexBuilder_Flush();
        c.draw();
        EXPECT_EQ(g_VertexBuilder.type, c.type) << c.name;
        EXPECT_EQ(g_VertexBuilder.count, c.count) << c.name;
    }
    Draw_SetCirclePrecision(30);
    VertexBuilder_Flush();
    Draw_Circle(32, 32, 10, true);
    EXPECT_EQ(g_VertexBuilder.count, 29);  // precision 28
}

TEST_F(ShapeTest, CircleOutlineStartsAndEndsOnTheRightOfTheOffsetCentre) {
    Draw_Circle(30, 20, 10, true);
    const VertexPC* v = Batch<VertexPC>();
    EXPECT_FLOAT_EQ(v[0].x, 41.0f);
    EXPECT_FLOAT_EQ(v[0].y, 21.0f);
    EXPECT_NEAR(v[6].x, 31.0f, 1e-4);  // a quarter turn on: below the centre (y grows downward)
    EXPECT_NEAR(v[6].y, 31.0f, 1e-4);
    EXPECT_NEAR(v[24].x, v[0].x, 1e-4);
    EXPECT_NEAR(v[24].y, v[0].y, 1e-4);
}

TEST_F(ShapeTest, RoundRectangleRadiiAreLimitedToTheRectangle) {
    // Radii far larger than the rectangle: each corner is a quarter of the rectangle-sized ellipse,
    // so the ring touches the middle of each side.
    Draw_RoundRect(0, 0, 20, 10, 500, 500, false);
    const VertexPCT* v = Batch<VertexPCT>();
    const float cx = (1.0f + 21.01f) / 2.0f, cy = (1.0f + 11.01f) / 2.0f;
    EXPECT_FLOAT_EQ(v[0].x, cx);
    EXPECT_FLOAT_EQ(v[0].y, cy);
    EXPECT_NEAR(v[1].x, 21.01f, 1e-4);  // right end of the ring
    EXPECT_NEAR(v[1].y, cy, 1e-4);
    EXPECT_NEAR(v[7].y, 11.01f, 1e-4);  // a quarter on: the bottom
}

TEST_F(ShapeTest, ZeroLengthWideLinesAndArrowsDrawNothing) {
    Draw_LineWidth(5, 5, 5, 5, 3);
    Draw_LineWidthColour(5, 5, 5, 5, 3, 0xFF, 0xFF00);
    Draw_Arrow(7, 7, 7, 7, 4);
    EXPECT_EQ(g_VertexBuilder.type, PrimitiveType_None);
    EXPECT_EQ(g_VertexBuilder.drawCalls, 0);
}

TEST_F(ShapeTest, WideLineIsAQuadAroundTheOffsetLine) {
    Draw_LineWidthColour(10, 20, 30, 20, 4, 0x0000FF, 0x00FF00);
    ASSERT_EQ(g_VertexBuilder.count, 4);
    const VertexPC* v = Batch<VertexPC>();
    const float expected[4][2] = {{11, 23}, {31, 23}, {31, 19}, {11, 19}};
    const uint32_t colours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].colour, colours[i]) << i;
    }
}

TEST_F(ShapeTest, ArrowHeadIsLimitedToTheLineLength) {
    Draw_Arrow(10, 10, 20, 10, 50);
    ASSERT_EQ(g_VertexBuilder.type, PrimitiveType_TriangleList);
    const VertexPCT* v = Batch<VertexPCT>();
    // The head's base lies at the start point, 2s/3 wide.
    EXPECT_FLOAT_EQ(v[0].x, 11.0f);
    EXPECT_FLOAT_EQ(v[0].y, 11.0f + 10.0f / 3.0f);
    EXPECT_FLOAT_EQ(v[1].x, 21.0f);
    EXPECT_FLOAT_EQ(v[2].y, 11.0f - 10.0f / 3.0f);
}

TEST_F(ShapeTest, TriangleOutlineArgumentCountsAnyPositiveNumber) {
    ScriptValue args[7] = {ScriptValue::Real(1), ScriptValue::Real(1), ScriptValue::Real(9),  ScriptValue::Real(1),
                           ScriptValue::Real(1), ScriptValue::Real(9), ScriptValue::Real(0.4)};
    ScriptValue result;
    F_DrawTriangle(result, nullptr, nullptr, 7, args);
    EXPECT_EQ(g_VertexBuilder.type, PrimitiveType_LineStrip);
    EXPECT_EQ(g_VertexBuilder.count, 4);
}

TEST_F(ShapeTest, HealthbarColourFollowsTheAmount) {
    struct Case {
        float amount;
        uint32_t barColour;  // 0 when only the back is drawn
    } cases[] = {
        {0.0f, 0},
        {50.0f, 0xFF008080u},   // the mid colour, exactly
        {150.0f, 0xFF00FF00u},  // clamped to 100: the max colour
        {25.0f, 0xFF0040C0u},   // halfway between min and mid (red 191.5 rounds to even)
    };
    const uint32_t back = 0x202020, minColour = 0x0000FF, maxColour = 0x00FF00;
    for (const Case& c : cases) {
        VertexBuilder_Flush();
        g_VertexBuilder.drawCalls = 0;
        ScriptValue args[11] = {ScriptValue::Real(0),         ScriptValue::Real(0),         ScriptValue::Real(40),
                                ScriptValue::Real(8),         ScriptValue::Real(c.amount),  ScriptValue::Real(back),
                                ScriptValue::Real(minColour), ScriptValue::Real(maxColour), ScriptValue::Real(0),
                                ScriptValue::Bool(true),      ScriptValue::Bool(false)};
        ScriptValue result;
        F_DrawHealthbar(result, nullptr, nullptr, 11, args);
        // Fans never merge: the back was submitted, the bar (when any) is still queued.
        const VertexPCT* v = Batch<VertexPCT>();
        if (c.barColour == 0) {
            EXPECT_EQ(v[0].colour, 0xFF202020u) << c.amount;
            EXPECT_EQ(g_VertexBuilder.drawCalls, 0) << c.amount;
        } else {
            EXPECT_EQ(v[0].colour, c.barColour) << c.amount;
            EXPECT_EQ(g_VertexBuilder.drawCalls, 1) << c.amount;
        }
    }
}

TEST_F(ShapeTest, DrawPathWithoutSuchPathReportsIt) {
    ScriptValue args[4] = {ScriptValue::Real(3), ScriptValue::Real(0), ScriptValue::Real(0), ScriptValue::Bool(false)};
    ScriptValue result;
    F_DrawPath(result, nullptr, nullptr, 4, args);
    EXPECT_NE(g_LastError.find("Trying to drawn non-existing path."), std::string::npos) << g_LastError;
}

}  // namespace
