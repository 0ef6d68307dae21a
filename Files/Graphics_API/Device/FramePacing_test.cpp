// The frame pacer: the first call, pacing switched off, the display-change pause, the switch to
// sleep-based timing on an output whose vertical blank cannot be waited on, and after ten long
// vertical-blank waits.

#include "Files/Graphics_API/Device/Graphics_PresentM.h"

#include <gtest/gtest.h>

#include "Files/Graphics/TextureTestSupport.h"
#include "Platform/Timing.h"

namespace {

class FramePacer : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ReleaseConsole;
        ReleaseConsole = &console;
        g_FramePacing = FramePacing{};
    }
    void TearDown() override {
        g_FramePacing = FramePacing{};
        Timing_VSyncInterval = 0;
        Timing_FrameRate = 60;
        g_PresentWindowServices = PresentWindowServices{};
        ReleaseConsole = saved_;
    }
    CapturedConsole console;
    tagIConsole* saved_ = nullptr;
};

TEST_F(FramePacer, WithoutAVSyncIntervalItOnlyKeepsTime) {
    EXPECT_TRUE(GR_D3D_WaitForVSync());
    EXPECT_EQ(g_FramePacing.timingError, 0);  // the first call has nothing to measure against
    EXPECT_NE(g_FramePacing.lastPacingTime, -1);
    EXPECT_TRUE(GR_D3D_WaitForVSync());
    EXPECT_FALSE(g_FramePacing.sleepFallback);
    EXPECT_TRUE(console.text.empty());
}

TEST_F(FramePacer, PendingDisplayChangeNeitherWaitsNorFallsBack) {
    Timing_VSyncInterval = 1;
    g_PresentWindowServices.displayChangePending = [] { return true; };
    EXPECT_FALSE(GR_D3D_WaitForVSync());
    EXPECT_FALSE(g_FramePacing.sleepFallback);
    GR_D3D_PresentSwapChain();
    EXPECT_EQ(g_FramePacing.lastWaitTime, 0);
}

// This platform's outputs cannot be timed: the first frame that would wait for the blank reports
// it once and paces by sleeping from then on.
TEST_F(FramePacer, AnOutputThatCannotBeTimedSwitchesToSleepTimingOnce) {
    Timing_VSyncInterval = 1;
    Timing_FrameRate = 500;               // a 2 ms frame
    g_FramePacing.refreshRate = 1000.0f;  // 1 ms refresh period
    for (int guard = 0; !g_FramePacing.sleepFallback && guard < 1000; ++guard) GR_D3D_WaitForVSync();
    EXPECT_TRUE(g_FramePacing.sleepFallback);
    EXPECT_EQ(console.text,
              "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
}

TEST_F(FramePacer, TenLongWaitsSwitchToSleepTimingOnce) {
    const float refreshPeriod = 1000.0f;  // a wait above 1.1 ms is long
    for (int i = 0; i < 9; ++i) GR_D3D_RecordOutputBlankWait(1300, refreshPeriod);
    EXPECT_EQ(g_FramePacing.longWaits, 9);
    EXPECT_FALSE(g_FramePacing.sleepFallback);
    GR_D3D_RecordOutputBlankWait(1300, refreshPeriod);
    EXPECT_TRUE(g_FramePacing.sleepFallback);
    EXPECT_EQ(g_FramePacing.longWaits, 0);  // the history starts again
    EXPECT_EQ(console.text, "Vsync wait times out of bounds - reverting to sleep based timing\n");
}

// Short waits keep the blank's timing, and a long one leaves the count once the ring has gone past it.
TEST_F(FramePacer, ShortWaitsKeepVerticalBlankTiming) {
    const float refreshPeriod = 1000.0f;
    GR_D3D_RecordOutputBlankWait(5000, refreshPeriod);
    EXPECT_EQ(g_FramePacing.longWaits, 1);
    for (int i = 0; i < 70; ++i) GR_D3D_RecordOutputBlankWait(900, refreshPeriod);  // more than the ring holds
    EXPECT_FALSE(g_FramePacing.sleepFallback);
    EXPECT_EQ(g_FramePacing.longWaits, 0);
    EXPECT_TRUE(console.text.empty());
}

}  // namespace
