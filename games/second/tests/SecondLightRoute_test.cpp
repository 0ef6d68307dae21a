// test-timeout: 900
// test-runs: apart
// A walk in a lit room, as a player's program runs it: from a save in the dock building, build/bin/
// second-game plays 300 recorded frames of walking around its lamp, offscreen and in a window. It
// prints no error and ends by itself, and the pictures at three frames match their golden images.
#include <gtest/gtest.h>

#include <string>

#include "games/second/GameCode.h"
#include "games/second/testing/SecondGameRun.h"

namespace {

using namespace secondgame::runs;

class SecondLightRoute : public ::testing::TestWithParam<e2e::Display> {};

TEST_P(SecondLightRoute, WalksAroundTheDockBuildingLamp) {
    if (GetParam() == e2e::Display::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "no display";
    e2e::RunOptions options;
    options.recording = kBuild / "second" / "lit-room-walk.rec";
    options.display = GetParam();
    options.frameLimit = 360;
    options.timeoutSeconds = 300;
    // Early in the walk, at its lower turn and near its end.
    options.extraEnvironment.push_back("RUNNER_TEST_SHOTS=110,190,330");
    options.extraEnvironment.push_back(e2e::PixelsAroundShots({110, 190, 330}, kShotWarmUp));
    options.saveFiles.push_back({"savedata.ini",
                                 "[2]\r\nR=\"6.000000\"\r\nz=\"960.000000\"\r\nt=\"540.000000\"\r\n"
                                 "[1]\r\nA=\"1.000000\"\r\nD=\"1.000000\"\r\n"
                                 "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"});
    e2e::RunResult run = Play(options, GetParam() == e2e::Display::Window ? ".window" : "");
    // Ends by itself at its frame limit and reports nothing.
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, e2e::Expectations{}, false)), "") << run.output;
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
    const bool update = std::getenv("RUNNER_UPDATE_GOLDEN") != nullptr;
    e2e::Expectations expected;
    expected.refuseStandInPattern = true;
    expected.screenshots = {{"shot-110.png", kGolden / "light_route_start.png"},
                            {"shot-190.png", kGolden / "light_route_turn.png"},
                            {"shot-330.png", kGolden / "light_route_end.png"}};
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected, update && GetParam() == e2e::Display::Offscreen)), "")
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SecondLightRoute, ::testing::Values(e2e::Display::Offscreen, e2e::Display::Window),
                         [](const ::testing::TestParamInfo<e2e::Display>& info) {
                             return std::string(info.param == e2e::Display::Window ? "Window" : "Offscreen");
                         });

}  // namespace
