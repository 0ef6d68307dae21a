// test-timeout: 900
// test-runs: apart
// The rooms' weather and skies as a player sees them, in build/bin/second-game offscreen and in a
// window: the main menu's rain under the sky while the train's timeline lifts the darkening, and
// a walk in the sky dock under its drifting sky with its sleet, dust and wisps. No run prints an
// error; the pictures at chosen frames match their golden images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "games/second/testing/SecondGameRun.h"

namespace {

using namespace secondgame::runs;

// The mean blue of sampled pixels: the darkening layer is blue over a sky whose blue is 96.
double MeanBlue(const fs::path& shot) {
    e2e::Image image;
    if (!e2e::LoadPNG(shot, &image)) return -1;
    double sum = 0;
    int sampled = 0;
    for (size_t i = 0; i + 4 <= image.pixels.size(); i += 4 * 37, ++sampled) sum += image.pixels[i + 2];
    return sampled ? sum / sampled : -1;
}

class SecondParallaxRoute : public ::testing::TestWithParam<e2e::Display> {
protected:
    void SetUp() override {
        if (GetParam() == e2e::Display::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "no display";
    }
};

// 600 frames of the main menu: rain falls, and by the last moment of the train (frame 422) the
// sky's darkening is gone from the picture.
TEST_P(SecondParallaxRoute, TheMenuSkyClearsUnderTheRain) {
    e2e::RunOptions options;
    options.display = GetParam();
    options.frameLimit = 600;
    options.timeoutSeconds = 300;
    options.extraEnvironment = {"RUNNER_TEST_SHOTS=40,200,500", e2e::PixelsAroundShots({40, 200, 500}, kShotWarmUp)};
    e2e::RunResult run = Play(options, Variant(GetParam()));
    e2e::Expectations expected;
    expected.iniFile = "savedata.ini";
    expected.screenshots = {{"shot-40.png", kGolden / "menu-sky-40.png"},
                            {"shot-200.png", kGolden / "menu-sky-200.png"},
                            {"shot-500.png", kGolden / "menu-sky-500.png"}};
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected, UpdateGolden() && GetParam() == e2e::Display::Offscreen)), "")
        << run.output;
    EXPECT_GT(MeanBlue(run.saveArea / "shot-200.png"), 120) << "darkened at 0.7";
    const double clear = MeanBlue(run.saveArea / "shot-500.png");
    EXPECT_GT(clear, 90);
    EXPECT_LT(clear, 110) << "the sky alone";
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SecondParallaxRoute,
                         ::testing::Values(e2e::Display::Offscreen, e2e::Display::Window),
                         [](const ::testing::TestParamInfo<e2e::Display>& info) {
                             return std::string(info.param == e2e::Display::Window ? "Window" : "Offscreen");
                         });

class SecondAmbienceRoute : public SecondParallaxRoute {};

// "Continue" from a save in the sky dock and 300 frames of walking there.
TEST_P(SecondAmbienceRoute, AWalkInTheSkyDock) {
    e2e::RunOptions options;
    options.display = GetParam();
    options.recording = kBuild / "second" / "skydock-walk.rec";
    options.frameLimit = 360;
    options.timeoutSeconds = 300;
    options.extraEnvironment = {"RUNNER_TEST_SHOTS=120,220,340", e2e::PixelsAroundShots({120, 220, 340}, kShotWarmUp)};
    options.saveFiles.push_back({"savedata.ini",
                                 "[2]\r\nR=\"7.000000\"\r\n[1]\r\nA=\"1.000000\"\r\n"
                                 "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"});
    e2e::RunResult run = Play(options, Variant(GetParam()));
    e2e::Expectations expected;
    expected.screenshots = {{"shot-120.png", kGolden / "skydock-walk-120.png"},
                            {"shot-220.png", kGolden / "skydock-walk-220.png"},
                            {"shot-340.png", kGolden / "skydock-walk-340.png"}};
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected, UpdateGolden() && GetParam() == e2e::Display::Offscreen)), "")
        << run.output;
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SecondAmbienceRoute,
                         ::testing::Values(e2e::Display::Offscreen, e2e::Display::Window),
                         [](const ::testing::TestParamInfo<e2e::Display>& info) {
                             return std::string(info.param == e2e::Display::Window ? "Window" : "Offscreen");
                         });

}  // namespace
