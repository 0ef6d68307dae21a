/*
 * Checks how script values become numbers, bools, pointers and texts, from the text readers up to
 * the fetching of builtin arguments, and how result arrays are built. Where a test covers both,
 * the fatal message is matched first and the fallback is then read under a QuietErrors object. The
 * argument tests share the current builtin name, set before each one, and the scratch text area,
 * emptied after each one. Strings and arrays made by a test are freed by it.
 */
#include "Files/Code/ValueConvert.h"

#include <cmath>
#include <cstring>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/ScratchText.h"
#include "Files/Code/StringParse.h"
#include "Files/Code/ValueTesting.h"
#include "Files/javascript/JS_Object.h"

TEST(StringParse, ReadsLeadingNumbersAndFlags) {
    struct Case {
        const char* text;
        bool parsed;
        bool value;
    } bools[] = {
        {"TRUE", true, true}, {"false", true, false}, {"0.6", true, true},
        {"0.5", true, false}, {"yes", false, false},  {"2 apples", true, true},
    };
    for (const Case& c : bools) {
        // Starts from the opposite answer, so the check proves that the reader writes its result
        // even on failure: "yes" must turn true into false.
        bool value = !c.value;
        EXPECT_EQ(String_ToBool(c.text, &value), c.parsed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int32_t i;
    EXPECT_TRUE(String_ToInt32("42abc", &i));
    EXPECT_EQ(i, 42);
    EXPECT_FALSE(String_ToInt32("abc", &i));
    // Too large for 32 bits, yet it counts as read and is clamped to INT32_MAX rather than
    // refused.
    EXPECT_TRUE(String_ToInt32("99999999999", &i));
    EXPECT_EQ(i, INT32_MAX);
    bool failed;
    // With reporting off, failure shows only in the flag; the same kind of failure below is fatal
    // with reporting on.
    EXPECT_EQ(String_ToRealChecked("12.5kg", false, &failed), 12.5);
    EXPECT_FALSE(failed);
    EXPECT_EQ(String_ToInt64Checked("x", false, &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_FATAL(String_ToRealChecked("x", true, &failed), "unable to convert string \"x\" to float");
}

TEST(ValueConvert, ConvertsEveryConvertibleKind) {
    ScriptValue s42 = TestString("42abc"), sTrue = TestString("True"), s07 = TestString("0.7"), sHex = TestString("ff");
    // 0.5 itself is false and 0.51 true, which pins the strict limit.
    EXPECT_FALSE(ScriptValue_ToBool(ScriptValue::Real(0.5)));
    EXPECT_TRUE(ScriptValue_ToBool(ScriptValue::Real(0.51)));
    EXPECT_TRUE(ScriptValue_ToBool(sTrue));
    EXPECT_TRUE(ScriptValue_ToBool(s07));
    EXPECT_FALSE(ScriptValue_ToBool(ScriptValue::Int32(0)));
    EXPECT_EQ(ScriptValue_ToInt32(ScriptValue::Real(-2.9)), -2);
    EXPECT_EQ(ScriptValue_ToInt32(s42), 42);
    EXPECT_EQ(ScriptValue_ToInt32(ScriptValue::Int64(0x100000001LL)), 1);
    EXPECT_EQ(ScriptValue_ToInt32(ScriptValue::Real(NAN)), 0);
    EXPECT_EQ(ScriptValue_ToInt64(ScriptValue::Real(1e30)), INT64_MAX);  // saturates, no trap
    EXPECT_EQ(ScriptValue_ToInt64(ScriptValue::Int32(-5)), -5);
    EXPECT_EQ(ScriptValue_ToReal(ScriptValue::Int64(1LL << 53)), 9007199254740992.0);
    EXPECT_EQ(ScriptValue_ToPtr(sHex), 255);
    EXPECT_EQ(ScriptValue_ToReal(s42), 42);
    // A string without a record or text is 0 without an error.
    ScriptValue empty;
    // Set by hand to get a string kind with a null record.
    empty.kind = VALUE_STRING;
    empty.str = nullptr;
    // Made only now, so that Seen() covers just the conversions that must raise no error.
    QuietErrors quiet;
    EXPECT_EQ(ScriptValue_ToReal(empty), 0);
    EXPECT_FALSE(ScriptValue_ToBool(ScriptValue::Undefined()));
    EXPECT_FALSE(quiet.Seen());
    for (ScriptValue* v : {&s42, &sTrue, &s07, &sHex}) ScriptValue_Free(v);
}

TEST(ValueConvert, RefusedKindsAreFatalWithTheirMessage) {
    ScriptValue array = TestArray({1});
    ScriptValue word = TestString("word");
    // The null kind has no case of its own in the conversions and so falls to the message with the
    // kind number.
    ScriptValue null = ScriptValue::Null();
    EXPECT_FATAL(ScriptValue_ToReal(array), "REAL argument is array");
    EXPECT_FATAL(ScriptValue_ToReal(ScriptValue::Undefined()), "REAL argument is undefined");
    EXPECT_FATAL(ScriptValue_ToInt32(ScriptValue::Unset()), "I32 argument is unset");
    EXPECT_FATAL(ScriptValue_ToInt64(null), "I64 argument incorrect type 12");
    EXPECT_FATAL(ScriptValue_ToBool(ScriptValue::Ptr(nullptr)), "bool argument is ptr");
    EXPECT_FATAL(ScriptValue_ToReal(word), "unable to convert string \"word\" to number");
    EXPECT_FATAL(ScriptValue_ToPtr(ScriptValue::Undefined()), "PTR argument is undefined");

    QuietErrors quiet;  // while probed quietly the fallback is 0
    EXPECT_EQ(ScriptValue_ToInt32(array), 0);
    // The fallback alone could be mistaken for a real 0, so the recorded error is checked as well.
    EXPECT_TRUE(quiet.Seen());
    ScriptValue_Free(&array);
    ScriptValue_Free(&word);
}

// The whole text has to fit the grammar, so "5x" is NaN here although the leading-number readers
// above would take the 5.
TEST(ValueConvert, ToNumberFollowsTheObjectModelGrammar) {
    struct Case {
        const char* text;
        double expected;  // NaN means NaN
    } cases[] = {
        {"  12 ", 12},
        {"0x1F", 31},
        {"0X10", 16},
        {"-Infinity", -INFINITY},
        {"+Infinity", INFINITY},
        {"1e3", 1000},
        {".5", 0.5},
        {"-2.5e-1", -0.25},
        {"", 0},
        {"5x", NAN},
        {"inf", NAN},
        {"0x", NAN},
        {"1e", NAN},
        {"0x1G", NAN},
        {"- 1", NAN},
        {"nan", NAN},
    };
    for (const Case& c : cases) {
        ScriptValue text = TestString(c.text);
        ScriptValue out;
        EXPECT_EQ(F_JS_ToNumber(&out, &text), 0) << c.text;
        EXPECT_EQ(out.kind, VALUE_REAL);
        // NaN is unequal to itself, so EXPECT_EQ on the doubles would fail; comparing the bits
        // also pins the exact pattern.
        if (std::isnan(c.expected)) {
            uint64_t bits;
            std::memcpy(&bits, &out.real, sizeof bits);
            EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull) << c.text;
        } else {
            EXPECT_EQ(out.real, c.expected) << c.text;
        }
        ScriptValue_Free(&text);
    }
}

TEST(ValueConvert, KindNamesMaskTheMarkerBits) {
    ScriptValue marked = ScriptValue::Real(3);
    // A data-structure marker shares the kind word with the kind, so the name lookup must mask it
    // off first.
    marked.kind |= KIND_MARK_LIST;
    EXPECT_STREQ(ScriptValue_KindName(marked), "number");
    EXPECT_STREQ(ScriptValue_KindName(ScriptValue::Int64(1)), "int64");
    EXPECT_STREQ(ScriptValue_KindName(ScriptValue::Bool(true)), "bool");
    EXPECT_STREQ(ScriptValue_KindName(ScriptValue::Unset()), "unknown");
}

class ArgumentFetch : public ::testing::Test {
protected:
    // The name appears at the start of the argument error messages.
    void SetUp() override { Builtin_SetCurrentName("test_builtin"); }
    // Drops the texts that VLGetString placed in the scratch area, so that one test's texts do not
    // pile up in the next.
    void TearDown() override { ScratchText_Reset(); }
};

TEST_F(ArgumentFetch, NumbersFromEveryNumericKind) {
    ScriptValue args[] = {ScriptValue::Real(-1),   ScriptValue::Int32(7), ScriptValue::Int64(0x100000002LL),
                          ScriptValue::Bool(true), TestString("5"),       TestString("5x")};
    EXPECT_EQ(VLGetReal(args, 0), -1);
    EXPECT_EQ(VLGetUint32(args, 0), 0xFFFFFFFFu);
    EXPECT_EQ(VLGetInt32(args, 1), 7);
    EXPECT_EQ(VLGetInt32(args, 2), 2);
    EXPECT_EQ(VLGetInt64(args, 2), 0x100000002LL);
    EXPECT_TRUE(VLGetBool(args, 3));
    EXPECT_EQ(VLGetReal(args, 4), 5);
    EXPECT_EQ(VLGetFloat(args, 4), 5.0f);
    EXPECT_TRUE(std::isnan(VLGetReal(args, 5)));  // the number conversion rejects trailing letters
    EXPECT_FALSE(VLGetBool(args, 0));
    ScriptValue undefined;
    EXPECT_FALSE(VLGetBool(&undefined, 0));
    ScriptValue_Free(&args[4]);
    ScriptValue_Free(&args[5]);
}

TEST_F(ArgumentFetch, TypeErrorsNameTheBuiltinPositionAndKind) {
    ScriptValue args[] = {TestString("-5"), TestString("5x"), ScriptValue::Bool(true), TestString("s"),
                          ScriptValue::Undefined()};
    // Positions in the messages count from 1, the index from 0. "-5" is refused by type, whereas
    // the plain "5" in the test above converts.
    EXPECT_FATAL(VLGetReal(args, 0), "test_builtin argument 1 incorrect type (string) expecting a Number (VLGR)");
    EXPECT_FATAL(VLGetInt32(args, 1),
                 "test_builtin argument 2 unable to convert to integer from provided string (5x), result is nan");
    EXPECT_FATAL(VLGetPtr(args, 2), "test_builtin argument 3 incorrect type (bool) expecting a Number or Pointer");
    EXPECT_FATAL(VLGetBool(args, 3), "test_builtin argument 4 incorrect type (string) expecting a Number (VLGB)");
    EXPECT_FATAL(VLGetString(args, 4), "test_builtin argument 5 incorrect type (undefined) expecting a String (VLGS)");
    EXPECT_FATAL(VLGetInt64(args, 4), "test_builtin argument 5 incorrect type (undefined) expecting a Number");

    QuietErrors quiet;
    // VLGetPtr falls back to -1, VLGetInt32 to 0 and VLGetString to an empty text.
    EXPECT_EQ(VLGetPtr(args, 2), -1);
    EXPECT_EQ(VLGetInt32(args, 1), 0);
    EXPECT_STREQ(VLGetString(args, 4), "");
    EXPECT_TRUE(quiet.Seen());
    // Stops before the undefined value, which holds nothing to free.
    for (int i = 0; i < 4; ++i) ScriptValue_Free(&args[i]);
}

TEST_F(ArgumentFetch, StringsStayValidWhileTheScratchAreaGrows) {
    ScriptValue args[] = {ScriptValue::Real(3), ScriptValue::Real(2.5), ScriptValue::Int64(-9), ScriptValue()};
    args[3].kind = VALUE_STRING;
    args[3].str = nullptr;
    const char* three = VLGetString(args, 0);
    const char* half = VLGetString(args, 1);
    EXPECT_STREQ(VLGetString(args, 3), "");
    // Push the area through several growths; texts handed out earlier must not move.
    std::vector<const char*> more;
    for (int i = 0; i < 2000; ++i) more.push_back(VLGetString(args, 2));
    EXPECT_STREQ(three, "3");
    // A real with a fraction is written with two decimals, a whole one without any.
    EXPECT_STREQ(half, "2.50");
    EXPECT_STREQ(more.front(), "-9");
    EXPECT_STREQ(more.back(), "-9");
    // Read before the reset, to show that the space gained by growth survives it.
    size_t grown = ScratchText_Capacity();
    ScratchText_Reset();
    EXPECT_EQ(ScratchText_Capacity(), grown);  // emptying keeps the memory in one block
}

TEST(ResultArrays, MakeOneRowOfNumbersOrStrings) {
    ScriptValue numbers;
    ScriptValue_MakeRealArray(&numbers, {1, 2, 3});
    ASSERT_TRUE(numbers.IsArray());
    EXPECT_EQ(numbers.arr->rowCount, 1);
    EXPECT_EQ(numbers.arr->rows[0].length, 3);
    EXPECT_EQ(numbers.arr->rows[0].items[2].real, 3);
    EXPECT_EQ(numbers.arr->owner, &numbers);

    ScriptValue mixed;
    // Each entry is a number with a null text, or a text whose number is ignored.
    ScriptValue_MakeMixedArray(&mixed, {{1, nullptr}, {0, "two"}});
    EXPECT_EQ(mixed.arr->rows[0].items[0].real, 1);
    EXPECT_STREQ(ScriptValue_GetCString(&mixed.arr->rows[0].items[1]), "two");
    // One reference means that the array alone holds the new string.
    EXPECT_EQ(mixed.arr->rows[0].items[1].str->refCount, 1);
    ScriptValue_Free(&numbers);
    ScriptValue_Free(&mixed);
}
