// Games of the runner alone that reach values the script runtime makes: a JSON text parsed and
// written back, the global object's slots shared by a game's globals and the standard objects,
// and a string longer than a string can hold.
#include <gtest/gtest.h>

#include "tests/e2e/DataGame.h"

namespace {

// A parsed array's elements are enumerable like a script-made one's, so JSON.stringify writes
// them back (in the object form Arrays are written in); they were left out, and every array lost.
TEST(ObjectModelValues, AParsedJsonArrayIsWrittenBackWithItsValues) {
    const e2e::RunResult run = e2e::PlayDataGame("object-model-values", "ObjectModelValuesTest", {"-headless"});
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("json: { \"b\": \"c\", \"a\": { \"0\": 1.0, \"1\": 2.0 } }\n"), std::string::npos)
        << run.output;
}

// The file numbers its variables as the loader reads them, one number a variable: global "first"
// is 0 and instance "hp" 1, so instance slot 0 has no name when the standard objects start (they
// start after the variable table is read) and the first new name they add ("length") took it.
// Written before anything reads it, the global became the global object's "length" (a standard
// object named there is overwritten the same way), and its own name found nothing. Each now has a
// slot of its own, and the global is found by its name too.
TEST(ObjectModelValues, AGameGlobalAndTheStandardObjectsKeepSlotsOfTheirOwn) {
    const e2e::RunResult run = e2e::PlayDataGame("object-model-values", "ObjectModelValuesTest", {"-headless"});
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(
                  "length is undefined\nundefined is undefined\nNaN is number\nInfinity is number\nisNaN is function\n"
                  "isFinite is function\nparseInt is function\nparseFloat is function\nzd is object\n"
                  "global is object\nFunction is function\nObject is function\nArray is function\n"
                  "String is function\nMath is object\nBoolean is function\nError is function\n"
                  "TypeError is function\nNumber is function\nDate is function\nRegExp is function\n"
                  "JSON is object\nfirst by name: 5\nfirst: 5\nnew String: 2\n"),
              std::string::npos)
        << run.output;
}

// A string of 2^31 - 1 bytes is one more than a string holds: string_repeat refuses it with the
// allocation failure before allocating anything (it made one of 2 GiB, cut short without a word),
// and the game ends on the error; no length is read negative.
TEST(ObjectModelValues, AStringPastTheLongestIsRefusedBeforeItIsMade) {
    const e2e::RunResult run = e2e::PlayDataGame("string-limit", "StringLimitTest", {"-headless"});
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("repeating one byte 2147483647 times\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Memory allocation failed: Attempting to allocate 2147483648 bytes"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("string_length -"), std::string::npos) << run.output;
}

}  // namespace
