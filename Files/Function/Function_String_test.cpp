#include <clocale>
#include <climits>
#include <cstring>

#include "Files/Function/FunctionTesting.h"
#include "Files/Support/Support_Locale.h"
#include "Files/Support/Support_UTF8.h"

#include <algorithm>
#include <cwctype>
#include <random>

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

// The character-indexed built-ins find their places from what a string's record keeps (its shape
// and the last place asked); each answer must be the one the plain walk from the start gives. The
// texts hold every kind of character and the broken sequences the decoder reads its own way; each
// is asked in order, backwards and in a shuffled order through one value, so the kept place is
// reused every way.
namespace plain {
std::string CharAt(const char* text, int32_t position) {
    const char* at = UTF8_Advance(text, std::max(position - 1, 0));
    const char* next = at;
    if (*at) UTF8_DecodeChar(&next);
    return std::string(at, next);
}
double OrdAt(const char* text, int32_t position) {
    const char* at = UTF8_Advance(text, std::max(position - 1, 0));
    return *at ? static_cast<double>(UTF8_DecodeChar(&at)) : -1.0;
}
std::string Copy(const char* text, int32_t start, int32_t count) {
    char* out = nullptr;
    String_CopyChars(&out, text, std::max(start, 1) - 1, std::max(count, 0));
    std::string copy = out;
    Mem_Free(out);
    return copy;
}
std::string Delete(const char* text, int32_t position, int32_t count) {
    const int64_t start = static_cast<int64_t>(position) - 1;
    if (count <= 0 || start < 0 || start >= UTF8_Length(text)) return text;
    const char* from = UTF8_Advance(text, static_cast<int32_t>(start));
    return std::string(text, from) + UTF8_Advance(from, count);
}
std::string Insert(const char* piece, const char* text, int32_t position) {
    const char* at = UTF8_Advance(text, std::max(position - 1, 0));
    return std::string(text, at) + piece + at;
}
template <bool Upper>
std::string MapCase(const char* text) {
    std::string out;
    for (const char* p = text; *p;) {
        uint32_t c = UTF8_DecodeChar(&p);
        if (c <= 0xFFFF) {
            const auto w = static_cast<wint_t>(c);
            if (Upper && iswlower_l(w, Locale_User())) c = towupper_l(w, Locale_User()) & 0xFFFF;
            if (!Upper && iswupper_l(w, Locale_User())) c = towlower_l(w, Locale_User()) & 0xFFFF;
        }
        char bytes[4];
        char* end = bytes;
        UTF8_EncodeChar(&end, c);
        out.append(bytes, end);
    }
    return out.substr(0, out.find('\0'));  // a character that decodes to 0 ends the text
}
}  // namespace plain

TEST(StringBuiltins, IndexedCharactersAnswerAsTheWalkFromTheStart) {
    const char* const texts[] = {
        "",
        "abc",
        "h\xC3\xA9llo w\xC3\xB6rld",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E text",
        "emoji \xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E!",
        "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z",
        "\x80"
        "abc",                            // a stray continuation byte
        "ab\xC3",                         // a sequence cut short by the end
        "a\xC3(b\xE6\x97x",               // sequences missing continuation bytes
        "\xC0\x81x\xE0\x81\xA1y",         // overlong forms of 1 and of 'a'
        "\xF8\x88\x80\x80\x80z\xFF\xFE",  // leads no encoder writes
        "\xC3\xA9t\xE9t\xE9",             // UTF-8 and Latin-1 mixed
        "ABC\xC3\x89 xyz \xC3\x9F\xC4\xB0",
    };
    std::mt19937 random(7);
    for (const char* text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        const int32_t chars = UTF8_Length(text);
        ScriptValue held = S(text);  // one record through every call below
        EXPECT_EQ(CallReal("string_length", {held}), chars);
        std::vector<int32_t> order;
        for (int32_t position = -1; position <= chars + 2; ++position) order.push_back(position);
        std::vector<int32_t> asked = order;
        asked.insert(asked.end(), order.rbegin(), order.rend());
        std::shuffle(order.begin(), order.end(), random);
        asked.insert(asked.end(), order.begin(), order.end());
        for (int32_t position : asked) {
            ASSERT_EQ(CallText("string_char_at", {held, R(position)}), plain::CharAt(text, position)) << position;
            ASSERT_EQ(CallReal("string_ord_at", {held, R(position)}), plain::OrdAt(text, position)) << position;
            for (int32_t count : {-1, 0, 1, 2, 3, chars + 1}) {
                ASSERT_EQ(CallText("string_copy", {held, R(position), R(count)}), plain::Copy(text, position, count))
                    << position << " " << count;
                ASSERT_EQ(CallText("string_delete", {held, R(position), R(count)}),
                          plain::Delete(text, position, count))
                    << position << " " << count;
            }
            ASSERT_EQ(CallText("string_insert", {S("\xC3\xA9"), held, R(position)}),
                      plain::Insert("\xC3\xA9", text, position))
                << position;
        }
        // Every piece of one to three characters, the whole text and a few that are not in it,
        // looked for in it; and the text looked for in each of the other texts.
        std::vector<std::string> patterns = {"", "a", "\xC3", "\x81", "\xC3\xA9", "z!", text, std::string(text) + "x"};
        for (int32_t start = 1; start <= chars; ++start) {
            for (int32_t count = 1; count <= 3; ++count) patterns.push_back(plain::Copy(text, start, count));
        }
        for (const std::string& pattern : patterns) {
            ASSERT_EQ(CallReal("string_pos", {S(pattern.c_str()), held}),
                      String_FindPosition(pattern.c_str(), text) + 1)
                << ::testing::PrintToString(pattern);
        }
        for (const char* other : texts) {
            ASSERT_EQ(CallReal("string_pos", {held, S(other)}), String_FindPosition(text, other) + 1)
                << ::testing::PrintToString(std::string(other));
        }
        EXPECT_EQ(CallText("string_upper", {held}), plain::MapCase<true>(text));
        EXPECT_EQ(CallText("string_lower", {held}), plain::MapCase<false>(text));
        ScriptValue_Free(&held);
    }
    // A number is read as its text.
    EXPECT_EQ(CallText("string_char_at", {R(12345), R(2)}), "2");
    EXPECT_EQ(CallReal("string_pos", {R(3), R(12345)}), 3.0);
    EXPECT_EQ(CallText("string_copy", {R(12345), R(2), R(2)}), "23");
}

// A long text walked by index one character after another, and back: each answer is the plain
// walk's (the kept place moves one character at a time).
TEST(StringBuiltins, LongTextsWalkedByIndexAnswerAsTheWalkFromTheStart) {
    std::string text;
    for (int32_t i = 0; i < 3000; ++i) text += i % 3 == 0 ? "\xC3\xA9" : i % 3 == 1 ? "x" : "\xF0\x9F\x98\x80";
    ScriptValue held = S(text.c_str());
    const int32_t chars = UTF8_Length(text.c_str());
    for (int32_t position = 1; position <= chars; ++position)
        ASSERT_EQ(CallText("string_char_at", {held, R(position)}), plain::CharAt(text.c_str(), position));
    for (int32_t position = chars; position >= 1; position -= 7)
        ASSERT_EQ(CallReal("string_ord_at", {held, R(position)}), plain::OrdAt(text.c_str(), position));
    EXPECT_EQ(CallReal("string_pos", {S("x\xF0\x9F\x98\x80\xC3\xA9x"), held}),
              String_FindPosition("x\xF0\x9F\x98\x80\xC3\xA9x", text.c_str()) + 1);
    ScriptValue_Free(&held);
}

}  // namespace
