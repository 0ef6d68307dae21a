#include <clocale>
#include <climits>
#include <cstring>

#include "Files/Function/FunctionTesting.h"

namespace {

struct TextCase {
    const char* name;
    std::vector<ScriptValue> args;
    const char* expected;
};

void ExpectTextCases(std::vector<TextCase> cases) {
    for (TextCase& c : cases) {
        EXPECT_EQ(CallText(c.name, c.args), c.expected) << c.name;
        FreeAll(c.args);
    }
}

TEST(StringBuiltins, PositionsCountCharactersNotBytes) {
    ExpectTextCases({
        {"string_copy", {S("héllo"), R(2), R(3)}, "éll"},
        {"string_copy", {S("abc"), R(0), R(2)}, "ab"},
        {"string_copy", {S("abc"), R(5), R(2)}, ""},
        {"string_copy", {S("abc"), R(2), R(-1)}, ""},
        {"string_char_at", {S("aéb"), R(2)}, "é"},
        {"string_char_at", {S("abc"), R(0)}, "a"},
        {"string_char_at", {S("abc"), R(4)}, ""},
        {"string_delete", {S("abc"), R(0), R(1)}, "abc"},
        {"string_delete", {S("abc"), R(2), R(10)}, "a"},
        {"string_delete", {S("añbc"), R(2), R(2)}, "ac"},
        {"string_delete", {S("abc"), R(2), R(0)}, "abc"},
        {"string_insert", {S("X"), S("abc"), R(10)}, "abcX"},
        {"string_insert", {S("X"), S("abc"), R(-4)}, "Xabc"},
        {"string_insert", {S("X"), S("ébc"), R(2)}, "éXbc"},
    });
    EXPECT_EQ(CallReal("string_length", {S("héllo")}), 5.0);
    EXPECT_EQ(CallReal("string_byte_length", {S("héllo")}), 6.0);
    EXPECT_EQ(CallReal("string_pos", {S("l"), S("héllo")}), 3.0);
    EXPECT_EQ(CallReal("string_pos", {S(""), S("abc")}), 0.0);
    EXPECT_EQ(CallReal("string_pos", {S("z"), S("abc")}), 0.0);
    EXPECT_EQ(CallReal("string_ord_at", {S("aé"), R(2)}), 0xE9);
    EXPECT_EQ(CallReal("string_ord_at", {S("ab"), R(3)}), -1.0);
    EXPECT_EQ(CallReal("ord", {S("€")}), 0x20AC);
    EXPECT_EQ(CallReal("ord", {S("")}), 0.0);
}

TEST(StringBuiltins, BytesAreReadAndSetByPosition) {
    EXPECT_EQ(CallReal("string_byte_at", {S("abc"), R(9)}), 99.0);  // past the end: the last byte
    EXPECT_EQ(CallReal("string_byte_at", {S("é"), R(1)}), 0xC3);
    EXPECT_EQ(CallReal("string_byte_at", {S(""), R(1)}), 0.0);
    EXPECT_EQ(CallText("string_set_byte_at", {S("abc"), R(2), R(0x158)}), "aXc");
    g_LastError.clear();
    EXPECT_EQ(CallText("string_set_byte_at", {S("abc"), R(4), R(65)}), "abc");
    EXPECT_THAT(g_LastError, ::testing::HasSubstr("string_set_byte_at : index beyond end of string"));
}

TEST(StringBuiltins, CountingAndReplacing) {
    EXPECT_EQ(CallReal("string_count", {S("aa"), S("aaaa")}), 3.0);  // overlapping occurrences
    // Overlaps resume one character on: a multi-byte match must not skip the next character.
    EXPECT_EQ(CallReal("string_count", {S("é"), S("éé")}), 2.0);
    EXPECT_EQ(CallReal("string_count", {S("éé"), S("ééé")}), 2.0);
    EXPECT_EQ(CallReal("string_count", {S(""), S("abc")}), 0.0);
    EXPECT_EQ(CallReal("string_count", {S("x"), S("")}), 0.0);
    ExpectTextCases({
        {"string_replace", {S("a.b.c"), S("."), S("-")}, "a-b.c"},
        {"string_replace_all", {S("a.b.c"), S("."), S("")}, "abc"},
        {"string_replace_all", {S("ééé"), S("é"), S("e")}, "eee"},
        {"string_replace_all", {S("aaa"), S("aa"), S("b")}, "ba"},
        {"string_replace_all", {S("abc"), S(""), S("x")}, "abc"},
        {"string_replace", {S(""), S("a"), S("b")}, ""},
        {"string_repeat", {S("ab"), R(3)}, "ababab"},
        {"string_repeat", {S("ab"), R(-1)}, ""},
    });
}

TEST(StringBuiltins, CaseAndCharacterClasses) {
    ExpectTextCases({
        {"string_upper", {S("héllo wörld 1")}, "HÉLLO WÖRLD 1"},
        {"string_lower", {S("ÀBC Ω")}, "àbc ω"},
        {"string_upper", {S("a😀b")}, "A😀B"},
        {"string_letters", {S("a1-B2é")}, "aB"},
        {"string_digits", {S("a1-B2é")}, "12"},
        {"string_lettersdigits", {S("a1-B2é")}, "a1B2"},
    });
    // Case mapping uses the locale per call: the process-wide locale is still "C".
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST(StringBuiltins, FormatPadsToTheRequestedWidth) {
    ExpectTextCases({
        {"string_format", {R(3.14159), R(4), R(2)}, "   3.14"},
        {"string_format", {R(12), R(3), R(0)}, " 12"},
        {"string_format", {R(-1.5), R(-3), R(1)}, "-1.5"},
        {"string_format", {S("text"), R(10), R(2)}, "text"},
    });
}

TEST(StringBuiltins, FormatWidthFromTheScriptIsBounded) {
    // Wider than any fixed buffer: the text is sized from the request.
    std::string wide = CallText("string_format", {R(1), R(300), R(0)});
    EXPECT_EQ(wide.size(), 300u);
    EXPECT_EQ(wide.back(), '1');
    std::string huge = CallText("string_format", {R(1), R(INT_MAX), R(INT_MAX)});
    EXPECT_LE(huge.size(), 200002u);
    EXPECT_EQ(huge.substr(huge.size() - 3), "000");
}

TEST(StringBuiltins, CharactersFromCodes) {
    std::string euro = CallText("chr", {R(0x20AC)});
    EXPECT_EQ(euro, "\xE2\x82\xAC");
    EXPECT_EQ(CallText("chr", {R(0)}), "");
    EXPECT_EQ(CallText("chr", {R(0x1F600)}).size(), 4u);
    std::string ansi = CallText("ansi_char", {R(200)});
    ASSERT_EQ(ansi.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(ansi[0]), 200);
    EXPECT_EQ(CallText("ansi_char", {R(256)}), "");
}

TEST(StringBuiltins, TextFormsAndHashNewlines) {
    ExpectTextCases({
        {"string_hash_to_newline", {S("a#b\\#c")}, "a\r\nb\\#c"},
        {"string_hash_to_newline", {S("#é#")}, "\r\né\r\n"},
        {"string_hash_to_newline", {R(12)}, "12"},
        {"string", {R(3)}, "3"},
        {"string", {R(1.5)}, "1.50"},
        {"string", {S("as is")}, "as is"},
        {"string", {ScriptValue()}, "undefined"},
    });
}

}  // namespace
