// test-timeout: 1200
// test-runs: apart
// A first start as a player meets it: the main menu at the game's own 1920 x 1080, Escape's save
// and end, and the game started the way a player starts it, with ./play.
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"
#include "host/testing/TestProcess.h"

namespace {

using namespace secondgame::routes;

// The runner's ini file keeps sections and keys newest first: the first save into a fresh save
// area lists them in the reverse of the order the game writes them.
const char kFirstSave[] =
    "[settings]\r\nlightDelay=\"3.000000\"\r\nresHeight=\"1080.000000\"\r\nresWidth=\"1920.000000\"\r\n"
    "[special]\r\nquenmar=\"0.000000\"\r\n"
    "[1]\r\nG=\"0.000000\"\r\nF=\"0.000000\"\r\nE=\"0.000000\"\r\nD=\"0.000000\"\r\nC=\"0.000000\"\r\n"
    "B=\"0.000000\"\r\nA=\"0.000000\"\r\n[2]\r\nt=\"0.000000\"\r\nz=\"0.000000\"\r\nR=\"4.000000\"\r\n";

Route Boot() {
    Route route;
    route.name = "boot";
    route.recording = "boot";
    route.frames = 150;
    route.endsBefore = 71;  // Escape at frame 60, the end ten steps later
    // The menu's picture reaches the screen only through the post-process object.
    route.shots = {{40, "boot-main-menu.png", true}};
    route.savedBytes = kFirstSave;
    route.rooms = {"room_mainMenu"};
    return route;
}

using SecondBoot = SecondRouteTest;

TEST_P(SecondBoot, MenuThenEscapeSavesTheDefaultsAndEnds) { Check(Boot()); }

SECOND_ROUTE_MODES_AND_WINDOW(SecondBoot);

// ./play second under a virtual screen the game's window fits: it builds what is missing (nothing,
// in a built tree), opens the window on the main menu and ends with the frame limit.
TEST(SecondBootPlay, PlayOpensTheWindowOnTheMainMenu) {
    const fs::path source = RUNNER_SOURCE_DIR;
    if (fs::path(RUNNER_BUILD_DIR) != source / "build") GTEST_SKIP() << "./play builds into build/ only";
    if (!e2e::WindowAvailable()) GTEST_SKIP() << "neither DISPLAY nor xvfb-run";
    e2e::RunOptions options;
    options.launcher = {(source / "play").string(), "second"};
    options.display = e2e::Display::Window;
    options.virtualScreen = "1920x1080x24";
    options.frameLimit = 300;
    options.timeoutSeconds = 900;
    // Pixels only up to the picture compared; the frames after it to the limit would draw for nothing.
    options.extraEnvironment = {"SDL_AUDIODRIVER=dummy", "RUNNER_TEST_SHOTS=40", "RUNNER_TEST_ROOMS=trace",
                                e2e::PixelsAroundShots({40}, secondgame::runs::kShotWarmUp)};
    const auto start = std::chrono::steady_clock::now();
    e2e::RunResult run = e2e::RunGame("", options, secondgame::runs::WorkDir(""), "NightSurface");
    std::printf("./play second: 300 frames, %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    e2e::Expectations expected;
    expected.screenshots = {{"shot-40.png", kGolden / "boot-main-menu.png"}};
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected)), "") << run.output;
    EXPECT_EQ(MissingRooms(RoomsEntered(run.output), {"room_mainMenu"}), "") << run.output;
}

}  // namespace
