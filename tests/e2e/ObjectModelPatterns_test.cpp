// A game of the object model runs patterns that would take seconds over a long subject: a
// thousand steps at each of 2 MiB of starts, and a back-reference compared over 64 KiB at each
// step. Each search ends past the matcher's limits, as no match with the matcher's console line
// (it took 11 s and printed nothing), and the same pattern still matches a short subject.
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

}  // namespace
