// test-timeout: 900
// test-runs: apart
// Through the dock building's doors to the sky dock and back, as a player's program runs it: from
// a save in the dock building, build/bin/second-game walks the player left through the door into
// the sky dock and right through the sky dock's door back, offscreen and in a window. It prints no
// error, and the file saved on Escape holds the dock building as the room and the sky as found.
#include <gtest/gtest.h>

#include <string>

#include "games/second/testing/SecondGameRun.h"

namespace {

using namespace secondgame::runs;

class SecondSkyDockRoute : public ::testing::TestWithParam<e2e::Display> {};

TEST_P(SecondSkyDockRoute, ToTheSkyDockAndBack) {
    if (GetParam() == e2e::Display::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "no display";
    e2e::RunOptions options;
    options.recording = kBuild / "second" / "sky-dock-route.rec";
    options.display = GetParam();
    options.frameLimit = 360;  // the game ends by itself ten steps after Escape
    options.timeoutSeconds = 300;
    options.extraEnvironment.push_back(e2e::PixelsAroundShots({}, kShotWarmUp));  // no picture compared
    // The sky has not been found yet.
    options.saveFiles.push_back({"savedata.ini",
                                 "[2]\r\nR=\"6.000000\"\r\nz=\"496.000000\"\r\nt=\"176.000000\"\r\n"
                                 "[1]\r\nA=\"1.000000\"\r\nC=\"0.000000\"\r\nD=\"1.000000\"\r\n"
                                 "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"});
    e2e::RunResult run = Play(options, GetParam() == e2e::Display::Window ? ".window" : "");
    e2e::Expectations expected;
    expected.iniFile = "savedata.ini";
    expected.ini = {{"2.R", 6}, {"1.C", 1}};
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected, false)), "") << run.output;
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SecondSkyDockRoute, ::testing::Values(e2e::Display::Offscreen, e2e::Display::Window),
                         [](const ::testing::TestParamInfo<e2e::Display>& info) {
                             return std::string(info.param == e2e::Display::Window ? "Window" : "Offscreen");
                         });

}  // namespace
