// Every instruction in its type pairs and modes, played by the runner from a data file: each case
// of the instruction table prints what its instructions gave, which is what the table says.

#include <gtest/gtest.h>

#include <map>

#include "tests/e2e/DataGame.h"
#include "tests/e2e/InstructionTable.h"

namespace {

TEST(InstructionTable, EveryCaseGivesWhatTheTableSays) {
    const auto cases =
        e2e::LoadInstructionTable(std::string(RUNNER_SOURCE_DIR) + "/tests/e2e/data/instruction-table.txt");
    ASSERT_FALSE(cases.empty());
    e2e::RunOptions options;
    options.frameLimit = 30;
    options.extraArguments = {"-headless"};
    const e2e::RunResult run =
        e2e::PlayDescribedGame(e2e::InstructionTableGame(cases, true), "InstructionTable", options);
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::map<std::string, std::string> printed;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) printed.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    for (const auto& c : cases) {
        const auto found = printed.find(c.name);
        if (found == printed.end()) {
            ADD_FAILURE() << c.name << ": printed nothing";
            continue;
        }
        EXPECT_EQ(found->second, c.expected) << c.name;
    }
}

}  // namespace
