// test-runs: apart
// The first game played as a player starts it: build/bin/first-game on its data file with a
// recorded input, headless, checked by its exit code and what it prints.
#include <gtest/gtest.h>

#include "games/first/tests/FirstGameTesting.h"
#include "tests/e2e/Harness.h"

namespace {

namespace fs = std::filesystem;

fs::path WorkDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return kBuild / "first" / "runs" / (std::string(test->test_suite_name()) + "." + test->name());
}

e2e::RunResult Play(const fs::path& recording, int frames) {
    e2e::RunOptions options;
    options.dataFile = kBuild / "first" / "first.win";
    options.recording = recording;
    options.frameLimit = frames;
    options.extraEnvironment.push_back("RUNNER_TEST_PIXELS=none");  // no picture is compared
    return e2e::RunGame(kBuild / "bin" / "first-game", options, WorkDir(), "FirstGame");
}

// Up on "New Game" selects "Exit", Enter ends the game well before the frame limit.
TEST(FirstGameRun, ExitOnTheTitleMenuEndsTheProgramWithCodeZero) {
    e2e::RunResult run = Play(kBuild / "first" / "exit.rec", 1000);
    std::vector<std::string> failures = e2e::CheckRun(run, e2e::Expectations{});
    EXPECT_TRUE(failures.empty()) << e2e::Join(failures) << "--- output\n" << run.output;
    EXPECT_EQ(run.output.find("amaged"), std::string::npos) << run.output;
}

// Without input the game idles on the title menu until the frame limit stops it.
TEST(FirstGameRun, TheTitleMenuWaitsForThePlayer) {
    e2e::RunResult run = Play({}, 300);
    std::vector<std::string> failures = e2e::CheckRun(run, e2e::Expectations{});
    EXPECT_TRUE(failures.empty()) << e2e::Join(failures) << "--- output\n" << run.output;
}

}  // namespace
