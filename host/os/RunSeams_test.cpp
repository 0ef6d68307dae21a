// The test seams: read from the environment, the fixed clock moves only by sleeps and frames, and
// the frame limit stops the loop.
#include "host/testing/TestSeams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "Platform/Thread.h"
#include "Platform/Timing.h"

namespace {

// Each test changes the environment and reloads the seams, so the process-wide state is shared
// between tests and has to be put back.
class TestSeamsTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* name : {"RUNNER_TEST_CLOCK", "RUNNER_TEST_SEED", "RUNNER_TEST_FRAMES", "RUNNER_TEST_AUDIO",
                                 "RUNNER_TEST_COLLECT", "RUNNER_TEST_PIXELS"})
            unsetenv(name);
        // Reloaded after the variables are gone, so that the next test does not inherit this one's
        // settings.
        HostTestSeams_Reload();
    }
};

TEST_F(TestSeamsTest, EnvironmentValuesAreReadAndBadOnesIgnored) {
    struct Case {
        const char *clock, *seed, *frames;
        bool fixedClock, seedFixed;
        uint32_t seed_;
        int64_t frameLimit;
    };
    // "12x" has text after its digits and is refused whole. "-5" is a number but not a positive
    // one, so the limit stays 0, which means none; an empty seed counts as unset.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, false, 0, 0},
        {"fixed", "42", "300", true, true, 42, 300},
        {"real", "12x", "-5", false, false, 0, 0},
        {"fixed", "", "0", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("RUNNER_TEST_CLOCK", c.clock);
        set("RUNNER_TEST_SEED", c.seed);
        set("RUNNER_TEST_FRAMES", c.frames);
        // The seams are kept after the first read, so a changed environment shows only after a
        // reload.
        HostTestSeams_Reload();
        const HostTestSeams& seams = HostTestSeams_Get();
        SCOPED_TRACE(std::string(c.clock ? c.clock : "-") + " " + (c.seed ? c.seed : "-") + " " +
                     (c.frames ? c.frames : "-"));
        EXPECT_EQ(seams.fixedClock, c.fixedClock);
        EXPECT_EQ(seams.seedFixed, c.seedFixed);
        if (c.seedFixed) EXPECT_EQ(seams.seed, c.seed_);
        EXPECT_EQ(seams.frameLimit, c.frameLimit);
    }
}

TEST_F(TestSeamsTest, FixedClockMovesOnlyBySleepsAndAtLeastAFramePerFrame) {
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    HostTestSeams_Reload();
    int64_t start = Timing_Time();
    EXPECT_EQ(Timing_Time(), start);
    Timing_Sleep(1000);
    EXPECT_EQ(Timing_Time(), start + 1000);
    // A frame that slept less than its period still lasts one period (60 frames a second)...
    HostTestSeams_FrameDone(60);
    // The sleep's 1000 counts towards the period: the frame ends at 16666, not 17666.
    EXPECT_EQ(Timing_Time(), start + 16666);
    // ...and one that slept longer keeps what it slept.
    Timing_Sleep(20000);
    HostTestSeams_FrameDone(60);
    // 16666 + 20000 = 36666, past the 33332 at which a second minimum-length frame would end, so
    // nothing is added.
    EXPECT_EQ(Timing_Time(), start + 36666);
}

// Sleeps through the same call as the main thread, so that only the calling thread differs.
int32_t SleepOnWorker(Thread* thread) {
    Timing_Sleep(thread->argument);
    return 0;
}

TEST_F(TestSeamsTest, FixedClockIgnoresTheSleepsOfWorkerThreads) {
    // Game time is the main loop's; a worker (the collector's pacing) must not move it.
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    HostTestSeams_Reload();
    int64_t start = Timing_Time();
    Thread worker;
    ASSERT_TRUE(worker.Start(SleepOnWorker, 2000, "Sleeper", THREAD_PRIORITY_NORMAL_KIND));
    // Waiting here makes sure the worker's sleep is over before the clock is read; otherwise the
    // check could pass too early.
    worker.WaitForExit();
    EXPECT_EQ(Timing_Time(), start);
    // The main thread's sleep still counts, which shows that the clock was not simply stuck.
    Timing_Sleep(500);
    EXPECT_EQ(Timing_Time(), start + 500);
}

