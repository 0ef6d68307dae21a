// test-program: IO_EventWorld
// (the event tests stand in instances of their own, FakeEventWorld.h)
#include <gtest/gtest.h>

#include <string>

#include "Files/IO/FakeEventWorld.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/IO_Gestures.h"
#include "Files/IO/InputTestSupport.h"

namespace {

constexpr int64_t kFrame = 16000;  // microseconds

class Gestures : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInput();
        Gestures_Shutdown();
        g_GestureSettings = GestureSettings{};
        // The display says nothing of its density here: 96 pixels an inch, 0.1 inch under 10 pixels.
        IO_SetEventWorld(&world);
        for (int type = 0; type <= 5; ++type) world.Give(1, kEventGesture, type);
        world.Give(2, kEventGesture, kGestureGlobalOffset + kGestureTap);
        world.Add(1);
        world.Add(2);
    }
    void TearDown() override {
        Gestures_Shutdown();
        IO_SetEventWorld(nullptr);
    }

    // One frame at time t with the left button down or up at (x, y). Returns the frame's gesture
    // events as letters: t tap, d double tap, s drag start, g dragging, e drag end, f flick.
    std::string Step(bool down, int x = 100, int y = 100) {
        Mouse(HostMessageKind::MouseMove, 0, x, y);
        if (down != wasDown_) Mouse(down ? HostMessageKind::MouseDown : HostMessageKind::MouseUp, 1, x, y);
        wasDown_ = down;
        Frame();
        world.log.clear();
        Gestures_UpdateAt(now_);
        now_ += kFrame;
        std::string out;
        for (const PerformedEvent& e : world.log) {
            if (e.sub >= kGestureGlobalOffset) continue;
            out += "tdsgef"[e.sub];
            last_ = world.maps[e.map];
        }
        return out;
    }
    std::string Steps(int frames, bool down) {
        std::string out;
        for (int i = 0; i < frames; ++i) out += Step(down);
        return out;
    }

    FakeEventWorld world;
    std::map<std::string, double> last_;  // the map of the last event
    int64_t now_ = 1000000;
    bool wasDown_ = false;
};

TEST_F(Gestures, AShortClickGivesOneTapOnRelease) {
    EXPECT_EQ(Steps(3, true), "");
    EXPECT_EQ(Step(false), "t");
    EXPECT_EQ(last_["tapcount"], 1);
    EXPECT_EQ(last_["rawposX"], 100);
    EXPECT_EQ(last_["touch"], 0);
    EXPECT_EQ(world.Count(kEventGesture, kGestureGlobalOffset + kGestureTap), 1);
    EXPECT_EQ(Steps(20, false), "");
    EXPECT_TRUE(world.maps.empty());  // event maps live one frame
}

TEST_F(Gestures, TwoQuickClicksCountTapsAndGiveADoubleTap) {
    std::string events = Steps(2, true);
    events += Steps(2, false);
    events += Steps(2, true);
    EXPECT_EQ(events, "t");
    EXPECT_EQ(Step(false), "td");
    EXPECT_EQ(Steps(20, false), "");
}

TEST_F(Gestures, WithoutTapCountingASingleTapWaitsForTheDoubleTapTime) {
    g_GestureSettings.tapCount = false;
    std::string events = Steps(2, true);
    events += Step(false);
    EXPECT_EQ(events, "");
    std::string later = Steps(8, false);
    EXPECT_EQ(later, "t");
    EXPECT_EQ(last_["tapcount"], 1);
}

TEST_F(Gestures, AHeldPressBecomesADragThatReportsOnlyMovingFrames) {
    std::string events = Steps(12, true);  // longer than the drag time, no motion
    EXPECT_EQ(events, "s");
    EXPECT_EQ(Steps(3, true), "");
    EXPECT_EQ(Step(true, 130, 100), "g");
    EXPECT_EQ(last_["rawdiffX"], 30);
    EXPECT_EQ(last_["rawstartposX"], 100);
    EXPECT_EQ(Step(true, 130, 100), "");
    EXPECT_EQ(Step(false, 130, 100), "e");
    EXPECT_EQ(last_["isflick"], 0);
}

TEST_F(Gestures, AFastSwipeEndsInAFlick) {
    Step(true);
    std::string events = Step(true, 140);
    events += Step(true, 200);
    EXPECT_EQ(events, "sg");  // moved beyond the drag distance: a drag at once
    EXPECT_EQ(Step(false, 200), "ef");
    EXPECT_EQ(world.log.size(), 2u);
}

TEST_F(Gestures, TimeSettingsAreStoredInMicroseconds) {
    Gesture_SetTimeSeconds(&g_GestureSettings.doubleTapTime, 0.5);
    EXPECT_EQ(g_GestureSettings.doubleTapTime, 500000);
    EXPECT_DOUBLE_EQ(Gesture_GetTimeSeconds(g_GestureSettings.doubleTapTime), 0.5);
}

}  // namespace
