#pragma once
// The small games of build/e2e (descriptions under tests/e2e/data, built by gamedata), played by
// the runner alone to their own end in a folder named after the running case.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness.h"

namespace e2e {

// build/e2e/runs/SUITE.CASE followed by the suffix, which tells apart the runs of one case.
inline fs::path CaseRunDir(const std::string& suffix = "") {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return fs::path(RUNNER_BUILD_DIR) / "e2e" / "runs" /
           (std::string(test->test_suite_name()) + "." + test->name() + suffix);
}

// Plays build/e2e/GAME.win with the runner and the given arguments, 30 frames at most.
inline RunResult PlayDataGame(const std::string& game, const std::string& projectName,
                              std::vector<std::string> arguments, const std::string& suffix = "") {
    RunOptions options;
    options.dataFile = fs::path(RUNNER_BUILD_DIR) / "e2e" / (game + ".win");
    options.frameLimit = 30;
    options.extraArguments = std::move(arguments);
    return RunGame(fs::path(RUNNER_BUILD_DIR) / "bin" / "runner", options, CaseRunDir(suffix), projectName);
}

}  // namespace e2e
