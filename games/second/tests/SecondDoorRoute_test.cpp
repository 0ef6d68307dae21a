// test-timeout: 900
// test-runs: apart
// Through a door and back, as a player's program runs it: from a save in the level, build/bin/
// second-game walks the player right through the door into the dock building and through that
// room's door back, offscreen and in a window. It prints no error, the saved file holds the room
// and the place the door back gives, and the pictures on each side match their golden images.
#include <gtest/gtest.h>

#include <string>

#include "games/second/testing/SecondGameRun.h"

namespace {

using namespace secondgame::runs;

class SecondDoorRoute : public ::testing::TestWithParam<e2e::Display> {};

TEST_P(SecondDoorRoute, ThroughTheDockBuildingAndBack) {
    if (GetParam() == e2e::Display::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "no display";
    e2e::RunOptions options;
    options.recording = kBuild / "second" / "door-route.rec";
    options.display = GetParam();
    options.frameLimit = 300;  // the game ends by itself ten steps after Escape
    options.timeoutSeconds = 300;
    // In the dock building and back in the level, each well after its fade.
    options.extraEnvironment.push_back("RUNNER_TEST_SHOTS=140,190");
    options.extraEnvironment.push_back(e2e::PixelsAroundShots({140, 190}, kShotWarmUp));
    options.saveFiles.push_back({"savedata.ini",
                                 "[2]\r\nR=\"5.000000\"\r\nz=\"1050.000000\"\r\nt=\"3470.000000\"\r\n"
                                 "[1]\r\nA=\"1.000000\"\r\nD=\"1.000000\"\r\n"
                                 "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"});
    e2e::RunResult run = Play(options, GetParam() == e2e::Display::Window ? ".window" : "");
    e2e::Expectations expected;
    expected.refuseStandInPattern = true;
    expected.iniFile = "savedata.ini";
    expected.ini = {{"2.R", 5}, {"2.z", 870}, {"2.t", 3470}, {"1.D", 1}};
    expected.screenshots = {{"shot-140.png", kGolden / "door_route_dock_building.png"},
                            {"shot-190.png", kGolden / "door_route_level.png"}};
    const bool update = std::getenv("RUNNER_UPDATE_GOLDEN") != nullptr;
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected, update && GetParam() == e2e::Display::Offscreen)), "")
        << run.output;
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SecondDoorRoute, ::testing::Values(e2e::Display::Offscreen, e2e::Display::Window),
                         [](const ::testing::TestParamInfo<e2e::Display>& info) {
                             return std::string(info.param == e2e::Display::Window ? "Window" : "Offscreen");
                         });

}  // namespace
