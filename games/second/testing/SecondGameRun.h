#pragma once
// Runs build/bin/second-game as a player starts it, for the tests that check whole runs: headless
// on SDL's offscreen driver or in a window on a virtual screen the game's window fits, with the
// dummy audio driver and a fresh save area in a folder named after the test case; on the shipped
// data file unless the options name another.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/Harness.h"

namespace secondgame::runs {

namespace fs = std::filesystem;

inline const fs::path kBuild = RUNNER_BUILD_DIR;

// The pictures that the runs' screenshots are compared with.
inline const fs::path kGolden = fs::path(RUNNER_SOURCE_DIR) / "games" / "second" / "tests" / "golden";

// Frames drawn with pixels before each picture a run compares, none elsewhere
// (e2e::PixelsAroundShots). A picture needs at most three frames of history: the light renderer
// composes the world's shadow map every third frame, and the other surfaces the game keeps are
// cleared or covered whole each frame they are drawn; the rest is a margin.
constexpr int kShotWarmUp = 30;

// Set, the runs write the pictures they took over the golden ones.
inline bool UpdateGolden() { return std::getenv("RUNNER_E2E_UPDATE_GOLDEN") != nullptr; }

// The name a run's work folder ends in, one for each display.
inline std::string Variant(e2e::Display display) { return display == e2e::Display::Window ? ".window" : ".offscreen"; }

inline fs::path WorkDir(const std::string& variant) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + variant;
    for (char& c : name) {
        if (c == '/') c = '.';
    }
    return kBuild / "second" / "runs" / name;
}

// build/bin/second-game, or the program SECOND_GAME_PROGRAM names (the counting variant that
// scripts/second-game-counting plays the runs with).
inline fs::path Program() {
    const char* program = std::getenv("SECOND_GAME_PROGRAM");
    return program && *program ? fs::path(program) : kBuild / "bin" / "second-game";
}

inline e2e::RunResult Play(e2e::RunOptions options, const std::string& variant = "") {
    if (options.dataFile.empty()) options.dataFile = kBuild / "second" / "second.win";
    options.extraEnvironment.push_back("SDL_AUDIODRIVER=dummy");
    options.virtualScreen = "1920x1080x24";
    return e2e::RunGame(Program(), options, WorkDir(variant), "NightSurface");
}

}  // namespace secondgame::runs
