// A game of the object model runs patterns that would take seconds over a long subject: a
// thousand steps at each of 2 MiB of starts, and a back-reference compared over 64 KiB at each
// step. Each search ends past the matcher's limits, as no match with the matcher's console line
// (it took 11 s and printed nothing), and the same pattern still matches a short subject. Patterns
// that repeat a group match over 100,000 bytes: the machine-code matcher's stack grows for them
// (its default one ended them past a few thousand bytes with the matcher's line).
#include <gtest/gtest.h>

#include "tests/e2e/DataGame.h"

namespace {

TEST(ObjectModelPatterns, ASearchPastItsBudgetIsNoMatchWithTheMatchersLine) {
    const e2e::RunResult run = e2e::PlayDataGame("object-model-patterns", "ObjectModelPatternsTest", {"-headless"});
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("unkown error\n0 <- a thousand steps at each of 2 MiB of starts\n"
                              "unkown error\n0 <- a back-reference over 64 KiB\n"
                              "1 <- the same on 5,000 bytes\n"),
              std::string::npos)
        << run.output;
}

TEST(ObjectModelPatterns, APatternThatRepeatsAGroupMatchesALongSubject) {
    const e2e::RunResult run = e2e::PlayDataGame("object-model-patterns", "ObjectModelPatternsTest", {"-headless"});
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\n1 <- a repeated alternation over 100,000 bytes\n"
                              "1 <- a quoted text of 100,000 bytes\n"
                              "1 <- a repeated group of words over 100,000 bytes\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
