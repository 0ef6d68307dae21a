#pragma once
// The small games of build/e2e (descriptions under tests/e2e/data, built by gamedata), played by
// the runner alone to their own end in a folder named after the running case.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness.h"
#include "tools/gamedata/GameData.h"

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

// Builds the description into a data file in the case's run folder and plays it with the runner,
// with the options given (the data file set here); the run gets a folder of its own beside it. A
// description the data-file tool refuses gives a failed run that says why.
inline RunResult PlayDescribedGame(const std::string& description, const std::string& projectName, RunOptions options) {
    const fs::path dir = CaseRunDir(".data");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!GameData_Build(description, bytes, error)) {
        RunResult refused;
        refused.failure = "the data-file tool refused the description: " + error;
        return refused;
    }
    options.dataFile = dir / "game.win";
    std::ofstream(options.dataFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return RunGame(fs::path(RUNNER_BUILD_DIR) / "bin" / "runner", options, CaseRunDir(), projectName);
}

// The values of the output's lines that begin with `prefix`, in order.
inline std::vector<std::string> PrintedAfter(const std::string& output, const std::string& prefix) {
    std::vector<std::string> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0) values.push_back(line.substr(prefix.size()));
    }
    return values;
}

}  // namespace e2e
