// Every instruction in its type pairs and modes, played by the runner from a data file: each case
// of the instruction table prints what its instructions gave, which is what the table says, with
// the game's object-model flag on and by the classic rules (the flag off).

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/DataGame.h"
#include "tests/e2e/InstructionTable.h"

namespace {

// What each case printed ("NAME=KIND:TEXT"), by name.
std::map<std::string, std::string> PrintedAnswers(const std::string& output) {
    std::map<std::string, std::string> printed;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) printed.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return printed;
}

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
    const std::map<std::string, std::string> printed = PrintedAnswers(run.output);
    for (const auto& c : cases) {
        const auto found = printed.find(c.name);
        if (found == printed.end()) {
            ADD_FAILURE() << c.name << ": printed nothing";
            continue;
        }
        EXPECT_EQ(found->second, c.expected) << c.name;
    }
}

// By the classic rules the cases print their classic answers; the driver then reaches a case that
// reads an unset variable, and that execution error ends the game with exit code -1 and its report.
TEST(InstructionTable, TheClassicRulesGiveTheClassicAnswersAndEndAtAnUnsetRead) {
    const auto all =
        e2e::LoadInstructionTable(std::string(RUNNER_SOURCE_DIR) + "/tests/e2e/data/instruction-table.txt");
    std::vector<e2e::InstructionCase> cases;
    const e2e::InstructionCase* fatal = nullptr;
    for (const auto& c : all) {
        if (!c.FatalWhenClassic()) cases.push_back(c);
        if (c.FatalWhenClassic() && !fatal) fatal = &c;
    }
    ASSERT_NE(fatal, nullptr);
    ASSERT_FALSE(cases.empty());
    cases.push_back(*fatal);
    e2e::RunOptions options;
    options.frameLimit = 30;
    options.extraArguments = {"-headless"};
    const e2e::RunResult run =
        e2e::PlayDescribedGame(e2e::InstructionTableGame(cases, true, false), "InstructionTable", options);
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 255) << run.output;
    // The variable's id in the report depends on the data file: the report is checked around it.
    EXPECT_NE(run.output.find("Variable <unknown_object>.never_set("), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(") not set before reading it."), std::string::npos) << run.output;
    const std::map<std::string, std::string> printed = PrintedAnswers(run.output);
    EXPECT_EQ(printed.count(fatal->name), 0u) << fatal->name << ": printed after the error";
    for (size_t i = 0; i + 1 < cases.size(); ++i) {
        const auto found = printed.find(cases[i].name);
        if (found == printed.end()) {
            ADD_FAILURE() << cases[i].name << ": printed nothing";
            continue;
        }
        EXPECT_EQ(found->second, cases[i].classic) << cases[i].name;
    }
}

}  // namespace
