// A game of the object model sorts 2,000 equal numbers with a script comparison function that
// counts its calls: ties must not make the sort compare every pair (it made 1,999,000 calls).
#include <gtest/gtest.h>

#include "tests/e2e/DataGame.h"

namespace {

TEST(ObjectModelSort, EqualNumbersAreSortedWithAboutOneComparisonEach) {
    const e2e::RunResult run = e2e::PlayDataGame("object-model-sort", "ObjectModelSortTest", {"-headless"});
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // O(n log n) comparisons at most (2,000 × 11, and 2,000 more).
    const std::string line = "sorted 2000 equal numbers with (a - b): ";
    const size_t at = run.output.find(line);
    ASSERT_NE(at, std::string::npos) << run.output;
    const unsigned long comparisons = std::stoul(run.output.substr(at + line.size()));
    EXPECT_GE(comparisons, 1999u);
    EXPECT_LE(comparisons, 24000u);
}

}  // namespace
