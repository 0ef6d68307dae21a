/*
 * Calls the display built-ins directly, without the name tables, and checks both their answers and
 * the globals they change. Small helpers build the argument vector, run a body and unpack a number
 * or the first row of an array. Tests on the plain fixture need only window and timing state,
 * while the mode-change test uses the front-end fixture because it needs real surfaces. The
 * visible-rectangles built-in of the window group is covered here too, with made-up display
 * bounds.
 */
#include "Files/Graphics/Function_Display.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Graphics_FrontEndTesting.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Function_Window.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Platform/Timing.h"
#include "host/window/Window.h"

namespace {

// The argument count comes from the vector, so leaving out a value really exercises a body's argc
// check. A body that writes no answer returns the default value, which
// DisplayResetAsksForARebuildNextFrame expects to be undefined.
ScriptValue Call(TRoutine body, std::vector<ScriptValue> args = {}) {
    ScriptValue result;
    body(result, nullptr, nullptr, int(args.size()), args.data());
    return result;
}

std::vector<ScriptValue> Numbers(std::initializer_list<double> values) {
    std::vector<ScriptValue> args;
    for (double v : values) args.push_back(ScriptValue::Real(v));
    return args;
}

// Uses EXPECT because GoogleTest's fatal ASSERT macros work only in functions returning void;
// after a mismatch it still goes on to read the real field.
double Number(TRoutine body, std::initializer_list<double> values = {}) {
    ScriptValue result = Call(body, Numbers(values));
    EXPECT_TRUE(result.IsNumber());
    return result.real;
}

// Copies the numbers out before clearing the value, as the array must not be read after that. An
// array without rows gives an empty vector, which is what the case without displays expects.
std::vector<double> Row(ScriptValue result) {
    std::vector<double> out;
    EXPECT_TRUE(result.IsArray());
    if (result.IsArray() && result.arr->rowCount > 0)
        for (int i = 0; i < result.arr->rows[0].length; ++i) out.push_back(result.arr->rows[0].items[i].real);
    ScriptValue_Clear(&result);
    return out;
}

// Puts the shared globals into a known state around each test, so the order in which tests run
// does not matter.
class DisplayBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        Timing_SleepBased = false;
        g_Window = WindowState{};
    }
    // The rectangle test hands over pointers into its own local array, which is gone by now, so
    // the override must be dropped before anything else asks for the bounds.
    void TearDown() override {
        HostWindow_OverrideDisplayBounds(nullptr);
        Timing_SleepMargin = 10;
        Timing_SleepBased = false;
    }
};

// Expected holds eight numbers per display: the overlap as left, top, right, bottom, then the
// display's own edges in the same order.
struct RectsCase {
    const char* what;
    std::vector<HostRect> displays;
    double x1, y1, x2, y2;
    std::vector<double> expected;
};

// Displays are given as position and size but reported as edges: the right one starts at 1920 and
// is 1280 wide, so its right edge is 3200. In the clipped case 2000 by 1200 is cut to 1920 by
// 1080. A display that is missed still gets its eight numbers, with four zeros for the overlap.
TEST_F(DisplayBuiltins, VisibleRectsListTheOverlapWithEveryDisplay) {
    const HostRect full{0, 0, 1920, 1080}, right{1920, 0, 1280, 1024};
    const RectsCase cases[] = {
        {"inside one display", {full}, 0, 0, 10, 10, {0, 0, 10, 10, 0, 0, 1920, 1080}},
        {"clipped at the display's corner", {full}, 1900, 1000, 2000, 1200, {1900, 1000, 1920, 1080, 0, 0, 1920, 1080}},
        {"missing every display", {full}, 2000, 0, 2100, 10, {0, 0, 0, 0, 0, 0, 1920, 1080}},
        {"touching an edge is no overlap", {full}, 1920, 0, 1930, 10, {0, 0, 0, 0, 0, 0, 1920, 1080}},
        {"across two displays",
         {full, right},
         1900,
         5,
         1950,
         10,
         {1900, 5, 1920, 10, 0, 0, 1920, 1080, 1920, 5, 1950, 10, 1920, 0, 3200, 1024}},
        {"no displays", {}, 0, 0, 10, 10, {}},
    };
    for (const RectsCase& c : cases) {
        SCOPED_TRACE(c.what);
        HostWindow_OverrideDisplayBounds(&c.displays);
        EXPECT_EQ(Row(Call(F_WindowGetVisibleRects, Numbers({c.x1, c.y1, c.x2, c.y2}))), c.expected);
    }
}

