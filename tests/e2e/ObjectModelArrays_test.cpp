// A game of the object model that writes an array's elements every way a script can and prints
// how for-in, Object.keys and propertyIsEnumerable list them; writes indexes past the element
// range; and writes objects that hold themselves with JSON.stringify. Each printed line is a row
// of the table below.
#include <gtest/gtest.h>

#include "tests/e2e/DataGame.h"

namespace {

const e2e::RunResult& Played() {
    static const e2e::RunResult run = e2e::PlayDataGame("object-model-arrays", "ObjectModelArraysTest", {"-headless"});
    return run;
}

void ExpectRows(const std::vector<std::pair<std::string, std::string>>& rows) {
    const e2e::RunResult& run = Played();
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const auto& [form, answer] : rows) {
        const std::vector<std::string> printed = e2e::PrintedAfter(run.output, form + ": ");
        EXPECT_EQ(printed, std::vector<std::string>{answer}) << form << "\n" << run.output;
    }
}

// Every element is listed alike, however it was written: an element written by index or by push
// was left out (or listed only when the write added it), while a literal's were listed.
TEST(ObjectModelArrays, EveryElementIsListedHoweverItWasWritten) {
    const std::string both = "for-in 0 1 | keys 0 1 | enumerable 1 1";
    ExpectRows({
        {"literal [1, 2]", both},
        {"index writes 0 then 1", both},
        // The indexes between are undefined, not elements of their own.
        {"index writes 5 then 2", "for-in 2 5 | keys 2 5 | enumerable 1 1"},
        {"push 1, push 2", both},
        {"unshift 2, unshift 1", both},
        {"literal [1, 2], then a[0] = 5", both},
        {"[1].concat([2])", both},
        {"JSON.parse(\"[1,2]\")", both},
    });
}

// Past the index range of elements a number names an ordinary property: written and read back by
// its text, the length left alone (a[4294967294] was a RangeError).
TEST(ObjectModelArrays, AnIndexPastTheElementRangeNamesAProperty) {
    ExpectRows({
        {"a[4294967294] = 1", "value 1 | length 0 | keys 4294967294"},
        {"a[2147483648] = 1", "value 1 | length 0 | keys 2147483648"},
        {"a[-1] = 1", "value 1 | length 0 | keys -1"},
    });
}

// JSON.stringify does not fail: an object met again inside itself is written as null (it was a
// TypeError); an object held twice but not inside itself is written both times. Members come in
// the order the object's property map keeps them.
TEST(ObjectModelArrays, StringifyWritesNullWhereAnObjectRecurs) {
    ExpectRows({
        {"an object holding itself", "{ \"self\": null, \"n\": 1.0 }"},
        {"an array holding itself", "{ \"0\": 1.0, \"1\": null }"},
        {"one object held twice", "{ \"q\": { \"n\": 2.0 }, \"p\": { \"n\": 2.0 } }"},
    });
}

}  // namespace
