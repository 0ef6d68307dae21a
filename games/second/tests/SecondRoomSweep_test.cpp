// test-timeout: 2400
// test-runs: apart
// The second game's route through every room, as a player's program runs it: build/bin/second-game on its data file,
// headless on SDL's offscreen driver (or in a window on a virtual screen) with the dummy audio driver and a fresh save
// area, driven by a recorded input and the route seams, checked by its exit code, what it prints
// and the save file it leaves.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "games/second/testing/SecondGameRun.h"

namespace {

using namespace secondgame::runs;
constexpr int kFramesPerRoom = 120, kRooms = 18, kDrawnFramesPerRoom = 10;

const char* const kRoomNames[kRooms] = {
    "room_init",   "room_mainMenu",     "room_mainMenuOptions", "introCutScene",   "introRoom",
    "surfaceRoom", "room_dockBuilding", "room_skyDock",         "room_dolvane",    "room_bridgeStaircase",
    "room_bridge", "morgueRoom",        "room_endingWalk",      "room_goodEnding", "room_badEnding",
    "room_tamsel", "room_noctaTeaser",  "room_hardBass"};

// Every room in turn, 120 frames each, with no key held and with the arrows held, headless and in a
// window: each run ends by itself at its frame limit, prints no error nor a light pass that found
// no shadow caster, and names every room it entered.
struct RouteRun {
    const char* name;
    const char* recording;
};

class SecondRoomSweep : public ::testing::TestWithParam<std::tuple<RouteRun, e2e::Display>> {};

TEST_P(SecondRoomSweep, VisitsEveryRoom) {
    const RouteRun& variant = std::get<0>(GetParam());
    const e2e::Display display = std::get<1>(GetParam());
    if (display == e2e::Display::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "no display";
    std::string route;
    for (int room = 0; room < kRooms; ++room) {
        route += (room ? "," : "") + std::to_string(room) + "@" + std::to_string(1 + room * kFramesPerRoom);
    }
    e2e::RunOptions options;
    if (*variant.recording) options.recording = kBuild / "second" / variant.recording;
    options.display = display;
    options.frameLimit = kRooms * kFramesPerRoom;
    options.timeoutSeconds = 900;
    options.extraEnvironment.push_back("RUNNER_TEST_GOTO=" + route);
    // No picture is compared: the offscreen runs compute no pixels; the window runs draw the last
    // frames of each room, so that every room's drawing runs in a window without paying the software
    // rasteriser for all of its frames.
    if (display == e2e::Display::Offscreen) {
        options.extraEnvironment.push_back("RUNNER_TEST_PIXELS=none");
    } else {
        std::string drawn;
        for (int room = 0; room < kRooms; ++room) {
            const int end = (room + 1) * kFramesPerRoom;
            drawn += (room ? "," : "") + std::to_string(end - kDrawnFramesPerRoom + 1) + "-" + std::to_string(end);
        }
        options.extraEnvironment.push_back("RUNNER_TEST_PIXELS=" + drawn);
    }
    // Small settings keep software drawing quick.
    options.saveFiles.push_back(
        {"savedata.ini", "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"});
    e2e::RunResult run = Play(options, display == e2e::Display::Window ? ".window" : "");
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
    // Every room with lights holds something that casts their shadows.
    EXPECT_EQ(run.output.find("there are no shadow casters"), std::string::npos) << run.output;
    for (int room = 0; room < kRooms; ++room) {
        const std::string line = "Test route: entered room " + std::to_string(room) + " " + kRoomNames[room] + "\n";
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
}

const RouteRun kRouteRuns[] = {{"NoKey", ""}, {"ArrowsHeld", "arrows.rec"}};

INSTANTIATE_TEST_SUITE_P(Runs, SecondRoomSweep,
                         ::testing::Combine(::testing::ValuesIn(kRouteRuns),
                                            ::testing::Values(e2e::Display::Offscreen, e2e::Display::Window)),
                         [](const ::testing::TestParamInfo<std::tuple<RouteRun, e2e::Display>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == e2e::Display::Window ? "Window" : "Offscreen");
                         });

}  // namespace
