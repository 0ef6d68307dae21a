// test-timeout: 900
// test-runs: apart
// The menus and the player as a player meets them, in build/bin/second-game on its data file with a
// recorded input, headless on SDL's offscreen driver and in a window on a virtual screen: the
// options' resolution turn saved and both menus' pictures, and a continued game whose walk is
// saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "games/second/testing/SecondGameRun.h"

namespace {

using namespace secondgame::runs;

class SecondMenuRoute : public ::testing::TestWithParam<e2e::Display> {
protected:
    void SetUp() override {
        if (GetParam() == e2e::Display::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "no display";
    }
};

// A fresh start shows "New game"; "Options", one turn of "Resolution" from 1080, "Return to main
// menu" and Escape leave 854 x 480 saved. The two menus look as they did, and both stay readable
// at 854 x 480 once the turn has taken effect.
TEST_P(SecondMenuRoute, OptionsTurnTheResolutionAndSaveIt) {
    e2e::RunOptions options;
    options.display = GetParam();
    options.recording = kBuild / "second" / "menu-options.rec";
    options.frameLimit = 400;
    options.timeoutSeconds = 300;
    options.extraEnvironment = {"RUNNER_TEST_SHOTS=40,100,140,190", "RUNNER_TEST_GOTO=3@260",
                                e2e::PixelsAroundShots({40, 100, 140, 190}, kShotWarmUp)};
    e2e::RunResult run = Play(options, Variant(GetParam()));
    e2e::Expectations expected;
    expected.refuseStandInPattern = true;
    expected.iniFile = "savedata.ini";
    expected.ini = {{"settings.resWidth", 854}, {"settings.resHeight", 480}, {"1.A", 0}};
    expected.screenshots = {{"shot-40.png", kGolden / "main-menu.png"},
                            {"shot-100.png", kGolden / "options-menu.png"},
                            {"shot-140.png", kGolden / "options-menu-small.png"},
                            {"shot-190.png", kGolden / "main-menu-small.png"}};
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected, UpdateGolden())), "") << run.output;
    const std::string saved = e2e::ReadFile(run.saveArea / "savedata.ini");
    EXPECT_NE(saved.find("resWidth=\"854.000000\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("resHeight=\"480.000000\""), std::string::npos) << saved;
    EXPECT_EQ(run.output.find("entered room 3 "), std::string::npos) << "ended by Escape\n" << run.output;
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
}

// "Continue" from a save in surfaceRoom puts the player at the saved place; 60 steps of holding
// right from rest cover 0 + 0.025 + ... + 0.975 and then 20 whole pixels, which the Escape saves.
TEST_P(SecondMenuRoute, ContinueAndWalk) {
    e2e::RunOptions options;
    options.display = GetParam();
    options.recording = kBuild / "second" / "continue-walk.rec";
    options.frameLimit = 400;
    options.timeoutSeconds = 300;
    options.extraEnvironment = {"RUNNER_TEST_GOTO=0@260", e2e::PixelsAroundShots({}, kShotWarmUp)};
    options.saveFiles.push_back({"savedata.ini",
                                 "[2]\r\nR=\"5.000000\"\r\nz=\"870.000000\"\r\nt=\"3470.000000\"\r\n"
                                 "[1]\r\nA=\"1.000000\"\r\nD=\"1.000000\"\r\n"
                                 "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"});
    e2e::RunResult run = Play(options, Variant(GetParam()));
    e2e::Expectations expected;
    expected.refuseStandInPattern = true;
    expected.iniFile = "savedata.ini";
    expected.ini = {{"2.R", 5}, {"2.z", 909.5}, {"2.t", 3470}, {"1.D", 1}};
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected)), "") << run.output;
    const std::string saved = e2e::ReadFile(run.saveArea / "savedata.ini");
    EXPECT_NE(saved.find("z=\"909.500000\""), std::string::npos) << saved;
    EXPECT_EQ(run.output.find("entered room 0 "), std::string::npos) << "ended by Escape\n" << run.output;
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SecondMenuRoute, ::testing::Values(e2e::Display::Offscreen, e2e::Display::Window),
                         [](const ::testing::TestParamInfo<e2e::Display>& info) {
                             return std::string(info.param == e2e::Display::Window ? "Window" : "Offscreen");
                         });

}  // namespace