// Starts from the fixture's false flag, which must read as method 1, then passes through 0, an
// unknown value and back to 1.
TEST_F(DisplayBuiltins, TimingMethodAndSleepMargin) {
    EXPECT_EQ(Number(F_DisplayGetTimingMethod), 1);
    Call(F_DisplaySetTimingMethod, Numbers({0}));
    EXPECT_EQ(Number(F_DisplayGetTimingMethod), 0);
    EXPECT_TRUE(Timing_SleepBased);
    Call(F_DisplaySetTimingMethod, Numbers({2}));  // neither: unchanged
    EXPECT_EQ(Number(F_DisplayGetTimingMethod), 0);
    Call(F_DisplaySetTimingMethod, Numbers({1}));
    EXPECT_EQ(Number(F_DisplayGetTimingMethod), 1);

    Call(F_DisplaySetSleepMargin, Numbers({4}));
    EXPECT_EQ(Timing_SleepMargin, 4);
    EXPECT_EQ(Number(F_DisplayGetSleepMargin), 4);
    Call(F_DisplaySetSleepMargin, Numbers({-1}));
    EXPECT_EQ(Number(F_DisplayGetSleepMargin), 4294967295.0);
}

// On a started device the display reset after a mode change frees every surface and lets the
// frame pacing try vertical-blank timing again.
using DisplayModeChange = FrontEndTest;

// A surface and the pacing flag serve as probes: a reset frees the first and clears the second, so
// both must change exactly in the cases marked as resetting.
TEST_F(DisplayModeChange, ModeChangesResetTheDisplayEvenWhenTheyFail) {
    struct Case {
        const char* what;
        TRoutine body;
        std::vector<double> args;
        bool resets;
    };
    // No display offers a 3 x 3 mode (and without video no mode exists at all).
    const Case cases[] = {
        {"display_set_size", F_DisplaySetSize, {3, 3}, true},
        {"display_set_colour_depth", F_DisplaySetColourDepth, {7}, true},
        {"display_set_frequency", F_DisplaySetFrequency, {1}, true},
        {"display_set_all", F_DisplaySetAll, {3, 3, 1, 7}, true},
        {"display_test_all changes nothing", F_DisplayTestAll, {3, 3, 1, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made afresh for each case, because the previous case may have freed its surface.
        const int surface = Surface_Create(8, 8, -1);
        ASSERT_TRUE(Surface_Exists(surface));
        g_FramePacing.sleepFallback = true;
        std::vector<ScriptValue> args;
        for (double v : c.args) args.push_back(ScriptValue::Real(v));
        const ScriptValue result = Call(c.body, args);
        ASSERT_TRUE(result.IsNumber());
        // All five calls answer 0 here, including the mere test, since the requested modes are
        // refused.
        EXPECT_EQ(result.real, 0);
        EXPECT_EQ(Surface_Exists(surface), !c.resets);
        EXPECT_EQ(g_FramePacing.sleepFallback, !c.resets);
        // Only the case without a reset leaves its surface behind; it is freed so that it does not
        // pile up in later tests.
        if (Surface_Exists(surface)) Surface_Free(surface, true);
    }
}

// With this mask a count of 4 is accepted and 3 is not. The first call passes 260, which the
// low-byte mask turns into 4.
TEST_F(DisplayBuiltins, DisplayResetAsksForARebuildNextFrame) {
    g_D3DDisplay.multisampleMask = 0x4;
    g_D3DDisplay.vsync = false;
    ScriptValue result = Call(F_DisplayReset, Numbers({4 + 256, 1}));
    EXPECT_TRUE(result.IsUndefined());
    EXPECT_EQ(g_D3DDisplay.multisampleCount, 4);  // the count is taken & 255
    EXPECT_TRUE(g_D3DDisplay.vsync);
    EXPECT_EQ(g_Window.resizeCountdown, 1);

    Call(F_DisplayReset, Numbers({3}));  // unsupported count: off; vsync not given: kept
    EXPECT_EQ(g_D3DDisplay.multisampleCount, 0);
    EXPECT_TRUE(g_D3DDisplay.vsync);
    // The fixture does not restore the device settings, so the test puts them back itself.
    g_D3DDisplay.multisampleMask = 0;
    g_D3DDisplay.vsync = false;
}

// Width and height are compared with the display module's own answers, as the real screen size
// differs between machines.
TEST_F(DisplayBuiltins, FixedAnswers) {
    EXPECT_EQ(Number(F_DisplayGetOrientation), 0);
    EXPECT_EQ(Number(F_DisplayReturnZero, {1}), 0);
    EXPECT_EQ(Number(F_DisplayGetWidth), Display_GetWidth());
    EXPECT_EQ(Number(F_DisplayGetHeight), Display_GetHeight());
}

}  // namespace
