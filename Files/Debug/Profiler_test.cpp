// The profiler on a clock that the test moves: markers, frames, the report and its interval.
#include "Files/Debug/Profiler.h"

#include <gtest/gtest.h>

#include <string>

#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Code/Code_Function.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Debug/Debug_Module.h"

namespace {

int64_t g_profilerNow = 0;
// A "%-30s %s" line of the report's head.
std::string Field(const std::string& label, const std::string& value) {
    return label + std::string(30 - label.size(), ' ') + " " + value + "\n";
}
int64_t ProfilerClock() { return g_profilerNow; }

void Nothing(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
constexpr BuiltinRow kRows[] = {{"alpha", Nothing, 0}, {"beta", Nothing, 0}};

class ProfilerTest : public SandboxTest {
protected:
    void SetUp() override {
        Runner_ResetAll();
        SandboxTest::SetUp();
        previousDebug = DebugConsole;
        DebugConsole = &console;
        Function_FreeAll();
        Function_AddTable(kRows);
        g_profilerNow = 1000;
        Profiler_SetClock(ProfilerClock);
    }
    void TearDown() override {
        Profiler_Reset();
        Function_FreeAll();
        DebugConsole = previousDebug;
        SandboxTest::TearDown();
    }

    // One frame of 10 ms: a 4 ms step in which alpha runs under beta (1 ms) and on its own (2 ms).
    static void Frame() {
        g_Profiler.BeginFrame();
        g_Profiler.BeginStep();
        g_Profiler.Push(kProfileBuiltin, 1);
        g_Profiler.Push(kProfileBuiltin, 0);
        g_profilerNow += 1000;
        g_Profiler.Pop();
        g_Profiler.Pop();
        g_Profiler.Push(kProfileBuiltin, 0);
        g_profilerNow += 2000;
        g_Profiler.Pop();
        g_profilerNow += 1000;
        g_Profiler.EndStep();
        g_profilerNow += 6000;
        g_Profiler.EndFrame();
    }

    tagIConsole* previousDebug = nullptr;
};

TEST_F(ProfilerTest, AFunctionUnderTwoCallersIsTwoNodesButOneReportLine) {
    g_Profiler.Init("prof.txt", 0);
    Frame();
    Frame();
    // The root, the step, beta, alpha under beta, alpha under the step.
    EXPECT_EQ(g_Profiler.Nodes().size(), 5u);
    const std::string report = g_Profiler.ReportText();
    EXPECT_NE(report.find(Field("Frame Count:", "2")), std::string::npos) << report;
    EXPECT_NE(report.find(Field("Average frame time(ms):", "10.00")), std::string::npos) << report;
    EXPECT_NE(report.find(Field("Average step time(ms):", "4.00")), std::string::npos) << report;
    const std::string header = "CALL" + std::string(47, ' ') + "MS/FRAME     MS/CALL      CALLS/FRAME\n";
    EXPECT_NE(report.find("\n\n" + header), std::string::npos) << report;
    // Sorted by time: the step (4 ms a frame), alpha merged (3 ms, two calls), beta (1 ms).
    const size_t step = report.find("[DoAStep]"), alpha = report.find("alpha "), beta = report.find("beta ");
    ASSERT_NE(alpha, std::string::npos);
    EXPECT_LT(step, alpha);
    EXPECT_LT(alpha, beta);
    EXPECT_EQ(report.find("alpha ", alpha + 1), std::string::npos) << "one merged line";
    EXPECT_NE(report.find("alpha" + std::string(46, ' ') + "3.000        1.500        2.000\n"), std::string::npos)
        << report;
}

TEST_F(ProfilerTest, ReportsGoIntoTheSaveAreaAtTheIntervalAndAtShutdown) {
    g_Profiler.Init("prof.txt", 5);
    EXPECT_EQ(g_Profiler.FileName(), SaveDir() + "prof.txt");
    // 10 ms frames: the first frame starts the interval; a report follows once 5 s have passed.
    for (int i = 0; i < 500; ++i) Frame();
    EXPECT_FALSE(Exists(SaveDir() + "prof.txt"));
    for (int i = 0; i < 2; ++i) Frame();
    ASSERT_TRUE(Exists(SaveDir() + "prof.txt")) << console.text;
    EXPECT_NE(ReadFile(SaveDir() + "prof.txt").find(Field("Frame Count:", "502")), std::string::npos);
    EXPECT_EQ(Count("Dumping profile data to "), 1u);
    for (int i = 0; i < 3; ++i) Frame();
    g_Profiler.DumpAtExit();
    EXPECT_NE(ReadFile(SaveDir() + "prof.txt").find(Field("Frame Count:", "505")), std::string::npos);
    EXPECT_EQ(Count("Dumping profile data to "), 2u);
}

// The interpreter and the sections below the debug area open markers through the entries the
// area's start-up fills; before it, a profiled frame records no marker and nothing breaks.
TEST_F(ProfilerTest, ScopeMarkersReachTheProfilerOnceTheDebugAreaHasStarted) {
    g_Profiler.Init("prof.txt", 0);
    const auto frameCallingBeta = [] {
        g_Profiler.BeginFrame();
        {
            ProfileScope marker(kProfileBuiltin, 1);
            g_profilerNow += 1000;
        }
        g_profilerNow += 1000;
        g_Profiler.EndFrame();
    };
    frameCallingBeta();
    EXPECT_EQ(g_Profiler.ReportText().find("beta "), std::string::npos);
    Debug_Module.install(StartOptions{});
    frameCallingBeta();
    const std::string report = g_Profiler.ReportText();
    EXPECT_NE(report.find("beta" + std::string(47, ' ') + "0.500        1.000        0.500\n"), std::string::npos)
        << report;
}

// Without a report file and without a debugger asking, nothing is recorded.
TEST_F(ProfilerTest, AnIdleProfilerRecordsNothing) {
    g_Profiler.Init(nullptr, 0);
    g_Profiler.BeginFrame();
    EXPECT_FALSE(g_ProfilingThisFrame);
    g_Profiler.EndFrame();
    EXPECT_EQ(g_Profiler.FrameCount(), 0);
    g_Profiler.SetEnabled(true);
    g_Profiler.BeginFrame();
    EXPECT_TRUE(g_ProfilingThisFrame);
    g_Profiler.SetSuspended(true);
    EXPECT_FALSE(g_ProfilingThisFrame);
    g_Profiler.Pop();  // no open marker: ignored
}

}  // namespace
