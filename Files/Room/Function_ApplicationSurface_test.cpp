// The application-surface and GUI-layer built-ins: the settings they store for room drawing, the
// GUI area rebuilt at once inside the GUI events, the surface size kept across a disable, and the
// window rectangle the surface is drawn into.

#include "Files/Room/Function_ApplicationSurface.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Room/RoomDrawTesting.h"

namespace {

// Calls a built-in the way a script would, with numbers as arguments and no instances. With no
// numbers data() may be null, so the count of 0 is what keeps a built-in from reading it. An array
// result is left for the caller to clear.
ScriptValue Call(TRoutine body, std::vector<double> numbers = {}) {
    std::vector<ScriptValue> args;
    for (double n : numbers) args.push_back(ScriptValue::Real(n));
    ScriptValue result;
    body(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
}

class ApplicationSurfaceBuiltins : public RoomDrawWorld {
protected:
    // The position test changes the display's back buffer size, which is global and would carry
    // over into later tests.
    void TearDown() override {
        g_DisplayInfo = DisplayInfo{};
        RoomDrawWorld::TearDown();
    }
    // The room is as large as the screen, so the surface size seen while the surface is off can be
    // compared with kScreenWidth.
    int32_t EmptyRoom() {
        Complete();
        RoomChunkRecord record = Record("rm");
        record.width = kScreenWidth;
        record.height = kScreenHeight;
        return AddRoom(record);
    }
};

// 0.5 itself is the edge case and counts as off. Both setters are tried with the same values, and
// the query must answer with exactly 1 or 0.
TEST_F(ApplicationSurfaceBuiltins, FlagsAreSetAboveOneHalf) {
    struct {
        double argument;
        bool set;
    } cases[] = {{1, true}, {0.6, true}, {0.5, false}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        Call(F_ApplicationSurfaceDrawEnable, {c.argument});
        EXPECT_EQ(g_RoomDraw.drawApplicationSurface, c.set) << c.argument;
        Call(F_ApplicationSurfaceEnable, {c.argument});
        EXPECT_EQ(g_AppSurface.enabled, c.set) << c.argument;
        EXPECT_EQ(Call(F_ApplicationSurfaceIsEnabled).real, c.set ? 1.0 : 0.0) << c.argument;
    }
}

TEST_F(ApplicationSurfaceBuiltins, GUISizeAndMaximiseReplaceEachOther) {
    Call(F_DisplaySetGUIMaximise, {2, 3, 10, 20});
    EXPECT_TRUE(g_RoomDraw.guiMaximised);
    EXPECT_EQ(g_RoomDraw.guiWidth, -1);
    EXPECT_FLOAT_EQ(g_RoomDraw.guiXScale, 2);
    EXPECT_FLOAT_EQ(g_RoomDraw.guiYScale, 3);
    EXPECT_EQ(g_RoomDraw.guiXOffset, 10);
    EXPECT_EQ(g_RoomDraw.guiYOffset, 20);

    // Follows a maximise with all four values set, so a field the size call failed to reset would
    // show up in the checks below.
    EXPECT_EQ(Call(F_DisplaySetGUISize, {320, 240}).real, 0);
    EXPECT_FALSE(g_RoomDraw.guiMaximised);
    EXPECT_EQ(g_RoomDraw.guiWidth, 320);
    EXPECT_EQ(g_RoomDraw.guiHeight, 240);
    EXPECT_FLOAT_EQ(g_RoomDraw.guiXScale, 1);
    EXPECT_EQ(g_RoomDraw.guiXOffset, kGUIOffsetUnset);
    EXPECT_EQ(g_RoomDraw.guiYOffset, kGUIOffsetUnset);

    // Only the arguments given replace the defaults.
    Call(F_DisplaySetGUIMaximise, {2});
    EXPECT_FLOAT_EQ(g_RoomDraw.guiXScale, 2);
    EXPECT_FLOAT_EQ(g_RoomDraw.guiYScale, 1);
    EXPECT_EQ(g_RoomDraw.guiXOffset, kGUIOffsetUnset);
    Call(F_DisplaySetGUIMaximise);
    EXPECT_FLOAT_EQ(g_RoomDraw.guiXScale, 1);
    EXPECT_EQ(g_RoomDraw.guiHeight, -1);
}

TEST_F(ApplicationSurfaceBuiltins, GUIAreaIsRebuiltAtOnceOnlyWhileTheGUIIsDrawn) {
    // Set by hand to stand for being inside the GUI events, so no room has to be drawn.
    g_RoomDraw.drawingGUI = true;
    Call(F_DisplaySetGUISize, {80, 60});
    EXPECT_FLOAT_EQ(g_RoomDraw.visible.left, 0);
    EXPECT_FLOAT_EQ(g_RoomDraw.visible.right, 80);
    EXPECT_FLOAT_EQ(g_RoomDraw.visible.bottom, 60);

    g_RoomDraw.drawingGUI = false;
    Call(F_DisplaySetGUISize, {40, 30});
    // Still 80 and not 40: outside the GUI events the new size is stored but the visible area is
    // left alone.
    EXPECT_FLOAT_EQ(g_RoomDraw.visible.right, 80);
}

TEST_F(ApplicationSurfaceBuiltins, ReenabledSurfaceComesBackAtItsSize) {
    Room_Start(EmptyRoom(), false);
    // Starts from a surface of 100 by 50, which differs from the screen, so a restored size cannot
    // be confused with the default.
    g_AppSurface.inUse = true;
    g_AppSurface.width = 100;
    g_AppSurface.height = 50;
    DrawRoom();
    ASSERT_NE(g_Surfaces.applicationSurface, kNoApplicationSurface);
    EXPECT_EQ(Surface_GetWidth(g_Surfaces.applicationSurface), 100);

    Call(F_ApplicationSurfaceEnable, {0});
    // The disable itself only stores settings; it takes a drawn frame to release the surface.
    DrawRoom();
    EXPECT_FALSE(g_AppSurface.inUse);
    EXPECT_EQ(g_Surfaces.applicationSurface, kNoApplicationSurface);
    // The width in use has now become the screen's, so the old 100 survives only in the saved
    // size.
    EXPECT_EQ(g_AppSurface.width, kScreenWidth);

    // A second disable while off keeps the saved size.
    Call(F_ApplicationSurfaceEnable, {0});
    // Had the repeated disable saved again, the surface would come back here at the screen's size
    // and not at 100 by 50.
    Call(F_ApplicationSurfaceEnable, {1});
    DrawRoom();
    EXPECT_TRUE(g_AppSurface.inUse);
    EXPECT_EQ(g_AppSurface.width, 100);
    EXPECT_EQ(g_AppSurface.height, 50);
    EXPECT_EQ(Surface_GetWidth(g_Surfaces.applicationSurface), 100);
}

TEST_F(ApplicationSurfaceBuiltins, PositionIsTheRectangleTheSurfaceIsDrawnInto) {
    g_DisplayInfo.backBufferWidth = 160;
    g_DisplayInfo.backBufferHeight = 120;
    g_AppSurface.width = 80;
    g_AppSurface.height = 120;
    g_AppSurface.inUse = true;
    struct {
        bool keepAspect;
        // Without the aspect kept, the surface fills the 160 by 120 back buffer. With it kept, the
        // scale is the smaller of 160/80 = 2 and 120/120 = 1, so the surface stays 80 wide and is
        // centred: (160 - 80) / 2 = 40 on the left, 40 + 80 = 120 on the right.
        std::vector<double> rectangle;
    } cases[] = {{false, {0, 0, 160, 120}}, {true, {40, 0, 120, 120}}};
    for (const auto& c : cases) {
        g_AppSurface.keepAspect = c.keepAspect;
        ScriptValue result = Call(F_ApplicationGetPosition);
        ASSERT_TRUE(result.IsArray());
        // The numbers lie in a single row, which the loop below relies on.
        ASSERT_EQ(result.arr->rowCount, 1);
        std::vector<double> got;
        for (int i = 0; i < result.arr->rows[0].length; ++i) got.push_back(result.arr->rows[0].items[i].real);
        EXPECT_EQ(got, c.rectangle) << c.keepAspect;
        // Gives up the array before the next case makes another.
        ScriptValue_Clear(&result);
    }
}

}  // namespace