TEST_F(TestSeamsTest, FrameLimitEndsOnTheLastFrame) {
    setenv("RUNNER_TEST_FRAMES", "3", 1);
    HostTestSeams_Reload();
    EXPECT_FALSE(HostTestSeams_FrameDone(60));
    EXPECT_FALSE(HostTestSeams_FrameDone(60));
    // The third call reports the end itself, so exactly three frames run, not four.
    EXPECT_TRUE(HostTestSeams_FrameDone(60));
    // Earlier tests finish frames too, so a count of 3 depends on the reload starting the count
    // afresh.
    EXPECT_EQ(HostTestSeams_FrameCount(), 3);
}

TEST_F(TestSeamsTest, AudioSeamNamesTheNullOrAWavFileDevice) {
    struct Case {
        const char* value;
        HostAudioSeam audio;
        const char* file;
    };
    // A value that names no usable device, such as "wav:" without a path, falls back to the real
    // device and leaves the file empty.
    const Case cases[] = {
        {nullptr, HostAudioSeam::Device, ""},
        {"null", HostAudioSeam::Null, ""},
        {"wav:/tmp/out.wav", HostAudioSeam::WavFile, "/tmp/out.wav"},
        {"wav:", HostAudioSeam::Device, ""},
        {"speakers", HostAudioSeam::Device, ""},
    };
    for (const Case& c : cases) {
        if (c.value)
            setenv("RUNNER_TEST_AUDIO", c.value, 1);
        else
            unsetenv("RUNNER_TEST_AUDIO");
        HostTestSeams_Reload();
        EXPECT_EQ(HostTestSeams_Get().audio, c.audio) << (c.value ? c.value : "unset");
        EXPECT_EQ(HostTestSeams_Get().audioFile, c.file);
    }
}

TEST_F(TestSeamsTest, CollectSeamTakesOnlyEveryAllocation) {
    // The match is exact: a shorter word or a trailing space leaves the collection off.
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false}, {"every-allocation", true}, {"every", false}, {"", false}, {"every-allocation ", false}};
    for (const auto& [value, on] : cases) {
        if (value)
            setenv("RUNNER_TEST_COLLECT", value, 1);
        else
            unsetenv("RUNNER_TEST_COLLECT");
        HostTestSeams_Reload();
        EXPECT_EQ(HostTestSeams_Get().collectEveryAllocation, on) << (value ? value : "unset");
    }
}

TEST_F(TestSeamsTest, PixelsSeamNamesTheFramesThatComputePixels) {
    // A refused value limits nothing, so its rows expect frames outside the attempted range to be
    // drawn too; good ranges are tried at their edges and just outside.
    struct Case {
        const char* value;
        std::vector<int64_t> drawn, notDrawn;
        bool bad;
    } cases[] = {
        {nullptr, {1, 2, 1000000}, {}, false},
        {"none", {}, {1, 2, 500}, false},
        {"10-20", {10, 15, 20}, {1, 9, 21}, false},
        {"1-1", {1}, {2}, false},
        {"20-10", {1, 100}, {}, true},
        {"0-5", {1, 6}, {}, true},
        {"5", {1, 6}, {}, true},
        {"5-9x", {1, 10}, {}, true},
        {"10-20,110-120", {10, 20, 110, 120}, {9, 21, 109, 121}, false},
        {"10-20,", {1, 10}, {}, true},
        {"10-20,,30-40", {1, 10}, {}, true},
        {"-5-9", {1, 6}, {}, true},
    };
    for (const Case& c : cases) {
        if (c.value)
            setenv("RUNNER_TEST_PIXELS", c.value, 1);
        else
            unsetenv("RUNNER_TEST_PIXELS");
        HostTestSeams_Reload();
        const char* name = c.value ? c.value : "unset";
        for (int64_t frame : c.drawn) EXPECT_TRUE(HostTestSeams_PixelsDrawnIn(frame)) << name << " frame " << frame;
        for (int64_t frame : c.notDrawn) EXPECT_FALSE(HostTestSeams_PixelsDrawnIn(frame)) << name << " frame " << frame;
        // A refused value has to be reported, and a good row after a bad one must find the report
        // gone.
        EXPECT_EQ(!HostTestSeams_Get().badSeam.empty(), c.bad) << name;
    }
}

}  // namespace
