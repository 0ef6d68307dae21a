// The test game played end to end: the real program on its data file with a recorded input,
// headless and in a window, checked by what the run prints and saves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/e2e/Harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::CheckRun;
using e2e::Display;
using e2e::Expectations;
using e2e::RunOptions;
using e2e::RunResult;

const fs::path kBuild = RUNNER_BUILD_DIR;
const fs::path kSource = RUNNER_SOURCE_DIR;
const char* kProject = "E2ETest";

fs::path WorkDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return kBuild / "e2e" / "runs" / (std::string(test->test_suite_name()) + "." + test->name());
}

RunOptions GameRun(Display display) {
    RunOptions options;
    options.dataFile = kBuild / "e2e" / "testgame.win";
    options.recording = kBuild / "e2e" / "input.rec";
    options.display = display;
    return options;
}

RunResult Play(const RunOptions& options) {
    return e2e::RunGame(kBuild / "bin" / "test-game", options, WorkDir(), kProject);
}

// The recorded run: a ball bounces once in the 60 frames before space is pressed, the
// results room saves and reads back the ini file, shows it, and the game ends itself.
Expectations GoodRun() {
    Expectations expected;
    expected.ini = {{"run.bounces", 1}, {"run.frames", 60}};
    expected.screenshots = {{"play.png", kSource / "tests/e2e/golden/play.png"},
                            {"results.png", kSource / "tests/e2e/golden/results.png"}};
    return expected;
}

bool UpdateGolden() { return std::getenv("RUNNER_E2E_UPDATE_GOLDEN") != nullptr; }

TEST(EndToEnd, PlaysTheRecordedGameOnTheOffscreenDriver) {
    RunResult run = Play(GameRun(Display::Offscreen));
    std::vector<std::string> failures = CheckRun(run, GoodRun(), UpdateGolden());
    EXPECT_TRUE(failures.empty()) << e2e::Join(failures) << "--- output\n" << run.output;
}

TEST(EndToEnd, PlaysTheRecordedGameInAWindow) {
    if (!e2e::WindowAvailable()) GTEST_SKIP() << "neither DISPLAY nor xvfb-run is available";
    RunResult run = Play(GameRun(Display::Window));
    std::vector<std::string> failures = CheckRun(run, GoodRun());
    EXPECT_TRUE(failures.empty()) << e2e::Join(failures) << "--- output\n" << run.output;
}

// The 16-bit stereo samples of a WAV file that the WAV device wrote, as floats (both channels).
std::vector<float> ReadWavSamples(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
        samples.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8) / 32768.0f);
    }
    return samples;
}

// The tone that the game plays when space takes it to the results room: under the fixed clock the
// recording is mixed on the frames, so the tone starts exactly where the room change's frame (frame
// 60 at 60 frames a second) begins, and it is the 0.25 s sine at 480 Hz of
// the data file, at the sound's gain 0.8 times the voice gain 0.5 the game set (a centred mono
// sound reaches each of the two channels at 1/sqrt(2)).
TEST(EndToEnd, TheRoomChangeSoundsItsToneIntoTheRecording) {
    RunOptions options = GameRun(Display::Offscreen);
    options.soundFile = WorkDir() / "sound.wav";
    RunResult run = Play(options);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<float> samples = ReadWavSamples(options.soundFile);
    constexpr int kRate = 48000;
    size_t first = 0;
    while (first < samples.size() && std::fabs(samples[first]) < 1e-3f) ++first;
    ASSERT_LT(first, samples.size()) << "the recording is silent (" << samples.size() << " samples)";
    const double start = static_cast<double>(first / 2) / kRate;
    // Frame 60 begins 59 frame periods after the first. A frame lasts a whole number of microseconds
    // and the sine's first sample is zero: a few samples either way.
    const double roomChange = 59.0 / 60.0;
    EXPECT_NEAR(start, roomChange, 3.0 / kRate);
    // The left channel over the tone's quarter second (the game ends soon after).
    std::vector<float> left;
    float peak = 0;
    for (size_t i = first - first % 2; i < samples.size() && left.size() < kRate / 4; i += 2) {
        left.push_back(samples[i]);
        peak = std::max(peak, std::fabs(samples[i]));
    }
    int changes = 0;
    for (size_t i = 1; i < left.size(); ++i) changes += (left[i] < 0) != (left[i - 1] < 0);
    EXPECT_NEAR(changes, 240, 2);
    EXPECT_NEAR(peak, 0.8 * 0.5 / std::sqrt(2.0), 0.01);
}

// The harness itself: a script error in one event must fail the run, with the error's own text.
TEST(EndToEnd, AScriptErrorFailsTheRunWithTheErrorsText) {
    RunOptions options = GameRun(Display::Offscreen);
    options.dataFile = kBuild / "e2e" / "testgame_fault.win";
    RunResult run = Play(options);
    std::string failures = e2e::Join(CheckRun(run, GoodRun()));
    EXPECT_NE(failures.find("the game reported: ERROR!!!"), std::string::npos) << failures;
    EXPECT_NE(failures.find("Unable to find any instance for object index '5' name 'obj_ghost'"), std::string::npos)
        << failures;
    EXPECT_NE(failures.find("zsl_Object_obj_ball_Collision_obj_wall_Faulty"), std::string::npos) << failures;
    EXPECT_NE(run.exitCode, 0) << run.output;
}

// Without the recording nobody presses space: the game stays in its first room until the frame
// limit stops it, and the harness notices that nothing was saved.
TEST(EndToEnd, WithoutTheRecordingTheGameNeverReachesItsResults) {
    RunOptions options = GameRun(Display::Offscreen);
    options.recording.clear();
    options.frameLimit = 120;
    RunResult run = Play(options);
    std::string failures = e2e::Join(CheckRun(run, GoodRun()));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(failures.find("the game saved no e2e.ini"), std::string::npos) << failures;
    EXPECT_NE(failures.find("no screenshot results.png"), std::string::npos) << failures;
}

}  // namespace
