/*
 * Runs the number and text helpers over tables of inputs and expected results, with the
 * wrap-around, empty and null cases among them.
 */
#include "Files/Support/Support_Various.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/MemoryManager.h"

namespace {

TEST(NextPowerOfTwo, RoundsUpToAPowerOfTwo) {
    struct Case {
        uint32_t n, expected;
    } cases[] = {{1, 1}, {2, 2}, {3, 4}, {1000, 1024}, {0, 0}, {0x80000000u, 0x80000000u}, {0x80000001u, 0}};
    for (const Case& c : cases) EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << c.n;
}

TEST(TextHashNewlines, LegacyTextsTurnHashesIntoLineBreaks) {
    // The count is in characters of the result: "é#\#\#" becomes é, a line feed and two '#', which
    // is 4, though é takes two bytes.
    struct Case {
        const char* text;
        const char* expected;
        int32_t count;
    } cases[] = {
        {"Line#Two", "Line\nTwo", 8},
        {"50\\#", "50#", 3},
        {"é#\\#\\#", "é\n##", 4},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // The conversion writes into its argument, so each case works on a copy of the literal.
        std::string buffer = c.text;
        EXPECT_EQ(Text_ConvertHashNewlines(buffer.data(), false), c.count) << c.text;
        EXPECT_STREQ(buffer.c_str(), c.expected) << c.text;
    }
    std::string newer = "a#é";
    EXPECT_EQ(Text_ConvertHashNewlines(newer.data(), true), 3);
    EXPECT_EQ(newer, "a#é");
}

TEST(TextCompareAsciiNoCase, OrdersAsLowerCaseAsciiAndLeavesOtherBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Background_Layer", "background_LAYER", 0},
        {".JSON", ".json", 0},
        {"", "", 0},
        {"abc", "ABD", -1},
        {"Zeta", "alpha", 1},  // 'z' after 'a', though 'Z' sorts before 'a' as bytes
        {"name", "names", -1},
        {"a", "", 1},
        {"_", "A", -1},                // '_' (0x5F) against 'a' (0x61), not 'A' (0x41)
        {"\xC3\x89", "\xC3\xA9", -1},  // É and é: bytes beyond ASCII are not folded
    };
    for (const Case& c : cases) {
        const int result = Text_CompareAsciiNoCase(c.a, c.b);
        // Reduced to -1, 0 or 1, because the function returns a byte difference whose size is of
        // no interest here.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(TextAsciiFromWide, KeepsTheLowByteOfEachUnit) {
    const uint16_t wide[] = {'a', 0x20AC, 'b', 0};
    char* text = Text_AsciiFromWide(wide);
    // The literal is split because a hex escape takes every hex digit that follows, and 'b' is
    // one.
    EXPECT_EQ(std::string(text), std::string("a\xAC"
                                             "b"));
    Mem_Free(text);
    EXPECT_EQ(Text_AsciiFromWide(nullptr), nullptr);
}

}  // namespace
