// The second game as a player starts it: build/bin/second-game on its data file, headless on SDL's
// offscreen driver (or in a window on a virtual screen) with the dummy audio driver and a fresh save
// area, driven by a recorded input and the route seams, checked by its exit code, what it prints
// and the save file it leaves.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/Harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuild = RUNNER_BUILD_DIR;
constexpr int kFramesPerRoom = 120, kRooms = 18;

const char* const kRoomNames[kRooms] = {
    "room_init",   "room_mainMenu",     "room_mainMenuOptions", "introCutScene",   "introRoom",
    "surfaceRoom", "room_dockBuilding", "room_skyDock",         "room_dolvane",    "room_bridgeStaircase",
    "room_bridge", "morgueRoom",        "room_endingWalk",      "room_goodEnding", "room_badEnding",
    "room_tamsel", "room_noctaTeaser",  "room_hardBass"};

// The runner's ini file keeps sections and keys newest first: one save into a fresh save area lists
// them in the reverse of the order written; a second save reads that file back and writes them in
// the order written.
const char kFreshSave[] =
    "[settings]\r\nlightDelay=\"3.000000\"\r\nresHeight=\"1080.000000\"\r\nresWidth=\"1920.000000\"\r\n"
    "[special]\r\nquenmar=\"0.000000\"\r\n"
    "[1]\r\nG=\"0.000000\"\r\nF=\"0.000000\"\r\nE=\"0.000000\"\r\nD=\"0.000000\"\r\nC=\"0.000000\"\r\n"
    "B=\"0.000000\"\r\nA=\"0.000000\"\r\n[2]\r\nt=\"0.000000\"\r\nz=\"0.000000\"\r\nR=\"4.000000\"\r\n";
const char kSavedAgain[] =
    "[2]\r\nR=\"4.000000\"\r\nz=\"0.000000\"\r\nt=\"0.000000\"\r\n"
    "[1]\r\nA=\"0.000000\"\r\nB=\"0.000000\"\r\nC=\"0.000000\"\r\nD=\"0.000000\"\r\nE=\"0.000000\"\r\n"
    "F=\"0.000000\"\r\nG=\"0.000000\"\r\n[special]\r\nquenmar=\"0.000000\"\r\n"
    "[settings]\r\nresWidth=\"1920.000000\"\r\nresHeight=\"1080.000000\"\r\nlightDelay=\"3.000000\"\r\n";

fs::path WorkDir(const std::string& variant = "") {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return kBuild / "second" / "runs" / (std::string(test->test_suite_name()) + "." + test->name() + variant);
}

e2e::RunResult Play(e2e::RunOptions options, const std::string& variant = "") {
    options.dataFile = kBuild / "second" / "second.win";
    options.extraEnvironment.push_back("SDL_AUDIODRIVER=dummy");
    options.virtualScreen = "1920x1080x24";  // the game's window fits
    return e2e::RunGame(kBuild / "bin" / "second-game", options, WorkDir(variant), "NightSurface");
}

// Escape on the main menu writes the whole save file and ends the game ten steps later, also when
// pressed twice.
TEST(SecondRun, EscapeOnTheMainMenuSavesAndEnds) {
    const struct {
        const char* recording;
        const char* save;
    } cases[] = {{"escape", kFreshSave}, {"escape-twice", kSavedAgain}};
    for (const auto& c : cases) {
        const std::string recording = c.recording;
        SCOPED_TRACE(recording);
        e2e::RunOptions options;
        options.recording = kBuild / "second" / (recording + ".rec");
        options.frameLimit = 150;  // well after the end
        e2e::RunResult run = Play(options, "." + recording);
        EXPECT_EQ(run.failure, "") << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(e2e::ReadFile(run.saveArea / "savedata.ini"), c.save);
        EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
    }
}

// Every room in turn, 120 frames each, with no key held and with the arrows held: each run ends by
// itself at its frame limit, prints no error and names every room it entered.
TEST(SecondRun, TheRouteVisitsEveryRoom) {
    std::string route;
    for (int room = 0; room < kRooms; ++room) {
        route += (room ? "," : "") + std::to_string(room) + "@" + std::to_string(1 + room * kFramesPerRoom);
    }
    struct Variant {
        const char* name;
        const char* recording;
        e2e::Display display;
    };
    std::vector<Variant> variants = {{"still", "", e2e::Display::Offscreen},
                                     {"arrows", "arrows.rec", e2e::Display::Offscreen}};
    if (e2e::WindowAvailable()) {
        variants.push_back({"still-window", "", e2e::Display::Window});
        variants.push_back({"arrows-window", "arrows.rec", e2e::Display::Window});
    }
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        e2e::RunOptions options;
        if (*variant.recording) options.recording = kBuild / "second" / variant.recording;
        options.display = variant.display;
        options.frameLimit = kRooms * kFramesPerRoom;
        options.timeoutSeconds = 240;
        options.extraEnvironment.push_back("RUNNER_TEST_GOTO=" + route);
        // Small settings keep software drawing quick.
        options.saveFiles.push_back(
            {"savedata.ini", "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"});
        e2e::RunResult run = Play(options, std::string(".") + variant.name);
        EXPECT_EQ(run.failure, "") << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
        for (int room = 0; room < kRooms; ++room) {
            const std::string line = "Test route: entered room " + std::to_string(room) + " " + kRoomNames[room] + "\n";
            EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
        }
    }
}

}  // namespace
