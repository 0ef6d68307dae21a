// The frame pacer: the first call, pacing switched off, the display-change pause, and the switch to
// sleep-based timing after ten long vertical-blank waits (with a stand-in output whose waits take
// a chosen time).

#include "Files/Graphics_API/Device/Graphics_PresentM.h"

#include <gtest/gtest.h>

#include "Files/Graphics/TextureTestSupport.h"
#include "Platform/Timing.h"

namespace {

int g_waitCalls = 0;
int64_t g_waitMicroseconds = 0;

bool TimedWait() {
    ++g_waitCalls;
    Timing_Sleep(g_waitMicroseconds);
    return true;
}

class FramePacer : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ReleaseConsole;
        ReleaseConsole = &console;
        g_FramePacing = FramePacing{};
        g_waitCalls = 0;
    }
    void TearDown() override {
        g_FramePacing = FramePacing{};
        g_D3DWaitForVBlank = nullptr;
        Timing_VSyncInterval = 0;
        Timing_FrameRate = 60;
        g_PresentWindowServices = PresentWindowServices{};
        ReleaseConsole = saved_;
    }
    // Paces until the output has been waited on `waits` times in all.
    void PaceUntilWaits(int waits) {
        for (int guard = 0; g_waitCalls < waits && guard < 1000; ++guard) GR_D3D_WaitForVSync();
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

TEST_F(FramePacer, TenLongWaitsSwitchToSleepTimingOnce) {
    g_D3DWaitForVBlank = TimedWait;
    Timing_VSyncInterval = 1;
    Timing_FrameRate = 500;               // a 2 ms frame
    g_FramePacing.refreshRate = 1000.0f;  // 1 ms refresh period: a wait above 1.1 ms is long
    g_waitMicroseconds = 1300;
    PaceUntilWaits(9);
    EXPECT_EQ(g_FramePacing.longWaits, 9);
    EXPECT_FALSE(g_FramePacing.sleepFallback);
    PaceUntilWaits(10);
    EXPECT_TRUE(g_FramePacing.sleepFallback);
    EXPECT_EQ(g_FramePacing.longWaits, 0);  // the history starts again
    const std::string message = "Vsync wait times out of bounds - reverting to sleep based timing\n";
    EXPECT_EQ(console.text, message);
}

TEST_F(FramePacer, ShortWaitsKeepVerticalBlankTiming) {
    g_D3DWaitForVBlank = TimedWait;
    Timing_VSyncInterval = 1;
    Timing_FrameRate = 500;
    g_FramePacing.refreshRate = 1000.0f;
    g_waitMicroseconds = 0;
    PaceUntilWaits(70);  // more than the ring holds
    EXPECT_FALSE(g_FramePacing.sleepFallback);
    EXPECT_EQ(g_FramePacing.longWaits, 0);
    EXPECT_LE(g_FramePacing.timingError, 1000);
    EXPECT_GE(g_FramePacing.timingError, -1000);
}

}  // namespace
