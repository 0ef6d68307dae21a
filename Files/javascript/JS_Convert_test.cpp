/*
 * Checks the conversions between script values, numbers and text against tables of expected
 * results. Text and ToNumber feed one table of texts through F_JS_ToNumber, and that table runs
 * twice: under the current locale and under one with a decimal comma, which CommaLocale sets and
 * takes back. ToStringOf does the opposite direction for the number table. The last tests call the
 * shortest-digits formatter directly, first at its buffer limits and then on a million
 * pseudo-random doubles that must read back bit for bit.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "Files/Code/CompiledInterface.h"
#include "Files/Code/ValueConvert.h"
#include "Files/javascript/JS_NumberText.h"
#include "Files/javascript/JS_Object.h"
#include "host/os/CNumber.h"
#include "tests/support/RunnerTest.h"

namespace {

// The caller frees the returned value.
ScriptValue Text(const char* text) {
    ScriptValue value;
    ScriptValue_InitString(&value, text);
    return value;
}

double ToNumber(const char* text) {
    ScriptValue value = Text(text);
    ScriptValue number;
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // double cannot do.
    EXPECT_EQ(F_JS_ToNumber(&number, &value), CONV_DONE) << text;
    ScriptValue_Free(&value);
    EXPECT_EQ(number.Kind(), VALUE_REAL);
    return number.real;
}

struct TextCase {
    const char* text;
    double number;  // NaN: not a number
};

// The rows sit on the edges of the grammar. "1,5" matters most under the comma locale, where a
// parser that follows the locale would read 1.5; "inf" is a spelling the C library parser accepts
// but this grammar does not.
const TextCase kTexts[] = {
    {" 12 ", 12},
    {"12px", NAN},
    {"", 0},
    {"   ", 0},
    {"\t\n\u00a0\u2028 7 \u3000", 7},
    {"0x1A", 26},
    {"0X1a", 26},
    {"0x", NAN},
    {"0xFFFFFFFF", 4294967295.0},
    {"-0x1A", NAN},
    {"Infinity", INFINITY},
    {"+Infinity", INFINITY},
    {"-Infinity", -INFINITY},
    {"Infinityx", NAN},
    {"inf", NAN},
    {"1e3", 1000},
    {"1e", NAN},
    {".5", 0.5},
    {"-.5e-1", -0.05},
    {"+12.25", 12.25},
    {"1X5", NAN},
    {"1,5", NAN},
    {".", NAN},
    {"-", NAN},
    {"abc", NAN},
};

void ExpectTextTable() {
    for (const TextCase& c : kTexts) {
        const double got = ToNumber(c.text);
        // NaN is unequal to itself, so those rows need a test of their own instead of EXPECT_EQ.
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(got)) << "\"" << c.text << "\" gave " << got;
        } else {
            EXPECT_EQ(got, c.number) << "\"" << c.text << "\"";
        }
    }
}

// Switches LC_ALL to a locale whose decimal separator is a comma for the scope; false when the
// machine has none.
class CommaLocale {
public:
    CommaLocale() {
        const char* old = std::setlocale(LC_ALL, nullptr);
        // The name is copied at once because a later setlocale call may overwrite the string it
        // returned.
        m_saved = old ? old : "C";
        if (Try("de_DE.UTF-8") || Try("de_DE.utf8")) return;
        // The build makes one of its own when the system has none.
        setenv("LOCPATH", RUNNER_BUILD_DIR "/locale", 1);
        if (Try("de_DE.UTF-8")) return;
        unsetenv("LOCPATH");
        for (const char* name : {"fr_FR.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
            if (Try(name)) return;
        }
    }
    ~CommaLocale() {
        // Puts the old locale back even when a test leaves early, for instance through a failed
        // ASSERT.
        std::setlocale(LC_ALL, m_saved.c_str());
        unsetenv("LOCPATH");
    }
    bool active() const { return m_active; }

private:
    bool Try(const char* name) {
        if (!std::setlocale(LC_ALL, name)) return false;
        // A locale that loads may still use a point, which would make the test prove nothing. Such
        // a locale is undone before the next name is tried.
        if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
            std::setlocale(LC_ALL, m_saved.c_str());
            return false;
        }
        m_active = true;
        return true;
    }
    std::string m_saved;
    bool m_active = false;
};

std::string ToStringOf(double x) {
    ScriptValue number = ScriptValue::Real(x);
    ScriptValue text;
    EXPECT_EQ(F_JS_ToString(&text, &number), CONV_DONE);
    // A null text becomes "", so the comparison fails with a message instead of building a string
    // from null.
    std::string result = ScriptValue_GetCString(&text) ? ScriptValue_GetCString(&text) : "";
    ScriptValue_Free(&text);
    return result;
}

// Digits of a number's text without the exponent and without leading or trailing zeros.
int SignificantDigits(const char* text) {
    std::string digits;
    for (const char* c = text; *c && *c != 'e'; ++c) {
        if (*c >= '0' && *c <= '9') digits += *c;
    }
    // With "0.0015" the digits collected are 00015; the first nonzero is at index 3 and the last
    // at 4, which makes 2. A text of zeros alone has no such index and counts as 0.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

}  // namespace

class Conversions : public RunnerTest {};

TEST_F(Conversions, TextsReadAsNumbersByTheGrammar) { ExpectTextTable(); }

TEST_F(Conversions, TextsReadTheSameUnderACommaDecimalLocale) {
    CommaLocale locale;
    // Skipping keeps a machine without such a locale from reporting a failure, and shows that
    // nothing was checked.
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma on this machine";
    ExpectTextTable();
    EXPECT_EQ(ToStringOf(0.5), "0.5");
}

TEST_F(Conversions, IntegerConversionsWrapAndTruncate) {
    struct Case {
        double in;
        double int32;
        double uint32;
    } cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0},
        {4294967296.0, 0, 0},
        {-1, -1, 4294967295.0},
        {-1.5, -1, 4294967295.0},
        {NAN, 0, 0},
        {INFINITY, 0, 0},
        {9.3e18, 0, 0},  // beyond 2^63
        {4294967301.7, 5, 5},
    };
    // Each row goes through both conversions, which share their low 32 bits. The row 4294967301.7
    // is 2^32 + 5 with a fraction and must give 5 both ways; -1.5 must be cut to -1, not lowered
    // to -2.
    for (const Case& c : cases) {
        ScriptValue in = ScriptValue::Real(c.in), out;
        ASSERT_EQ(F_JS_ToInt32(&out, &in), CONV_DONE);
        EXPECT_EQ(out.real, c.int32) << c.in;
        ASSERT_EQ(F_JS_ToUint32(&out, &in), CONV_DONE);
        EXPECT_EQ(out.real, c.uint32) << c.in;
    }
    ScriptValue minusInfinity = ScriptValue::Real(-INFINITY), minusHalf = ScriptValue::Real(-0.5);
    EXPECT_EQ(F_JS_ToInteger(&minusInfinity), -INFINITY);
    const double zero = F_JS_ToInteger(&minusHalf);
    EXPECT_EQ(zero, 0.0);
    // The comparison above cannot tell -0 from 0, so the sign bit is tested separately.
    EXPECT_TRUE(std::signbit(zero));
}

TEST_F(Conversions, TypeNames) {
    ScriptValue function;
    ScriptValue_NewScriptRef(&function);
    ScriptValue object;
    JS_MakePlainObject(&object);
    ScriptValue text = Text("x");
    struct Case {
        ScriptValue value;
        const char* name;
    } cases[] = {
        {function, "function"},
        {ScriptValue::Null(), "object"},
        {object, "object"},
        {JS_ObjectValue(nullptr), "object"},
        {ScriptValue::Int64(5), "number"},
        {ScriptValue::Int32(5), "number"},
        {ScriptValue::Real(5), "number"},
        {text, "string"},
        {ScriptValue::Undefined(), "undefined"},
        {ScriptValue::Unset(), "undefined"},
        {ScriptValue::Bool(true), "boolean"},
        {ScriptValue::Ptr(nullptr), "[[unknown]]"},
    };
    // A null value and an object value with a null pointer are separate rows, since they reach
    // "object" by different cases.
    for (const Case& c : cases) EXPECT_STREQ(JS_TypeName(&c.value), c.name) << c.name;
    ScriptValue_Free(&text);
}

TEST_F(Conversions, WhiteSpaceSetIsExactlyTheListedOnes) {
    // 0xE000 lies inside the wide range from 0xD800 to 0xF8FF and 0x0903 is a range of one, so
    // both shapes of table entry are tried.
    for (uint32_t c : {9u, 10u, 11u, 12u, 13u, 32u, 0xA0u, 0x2028u, 0x2029u, 0x3000u, 0xFEFFu, 0x0903u, 0xE000u})
        EXPECT_TRUE(JS_IsWhiteSpace(c)) << std::hex << c;
    for (uint32_t c : {0u, 8u, 14u, 31u, 97u, 0x85u, 0x9Fu, 0x0300u, 0x4E00u}) EXPECT_FALSE(JS_IsWhiteSpace(c)) << c;
}

TEST_F(Conversions, NumbersToTextTable) {
    // Neighbouring rows pin where the notation changes: 1e-6 is still written out while 1e-7 takes
    // an exponent.
    struct Case {
        double number;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {9007199254740992.0, "9007199254740992"},
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {1e-6, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {123.456, "123.456"},
        {NAN, "NaN"},
        {-INFINITY, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToStringOf(c.number), c.text) << c.text;
    ScriptValue five = ScriptValue::Int32(5), text;
    F_JS_ToString(&text, &five);
    EXPECT_STREQ(ScriptValue_GetCString(&text), "5");
    ScriptValue_Free(&text);
}

TEST_F(Conversions, NumberTextNeedsItsBuffer) {
    char buffer[256];
    const double small = 1.0;
    // The text "1" needs two bytes, yet 9 is refused and 10 accepted: the formatter asks for room
    // beyond the text itself.
    EXPECT_EQ(Dtoa_FormatShortest(buffer, &small, 0, 9), nullptr);
    char* end = Dtoa_FormatShortest(buffer, &small, 0, 10);
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(buffer, "1");
    // The returned pointer stands on the terminator, one past the last character.
    EXPECT_EQ(end, buffer + 1);
    // Twenty digits of plain notation do not fit in 16 bytes.
    const double wide = 1.5e21;
    EXPECT_EQ(Dtoa_FormatShortest(buffer, &wide, 0, 16), nullptr);
    const double third = 1.0 / 3.0;
    ASSERT_NE(Dtoa_FormatShortest(buffer, &third, 3, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "0.333");
}

// The shortest text reads back as the same double and never needs more digits than %.17g.
TEST_F(Conversions, RandomDoublesRoundTripThroughTheirShortestText) {
    // The fixed seed gives the same sequence on every run, so a failing value can be found again.
    std::mt19937_64 random(20261214);
    char buffer[256];
    for (int i = 0; i < 1000000; ++i) {
        // Random bits rather than random values spread the numbers over the whole exponent range,
        // subnormals included.
        uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x) || x == 0.0) continue;
        ASSERT_NE(Dtoa_FormatShortest(buffer, &x, 0, sizeof buffer), nullptr);
        char* end = nullptr;
        const double back = HostOs_ParseDecimal(buffer, &end);
        ASSERT_EQ(*end, '\0') << buffer;
        // Comparing bytes demands the identical double, with no tolerance.
        ASSERT_EQ(std::memcmp(&back, &x, sizeof x), 0) << buffer;
        char reference[64];
        // Seventeen significant digits are enough to identify a double, which makes this count an
        // upper bound for the shortest text.
        std::snprintf(reference, sizeof reference, "%.17g", x);
        const int digits = SignificantDigits(buffer);
        const int referenceDigits = SignificantDigits(reference);
        ASSERT_LE(digits, referenceDigits) << buffer << " against " << reference;
    }
}
