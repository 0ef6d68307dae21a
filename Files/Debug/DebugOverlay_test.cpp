// The overlay's timing bars and fps_real, on a clock that the test moves.
#include "Files/Debug/DebugOverlay.h"

#include <gtest/gtest.h>

#include "tests/support/RunnerTest.h"

namespace {

int64_t g_now = 0;
int64_t Clock() { return g_now; }

class Overlay : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        g_now = 5000;
        DebugOverlay_SetClock(Clock);
    }
    void TearDown() override { DebugOverlay_Reset(); }
};

// fps_real comes from the "Total" bar of every frame, whatever the flag word shows.
TEST_F(Overlay, FpsRealFollowsTheTotalBarEveryFrameWithNoViewShown) {
    g_DebugOverlayFlags = 0;
    const int64_t frames[] = {16667, 20000, 10000};
    for (int64_t length : frames) {
        DebugOverlay_BeginFrame();
        g_now += length;
        DebugOverlay_Draw(false);
        EXPECT_FLOAT_EQ(DebugOverlay_FpsReal(), 1000000.0f / static_cast<float>(length));
    }
}

// The frame's bars nest inside "Total"; a push before the frame begins starts one.
TEST_F(Overlay, BarsNestInsideTotalAndStopAtTheLimit) {
    DebugOverlay_PushTiming(kBarGarbageCollector, "Garbage Collector");
    g_now += 100;
    DebugOverlay_PopTiming();
    {
        OverlayBarScope update(kBarUpdate, "Update");
        g_now += 300;
    }
    for (int i = 0; i < 2 * kOverlayMaxBars; ++i) DebugOverlay_PushTiming(kBarText, "Text");
    for (int i = 0; i < kOverlayMaxBars - 3; ++i) DebugOverlay_PopTiming();  // the ones recorded
    g_now += 600;
    DebugOverlay_Draw(false);
    int32_t count = 0;
    const OverlayBar* bars = DebugOverlay_Bars(&count);
    ASSERT_EQ(count, kOverlayMaxBars);
    EXPECT_STREQ(bars[0].name, "Total");
    EXPECT_EQ(bars[0].colour, kBarTotal);
    EXPECT_EQ(bars[0].end - bars[0].start, 1000);
    EXPECT_STREQ(bars[1].name, "Garbage Collector");
    EXPECT_EQ(bars[1].end - bars[1].start, 100);
    EXPECT_STREQ(bars[2].name, "Update");
    EXPECT_EQ(bars[2].start, bars[1].end);
    EXPECT_EQ(bars[2].end - bars[2].start, 300);
    EXPECT_FLOAT_EQ(DebugOverlay_FpsReal(), 1000.0f);
}

// The wait for the frame period shows as a closed "TimingWait" bar ahead of "Total"; fps_real
// still measures the frame without its wait. Without a wait there is no such bar.
TEST_F(Overlay, TheFramesWaitIsATimingWaitBarBeforeTotal) {
    DebugOverlay_BeginWait();
    g_now += 4000;
    DebugOverlay_BeginFrame();
    g_now += 10000;
    DebugOverlay_Draw(false);
    int32_t count = 0;
    const OverlayBar* bars = DebugOverlay_Bars(&count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(bars[0].name, "Total");
    EXPECT_EQ(bars[0].start, 9000);
    EXPECT_STREQ(bars[1].name, "TimingWait");
    EXPECT_EQ(bars[1].colour, kBarTimingWait);
    EXPECT_EQ(bars[1].start, 5000);
    EXPECT_EQ(bars[1].end, 9000);
    EXPECT_FLOAT_EQ(DebugOverlay_FpsReal(), 100.0f);

    DebugOverlay_BeginFrame();
    g_now += 10000;
    DebugOverlay_Draw(false);
    DebugOverlay_Bars(&count);
    EXPECT_EQ(count, 1) << "no wait this frame";
}

}  // namespace
