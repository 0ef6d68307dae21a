// test-timeout: 600
// test-runs: apart
// The second game as a player starts it: build/bin/second-game on its data file, headless on SDL's
// offscreen driver (or in a window on a virtual screen) with the dummy audio driver and a fresh save
// area, driven by a recorded input and the route seams, checked by its exit code, what it prints
// and the save file it leaves.
#include <gtest/gtest.h>

#include <string>

#include "games/second/testing/SecondGameRun.h"
#include "games/second/tests/SecondGameTesting.h"

namespace {

using namespace secondgame::runs;

// Escape on the main menu writes the whole save file and ends the game ten steps later, also when
// pressed twice.
TEST(SecondRun, EscapeOnTheMainMenuSavesAndEnds) {
    const struct {
        const char* recording;
        const char* save;
        int lastFrame;  // ten steps after the (last) press
    } cases[] = {{"escape", kFreshSave, 70}, {"escape-twice", kSavedAgain, 75}};
    for (const auto& c : cases) {
        const std::string recording = c.recording;
        SCOPED_TRACE(recording);
        e2e::RunOptions options;
        options.recording = kBuild / "second" / (recording + ".rec");
        options.frameLimit = 150;  // well after the end
        // A route mark after the last frame: the game ends by itself before it. (The exact step is
        // the in-process tests'; a room change on the way would move the alarm by a step.)
        options.extraEnvironment.push_back("RUNNER_TEST_GOTO=3@" + std::to_string(c.lastFrame + 1));
        options.extraEnvironment.push_back("RUNNER_TEST_PIXELS=none");  // no picture is compared
        e2e::RunResult run = Play(options, "." + recording);
        EXPECT_EQ(run.failure, "") << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(e2e::ReadFile(run.saveArea / "savedata.ini"), c.save);
        EXPECT_EQ(run.output.find("entered room 3 "), std::string::npos) << "ended late\n" << run.output;
        EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
    }
}

// The frames asked for are saved as pictures of the window in the save area; a seam value that is
// no list of numbers is named and ignored.
TEST(SecondRun, ShotsAreSavedAtTheFramesAskedFor) {
    e2e::RunOptions options;
    options.frameLimit = 40;
    options.extraEnvironment = {"RUNNER_TEST_SHOTS=10,30", "RUNNER_TEST_GOTO=2@x"};
    e2e::RunResult run = Play(options);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* shot : {"shot-10.png", "shot-30.png"}) {
        e2e::Image image;
        ASSERT_TRUE(e2e::LoadPNG(run.saveArea / shot, &image)) << shot;
        EXPECT_GT(image.width, 0);
        EXPECT_GT(image.height, 0);
    }
    EXPECT_FALSE(fs::exists(run.saveArea / "shot-20.png"));
    EXPECT_NE(run.output.find("Ignoring test seam RUNNER_TEST_GOTO=2@x"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Test route: entered room"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Test route: in room"), std::string::npos) << "rooms are named only when asked";
}

// Asked to, the runner names each room the game is in once, with the frame it got there: the menu
// that the start room leads to within the first frame, then the room a route mark asks for.
TEST(SecondRun, RoomsAreNamedAsTheGameGetsThere) {
    e2e::RunOptions options;
    options.frameLimit = 40;
    options.extraEnvironment = {"RUNNER_TEST_ROOMS=trace", "RUNNER_TEST_GOTO=2@20", "RUNNER_TEST_PIXELS=none"};
    e2e::RunResult run = Play(options);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string named;
    for (size_t at = run.output.find("Test route: in room"); at != std::string::npos;
         at = run.output.find("Test route: in room", at + 1)) {
        named += run.output.substr(at, run.output.find('\n', at) + 1 - at);
    }
    EXPECT_EQ(named,
              "Test route: in room 1 room_mainMenu at frame 1\n"
              "Test route: in room 2 room_mainMenuOptions at frame 20\n")
        << run.output;
}

}  // namespace
