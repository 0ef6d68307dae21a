/*
 * Checks the UTF-8 routines and StringBuilder against texts whose byte and character counts
 * differ, so that a mix-up of the two shows. Multi-byte characters are placed before the point
 * being tested for that reason. Results allocated by the code under test pass from call to call
 * through one pointer, or are freed by the test with Mem_Free.
 */
#include "Files/Support/Support_UTF8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Support/Support_StringBuilder.h"
#include "Platform/MemoryManager.h"

namespace {

TEST(UTF8, EncodesAndDecodesEveryLength) {
    // One code point for each encoded length, 1 to 4 bytes; each goes through the encoder, the
    // size function and the decoder.
    struct Case {
        uint32_t codePoint;
        const char* bytes;
    } cases[] = {{'A', "A"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"}};
    for (const Case& c : cases) {
        char buffer[8] = {};
        char* end = buffer;
        UTF8_EncodeChar(&end, c.codePoint);
        EXPECT_EQ(std::string(buffer, end), c.bytes);
        EXPECT_EQ(UTF8_EncodedSize(c.codePoint), end - buffer);
        const char* cursor = c.bytes;
        EXPECT_EQ(UTF8_DecodeChar(&cursor), c.codePoint);
        EXPECT_EQ(cursor, c.bytes + std::strlen(c.bytes));
    }
}

TEST(UTF8, TruncatedSequencesStopAtTheTerminator) {
    // A three-byte lead followed by one continuation byte, then the end of the text.
    const char text[] = "\xE2\x82";
    const char* cursor = text;
    UTF8_DecodeChar(&cursor);
    EXPECT_EQ(cursor, text + 2);
    EXPECT_EQ(UTF8_Length(text), 1);
    // A lone four-byte lead still counts as one character, since the decoder consumes at least the
    // lead.
    EXPECT_EQ(UTF8_Length("\xF0"), 1);
    EXPECT_EQ(UTF8_Length(nullptr), 0);
}

TEST(UTF8, ComparesAndFindsByCharacters) {
    EXPECT_EQ(UTF8_CompareN("héllo", "héllp", 4), 0);
    // Tells characters from bytes: the first 5 bytes of both texts are the same "héll", and only a
    // count of 5 code points reaches 'o' against 'p'.
    EXPECT_LT(UTF8_CompareN("héllo", "héllp", 5), 0);
    EXPECT_EQ(UTF8_CompareN("ab", "ab", 10), 0);
    EXPECT_NE(UTF8_CompareN("ab", "abc", 10), 0);
    EXPECT_EQ(UTF8_CompareNoCase("HeLLo", "hello"), 0);
    EXPECT_EQ(String_FindPosition("l", "héllo"), 2);
    EXPECT_EQ(String_FindPosition("", "abc"), -1);
    EXPECT_EQ(String_FindPosition("x", nullptr), -1);
    const char* text = "añb/c\\d";
    // The ñ takes two bytes, so 'b' is character 2 but byte 3.
    EXPECT_EQ(UTF8_FindSubstring(text, "b"), text + 3);
    EXPECT_EQ(UTF8_FindSubstring(text, "z"), nullptr);
    EXPECT_EQ(String_FindLastOfEither(text, '/', '\\'), text + 6);
    EXPECT_EQ(String_FindLastOfEither("abc", '/', '\\'), nullptr);
}

TEST(UTF8, CopiesAppendsAndReplaces) {
    char* out = nullptr;
    String_CopyChars(&out, "héllo", 1, 3);
    EXPECT_STREQ(out, "éll");
    // A start past the end is clamped to the terminator and gives an allocated empty text, not
    // null. The call also frees the "éll" from before.
    String_CopyChars(&out, "abc", 7, 2);
    EXPECT_STREQ(out, "");
    String_AppendAlloc(&out, "xy");
    String_AppendAlloc(&out, "é");
    EXPECT_STREQ(out, "xyé");
    struct Case {
        const char *text, *pattern, *replacement;
        bool all;
        const char* expected;
    } cases[] = {
        {"a.b.c", ".", "-", false, "a-b.c"}, {"a.b.c", ".", "", true, "abc"}, {"ñañ", "ñ", "n", true, "nan"},
        {"abc", "", "x", true, "abc"},       {"", "a", "b", true, ""},        {"abab", "ab", "abab", true, "abababab"},
    };
    for (const Case& c : cases) {
        String_Replace(&out, c.text, c.pattern, c.replacement, c.all);
        EXPECT_STREQ(out, c.expected) << c.text;
    }
    // A null text frees the last result and leaves out null, so nothing remains to be freed after
    // the loop.
    String_Replace(&out, nullptr, "a", "b", true);
    EXPECT_EQ(out, nullptr);
}

TEST(StringBuilder, GrowsAndKeepsItsText) {
    StringBuilder builder;
    EXPECT_STREQ(builder.Text(), "");
    std::string expected;
    // Each round adds 2 + 3 bytes, 1000 in the end, so the block has to grow repeatedly and carry
    // its contents over.
    for (int i = 0; i < 200; ++i) {
        builder.Append("ab");
        builder.AppendChar(0x20AC);
        expected += "ab\xE2\x82\xAC";
    }
    EXPECT_EQ(builder.length, static_cast<int32_t>(expected.size()));
    EXPECT_GT(builder.capacity, builder.length);
    EXPECT_EQ(builder.Text(), expected);
    char* end = builder.Reserve(10);
    EXPECT_EQ(end, builder.text + builder.length);
    // Room for the 10 bytes asked for and the NUL.
    EXPECT_GE(builder.capacity - builder.length, 11);
    char* text = builder.Release();
    EXPECT_EQ(text, expected);
    EXPECT_EQ(builder.text, nullptr);
    // Release has passed ownership to the test. The builder is empty but usable again, as the next
    // Append shows.
    Mem_Free(text);
    builder.Append("x");
    builder.Free();
    EXPECT_EQ(builder.capacity, 0);
    EXPECT_EQ(builder.length, 0);
}

}  // namespace
