// A game of the object model sorts 2,000 equal numbers with a script comparison function that
// counts its calls: ties must not make the sort compare every pair (it made 1,999,000 calls).
#include <gtest/gtest.h>

#include "tests/e2e/Harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuild = RUNNER_BUILD_DIR;

TEST(ObjectModelSort, EqualNumbersAreSortedWithAboutOneComparisonEach) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    e2e::RunOptions options;
    options.dataFile = kBuild / "e2e" / "object-model-sort.win";
    options.extraArguments = {"-headless"};
    options.frameLimit = 30;
    const e2e::RunResult run = e2e::RunGame(
        kBuild / "bin" / "runner", options,
        kBuild / "e2e" / "runs" / (std::string(test->test_suite_name()) + "." + test->name()), "ObjectModelSortTest");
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
