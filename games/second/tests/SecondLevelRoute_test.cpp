// test-timeout: 1200
// test-runs: apart
// The way into the main level as a player's program runs it: from a fresh start, "New game" plays
// the intro into the intro room, the developer's key makes the player walk fast to the room's door,
// and the level saves its room, the player's place and its first visit on arrival. Offscreen and in
// a window; nothing reports an error and the pictures match their golden images. Offscreen once
// more with -noaudio, where every audio built-in answers its failure value: the route ends the same.
#include <gtest/gtest.h>

#include <string>

#include "games/second/testing/SecondGameRun.h"

namespace {

using namespace secondgame::runs;

struct LevelRouteRun {
    const char* name;
    e2e::Display display;
    bool noAudio;
};

class SecondLevelRoute : public ::testing::TestWithParam<LevelRouteRun> {};

TEST_P(SecondLevelRoute, NewGameThroughTheIntroIntoTheLevel) {
    const LevelRouteRun& route = GetParam();
    if (route.display == e2e::Display::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "no display";
    e2e::RunOptions options;
    options.recording = kBuild / "second" / "level-route.rec";
    options.display = route.display;
    if (route.noAudio) options.extraArguments.push_back("-noaudio");
    options.frameLimit = 1000;
    options.timeoutSeconds = 900;
    // The fast walk in the intro room, and the level just after arrival.
    options.extraEnvironment = {"RUNNER_TEST_SHOTS=600,990", "SDL_AUDIODRIVER=dummy",
                                e2e::PixelsAroundShots({600, 990}, kShotWarmUp)};
    options.saveFiles.push_back(
        {"savedata.ini", "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"});
    // The test data file: the intro room holds the developer's keys.
    options.dataFile = kBuild / "second" / "second_debug.win";
    options.virtualScreen = "1920x1080x24";
    e2e::RunResult run =
        e2e::RunGame(secondgame::runs::Program(), options, WorkDir(std::string(".") + route.name), "NightSurface");
    e2e::Expectations expected;
    expected.refuseStandInPattern = true;
    expected.iniFile = "savedata.ini";
    expected.ini = {{"2.R", 5}, {"1.A", 1}, {"1.D", 1}};
    expected.screenshots = {{"shot-600.png", kGolden / "level_route_intro_walk.png"},
                            {"shot-990.png", kGolden / "level_route_arrival.png"}};
    const bool update =
        std::getenv("RUNNER_UPDATE_GOLDEN") != nullptr && route.display == e2e::Display::Offscreen && !route.noAudio;
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected, update)), "") << run.output;
    // Where the intro room's door leaves the player.
    const std::string saved = e2e::ReadFile(run.saveArea / "savedata.ini");
    EXPECT_NE(saved.find("R=\"5.000000\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("z=\"870."), std::string::npos) << saved;
    EXPECT_NE(saved.find("t=\"3470.000000\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("D=\"1.000000\""), std::string::npos) << saved;
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SecondLevelRoute,
                         ::testing::Values(LevelRouteRun{"Offscreen", e2e::Display::Offscreen, false},
                                           LevelRouteRun{"Window", e2e::Display::Window, false},
                                           LevelRouteRun{"OffscreenNoAudio", e2e::Display::Offscreen, true}),
                         [](const ::testing::TestParamInfo<LevelRouteRun>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
