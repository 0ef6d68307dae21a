// Array.prototype: the element-store methods, the methods over named properties, and the sort.
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_ArraySort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_StandardTesting.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

// What the test callbacks saw and answer.
std::vector<double> g_visited;
// SetUp puts this back to 0, so a test that never sets it gets a falsy answer from AnswerConstant.
// SortOrders sets it anew for each of its cases.
double g_constantAnswer = 0;
int g_getterCalls = 0;

// A value of a kind other than real or bool comes out as NaN, which equals nothing, so an
// EXPECT_EQ on the result fails instead of passing by accident on a wrong kind. Bools share the
// real field and read as 1 or 0, which is how the tables can expect 1 for true.
double Num(const ScriptValue& v) { return v.Kind() == VALUE_REAL || v.Kind() == VALUE_BOOL ? v.real : NAN; }

// The answer is ten times the index, so map shows which index each result came from, and index 0
// gives the one falsy answer, which filter relies on to drop an element.
void RecordIndex(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_visited.push_back(argc > 1 ? Num(args[1]) : -1);
    result = ScriptValue::Real(Num(args[1]) * 10);
}
void AnswerConstant(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue::Real(g_constantAnswer);
}
// The difference of the two numbers serves as the order: 10 against 9 answers 1, so 10 goes after
// 9.
void Ascending(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Real(Num(args[0]) - Num(args[1]));
}
void Sum(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Real(Num(args[0]) + Num(args[1]));
}
// Joins the texts of its first two arguments, left before right. Under reduceRight the first is
// the text gathered so far, so the result spells out the order in which the elements were visited.
void Concatenate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    std::string text;
    for (int i = 0; i < 2; ++i) {
        ScriptValue piece;
        F_JS_ToString(&piece, &args[i]);
        const char* part = ScriptValue_GetCString(&piece);
        text += part ? part : "";
        ScriptValue_Free(&piece);
    }
    ScriptValue_SetString(&result, text.c_str());
}

class ArrayMethods : public StandardObjectsTest {
protected:
    // The callbacks are plain functions that can report only through globals, so what one test
    // left there has to be cleared before the next one runs.
    void SetUp() override {
        StandardObjectsTest::SetUp();
        g_visited.clear();
        g_constantAnswer = 0;
        g_getterCalls = 0;
    }
    ScriptValue Native(TRoutine entry) {
        ScriptValue function = JS_ObjectValue(JS_NewNativeFunction(entry, 2));
        Keep(function);
        return function;
    }
    // Array.prototype's method called with another object as this.
    static ScriptValue Apply(const ScriptValue& self, const char* method, std::vector<ScriptValue> args = {}) {
        // The method is looked up on Array.prototype itself, because self may be a plain object
        // that does not inherit it. The arguments arrive by value and are freed here once the call
        // is over.
        ScriptValue function, result;
        JS_Get(g_JSPrototypes.array, &function, method);
        JS_CallFunction(self.obj, &result, static_cast<CScriptRef*>(function.obj), static_cast<int>(args.size()),
                        args.data());
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return result;
    }
    static double LengthOf(const ScriptValue& object) {
        ScriptValue length;
        JS_Get(object.obj, &length, "length");
        return Num(length);
    }
};

// Writing index 5 of a two-element array fills 2, 3 and 4 with undefined (shown as u), not with
// missing elements (shown as _), and the length becomes 5 + 1 = 6. Writing index 2, right at the
// end, opens no gap.
TEST_F(ArrayMethods, WritingPastTheEndLeavesTheGapUndefined) {
    ScriptValue two = Numbers({1, 2});
    const ScriptValue nine = ScriptValue::Real(9);
    ASSERT_TRUE(JS_Array_SetElement(JS_ElementStore(two.obj), 5, &nine));
    EXPECT_EQ(Elements(two), "1 2 u u u 9");
    EXPECT_EQ(LengthOf(two), 6);

    ScriptValue adjacent = Numbers({1, 2});
    ASSERT_TRUE(JS_Array_SetElement(JS_ElementStore(adjacent.obj), 2, &nine));
    EXPECT_EQ(Elements(adjacent), "1 2 9");
    // An index name with leading zeros addresses the element; the empty name is a property.
    const ScriptValue seven = ScriptValue::Real(7);
    // "01" reaches index 1, so the 2 there becomes 7. The write under the empty name must leave
    // the elements alone and is read back as an own property below.
    JS_Put(adjacent.obj, &seven, "01", false);
    JS_Put(adjacent.obj, &seven, "", false);
    EXPECT_EQ(Elements(adjacent), "1 7 9");
    ScriptValue named;
    JS_GetOwnProperty(adjacent.obj, &named, "");
    EXPECT_EQ(Num(named), 7);
}

TEST_F(ArrayMethods, CallbacksSkipHolesAndMapKeepsThem) {
    // Index 1 is missing and index 2 holds undefined. The two must be told apart: the callback is
    // not called for the first and is called for the second.
    ScriptValue array = ArrayOf({ScriptValue::Real(1), ScriptValue::Unset(), ScriptValue(), ScriptValue::Real(4)});
    ScriptValue record = Native(RecordIndex);
    ScriptValue none = Invoke(array.obj, "forEach", {record});
    EXPECT_EQ(none.Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    // Checked before map and filter run, since they use the same callback and go on adding to
    // g_visited.
    EXPECT_EQ(g_visited, (std::vector<double>{0, 2, 3}));

    ScriptValue mapped = Invoke(array.obj, "map", {record});
    // Answers are ten times the index: 0, 20 and 30 for indexes 0, 2 and 3. The hole at 1 is
    // carried over as a hole, so the positions still match the source.
    EXPECT_EQ(Elements(mapped), "0 _ 20 30");
    // The new elements can be written again by name.
    const ScriptValue five = ScriptValue::Real(5);
    EXPECT_TRUE(JS_Put(mapped.obj, &five, "0", false));
    EXPECT_EQ(Elements(mapped), "5 _ 20 30");
    ScriptValue filtered = Invoke(array.obj, "filter", {record});
    // The source elements are kept, not the callback's answers (index 0 answers 0: dropped).
    EXPECT_EQ(Elements(filtered), "u 4");
    EXPECT_EQ(Thrown(), "");
}

TEST_F(ArrayMethods, EverySomeAndTheSearches) {
    ScriptValue empty = Numbers({});
    ScriptValue list = Numbers({1, 2, 1});
    ScriptValue answer = Native(AnswerConstant);
    // The constant answer is 0 throughout, as SetUp left it. On an empty array the callback has
    // nothing to answer for, so every gives true and some gives false. A start of -1 for indexOf
    // is not counted from the end here: {1, 2, 1} searched for 1 gives -1 although its last
    // element is 1. A lastIndexOf start of 9 is brought back to the last element and gives 2.
    struct Case {
        const char* what;
        ScriptValue array;
        const char* method;
        std::vector<ScriptValue> args;
        double expected;
    } cases[] = {
        {"every on [] is true", empty, "every", {answer}, 1},
        {"some on [] is false", empty, "some", {answer}, 0},
        {"every stops at a falsy answer", list, "every", {answer}, 0},
        {"indexOf finds the first", list, "indexOf", {ScriptValue::Real(1)}, 0},
        {"indexOf from -1 gives -1", list, "indexOf", {ScriptValue::Real(1), ScriptValue::Real(-1)}, -1},
        {"indexOf from 1", list, "indexOf", {ScriptValue::Real(1), ScriptValue::Real(1)}, 2},
        {"indexOf is strict", list, "indexOf", {Text("1")}, -1},
        {"lastIndexOf finds the last", list, "lastIndexOf", {ScriptValue::Real(1)}, 2},
        {"lastIndexOf from 1", list, "lastIndexOf", {ScriptValue::Real(1), ScriptValue::Real(1)}, 0},
        {"lastIndexOf from beyond the end", list, "lastIndexOf", {ScriptValue::Real(1), ScriptValue::Real(9)}, 2},
        {"lastIndexOf on []", empty, "lastIndexOf", {ScriptValue::Real(1)}, -1},
    };
    for (Case& c : cases) {
        ScriptValue result = Invoke(c.array.obj, c.method, c.args);
        EXPECT_EQ(Num(result), c.expected) << c.what;
    }
    EXPECT_EQ(Thrown(), "");
}

TEST_F(ArrayMethods, ReduceFromEitherEnd) {
    ScriptValue sum = Native(Sum);
    ScriptValue join = Native(Concatenate);
    // With no elements and no starting value there is nothing to reduce. The answer is undefined
    // and no exception, as the Thrown() check at the end of the test confirms.
    ScriptValue none = Invoke(Numbers({}).obj, "reduce", {sum});
    EXPECT_EQ(none.Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Num(Invoke(Numbers({1, 2, 3}).obj, "reduce", {sum})), 6);
    // The starting value goes in as the first accumulated value: 10 + 1 + 2 + 3 = 16. Without it
    // the elements alone give 6.
    EXPECT_EQ(Num(Invoke(Numbers({1, 2, 3}).obj, "reduce", {sum, ScriptValue::Real(10)})), 16);
    // From the right, 3 is the first accumulated value, then 2 and 1 are appended, giving "321".
    // With "x" to start from, {1, 2} gives "x", "x2", "x21".
    EXPECT_EQ(TextOf(Invoke(Numbers({1, 2, 3}).obj, "reduceRight", {join})), "321");
    EXPECT_EQ(TextOf(Invoke(Numbers({1, 2}).obj, "reduceRight", {join, Text("x")})), "x21");
    EXPECT_EQ(Thrown(), "");
}

TEST_F(ArrayMethods, StoreBoundMethodsRefuseOtherObjectsAndMissingCallbacks) {
    ScriptValue plain;
    JS_MakePlainObject(&plain);
    Keep(plain);
    // A plain object has no element store, and these methods must refuse it with a TypeError.
    // Methods that work over named properties, such as push and join, accept one and are tested
    // further down.
    for (const char* method : {"forEach", "concat", "sort", "unshift", "indexOf", "toString"}) {
        Apply(plain, method, {ScriptValue::Real(1)});
        EXPECT_EQ(Thrown(), "TypeError: NoMessage") << method;
    }

    // The number 5 cannot be called. Each method has to find that out before it changes anything,
    // so the list must still read "2 1", even after sort.
    for (const char* method : {"every", "some", "forEach", "map", "filter", "reduce", "reduceRight", "sort"}) {
        ScriptValue list = Numbers({2, 1});
        Invoke(list.obj, method, {ScriptValue::Real(5)});
        EXPECT_EQ(Thrown(),
                  std::string("TypeError: Could not call comparison function from Array.prototype.") + method);
        EXPECT_EQ(Elements(list), "2 1") << method;
    }
}

TEST_F(ArrayMethods, SortOrders) {
    ScriptValue ascending = Native(Ascending);
    ScriptValue constant = Native(AnswerConstant);
    // With byFunction set, an answer of 0 picks the Ascending callback and any other answer picks
    // the constant one. Numbers sorted without a function compare as text, so 10 comes before 9. A
    // constant 0.9 or -0.9 counts as a tie and leaves {2, 1} alone. A constant -1 turns it into
    // {1, 2}, which means the sort hands the later element to the comparison first.
    struct Case {
        const char* what;
        std::vector<ScriptValue> elements;
        bool byFunction;
        double answer;
        const char* sorted;
    } cases[] = {
        {"undefined goes last", {ScriptValue::Real(3), ScriptValue(), ScriptValue::Real(1)}, false, 0, "1 3 u"},
        {"strings in byte order", {Text("b"), Text("a"), Text("B")}, false, 0, "\"B\" \"a\" \"b\""},
        {"numbers as text", {ScriptValue::Real(10), ScriptValue::Real(9), ScriptValue::Real(1)}, false, 0, "1 10 9"},
        {"a comparison function",
         {ScriptValue::Real(10), ScriptValue::Real(9), ScriptValue::Real(1)},
         true,
         0,
         "1 9 10"},
        {"0.9 counts as equal", {ScriptValue::Real(2), ScriptValue::Real(1)}, true, 0.9, "2 1"},
        {"-0.9 counts as equal", {ScriptValue::Real(2), ScriptValue::Real(1)}, true, -0.9, "2 1"},
        {"-1 orders", {ScriptValue::Real(2), ScriptValue::Real(1)}, true, -1, "1 2"},
    };
    for (Case& c : cases) {
        ScriptValue array = ArrayOf(c.elements);
        g_constantAnswer = c.answer;
        std::vector<ScriptValue> args;
        if (c.byFunction) args.push_back(c.answer == 0 ? ascending : constant);
        ScriptValue result = Invoke(array.obj, "sort", args);
        EXPECT_EQ(Elements(array), c.sorted) << c.what;
        // The sort works in place and must return the very array it was called on, not a copy.
        EXPECT_EQ(result.obj, array.obj) << c.what;
    }
    EXPECT_EQ(Thrown(), "");
}

// Reads the real field without looking at the kind, so it may only be given real values, as the
// sort test below does. The first parameter is not used, which is why null can be passed for it.
int CompareNumbers(const ScriptValue*, const ScriptValue* x, const ScriptValue* y) {
    return x->real < y->real ? -1 : x->real > y->real ? 1 : 0;
}
// Answers as if every value were equal; as if the order were upside down; at random.
int CompareNothing(const ScriptValue*, const ScriptValue*, const ScriptValue*) { return 0; }
// Swapping the arguments reverses the order but still answers 0 for equal values, so stability can
// be checked under this comparison too.
int CompareDescending(const ScriptValue*, const ScriptValue* x, const ScriptValue* y) {
    return CompareNumbers(nullptr, y, x);
}
unsigned g_coin = 1;
// Unsigned arithmetic wraps, so the sequence is the same on each fresh run. The upper bits modulo
// 3, less 1, give -1, 0 or 1: from the start value 1 the state becomes 1103527590, its upper half
// is 16838, 16838 % 3 is 2, and the first answer is 1.
int CompareAtRandom(const ScriptValue*, const ScriptValue*, const ScriptValue*) {
    g_coin = g_coin * 1103515245u + 12345u;
    return static_cast<int>((g_coin >> 16) % 3) - 1;
}
// A script-facing comparison that answers 0 for every pair, as (a - b) does for equal numbers.
void AnswerZero(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue::Real(0); }

// Whatever the input and whatever the comparison answers, the sort makes O(n log n) comparisons
// (ties used to make it quadratic: 2,000 equal values took two million), keeps every value once,
// orders by a consistent comparison and keeps equal values in the order they came in.
TEST_F(ArrayMethods, SortComparesAtMostNLogNTimesWhateverTheInputAndTheAnswers) {
    constexpr int kCount = 2000;
    // log2 of 2,000 is just under 11, so the limit is 2,000 * 11 + 2,000 = 24,000 comparisons.
    constexpr uint64_t kBound = kCount * 11 + kCount;  // n log2 n, rounded up, and n more
    struct Input {
        const char* what;
        std::vector<double> values;
    };
    // The loop below fills these by position, so the order of the names here must match the
    // indexes 0 to 5 used there.
    std::vector<Input> inputs = {
        {"equal", {}},      {"one different at the end", {}}, {"one lower at the end", {}}, {"ascending", {}},
        {"descending", {}}, {"random with ties", {}}};
    unsigned seed = 99;
    for (int i = 0; i < kCount; ++i) {
        seed = seed * 1103515245u + 12345u;
        inputs[0].values.push_back(7);
        inputs[1].values.push_back(i + 1 < kCount ? 7 : 8);
        inputs[2].values.push_back(i + 1 < kCount ? 7 : 6);
        inputs[3].values.push_back(i);
        inputs[4].values.push_back(kCount - i);
        // Only the values 0 to 99 occur, so 2,000 draws must contain many ties, scattered over the
        // whole input.
        inputs[5].values.push_back((seed >> 16) % 100);
    }
    struct Comparison {
        const char* what;
        JS_SortCompare compare;
        bool consistent;
    } comparisons[] = {{"numbers", CompareNumbers, true},
                       {"descending", CompareDescending, true},
                       {"all equal", CompareNothing, true},
                       {"at random", CompareAtRandom, false}};
    for (const Input& input : inputs) {
        for (const Comparison& comparison : comparisons) {
            SCOPED_TRACE(std::string(input.what) + ", " + comparison.what);
            // Each value carries its place in the input in its flags, to tell equal values apart.
            std::vector<ScriptValue> values;
            for (size_t i = 0; i < input.values.size(); ++i) {
                values.push_back(ScriptValue::Real(input.values[i]));
                // The comparisons used here read only the real field, so the tag travels with the
                // value without affecting where it ends up.
                values.back().flags = static_cast<uint32_t>(i);
            }
            ASSERT_EQ(JS_Array_Sort(values.data(), kCount, nullptr, comparison.compare), 0);
            EXPECT_LE(JS_Array_LastSortComparisons(), kBound);
            std::vector<uint32_t> places;
            for (const ScriptValue& value : values) places.push_back(value.flags);
            // Sorts the collected tags, not the values, whose order is still needed below. A value
            // lost or doubled leaves some position with a tag other than its own index.
            std::sort(places.begin(), places.end());
            for (int i = 0; i < kCount; ++i) ASSERT_EQ(places[i], static_cast<uint32_t>(i)) << "every value once";
            // Random answers define no order, so for them only the number of comparisons and the
            // survival of every value can be checked.
            if (!comparison.consistent) continue;
            for (int i = 1; i < kCount; ++i) {
                // Each value is compared with its left neighbour: a negative answer means the pair
                // is out of order. On a tie the tag has to rise, which proves the sort stable.
                const int order = comparison.compare(nullptr, &values[i], &values[i - 1]);
                ASSERT_GE(order, 0) << "in order at " << i;
                if (order == 0) ASSERT_GT(values[i].flags, values[i - 1].flags) << "equal values keep their order";
            }
        }
    }

    // Through the method, with a script-callable comparison that finds every pair equal.
    std::vector<ScriptValue> many;
    // The input alternates 3, 5, 3, 5. As the callback calls every pair equal, a stable sort must
    // leave that pattern untouched, although the numbers themselves differ.
    for (int i = 0; i < kCount; ++i) many.push_back(ScriptValue::Real(i % 2 ? 5 : 3));
    ScriptValue array = ArrayOf(many);
    Invoke(array.obj, "sort", {Native(AnswerZero)});
    EXPECT_LE(JS_Array_LastSortComparisons(), kBound);
    VLObjectBase* store = JS_ElementStore(array.obj);
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(store->slots[i].real, i % 2 ? 5 : 3) << i;
}

// The default comparison by the texts ToString gives, made the long way: the reference the
// comparison's own shortcuts must agree with.
int CompareTextsMadeByToString(const ScriptValue*, const ScriptValue* x, const ScriptValue* y) {
    // Two undefined values answer 1, not 0, because x is tested first. The default comparison is
    // held to the same answer by the pairwise test, and the reference sort below only asks whether
    // the answer is negative, so to it they still tie.
    if (x->Kind() == VALUE_UNDEFINED) return 1;
    if (y->Kind() == VALUE_UNDEFINED) return -1;
    ScriptValue a, b;
    F_JS_ToString(&a, x);
    F_JS_ToString(&b, y);
    const int order = std::strcmp(ScriptValue_GetCString(&a), ScriptValue_GetCString(&b));
    ScriptValue_Free(&a);
    ScriptValue_Free(&b);
    // strcmp promises only the sign of its result. It is brought down to -1, 0 or 1 because the
    // answers are compared for equality with those of JS_Array_SortCompareDefault.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Values that tie under the default comparison but can be told apart: the same text in several
// kinds, both zeros, NaN and its text, and undefined.
std::vector<ScriptValue> TiedValues() {
    // The order of this list matters. Its first four values all have the text "5", and the default
    // sort test draws from the front of the list when it wants nothing but ties.
    ScriptValue negativeZero = ScriptValue::Real(-0.0);
    return {ScriptValue::Real(5),    ScriptValue::Int32(5),   ScriptValue::Int64(5),
            TestString("5"),         ScriptValue::Real(0),    negativeZero,
            TestString("0"),         ScriptValue::Real(NAN),  TestString("NaN"),
            ScriptValue::Bool(true), TestString("true"),      ScriptValue::Null(),
            TestString("null"),      ScriptValue(),           ScriptValue::Real(1e21),
            TestString("1e+21"),     ScriptValue::Real(-1.5), TestString("-1.5")};
}

// Which value of TiedValues() a cell holds (kind and payload), so orders can be compared exactly.
std::string Identity(const ScriptValue& value) {
    char text[64];
    const char* string = value.Kind() == VALUE_STRING ? ScriptValue_GetCString(&value) : "";
    // The payload in hexadecimal tells 0 from -0, whose texts are the same, and the kind tells a
    // real 5 from an integer 5. The buffer has room for about 35 characters of string text; a
    // longer one would be cut off.
    std::snprintf(text, sizeof text, "%u:%016llx:%s", value.Kind(), static_cast<unsigned long long>(value.v64),
                  value.Kind() == VALUE_STRING ? string : "");
    return text;
}

TEST_F(ArrayMethods, DefaultComparisonAnswersAsTheTextsToStringMakes) {
    const std::vector<ScriptValue> values = TiedValues();
    // Takes each pair in both orders and each value against itself, so the ties and the undefined
    // cases are covered from either side.
    for (const ScriptValue& x : values) {
        for (const ScriptValue& y : values) {
            EXPECT_EQ(JS_Array_SortCompareDefault(nullptr, &x, &y), CompareTextsMadeByToString(nullptr, &x, &y))
                << Identity(x) << " against " << Identity(y);
        }
    }
}

// The default sort orders by the texts ToString makes and keeps values of the same text in the
// order they came in, for plain values of every kind (whose texts the sort makes once) and with an
// object among them (which is asked for its text at each comparison).
TEST_F(ArrayMethods, DefaultSortKeepsValuesOfTheSameTextInTheirOrder) {
    std::vector<ScriptValue> pool = TiedValues();
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 60; ++round) {
        // next() gives 0 to 32767, so a round sorts between 1 and 300 values, plus the array added
        // in odd rounds.
        const size_t count = 1 + next() % 300;
        // Few distinct texts in most rounds, so long runs of ties form.
        const size_t distinct = round % 3 == 0 ? pool.size() : 1 + round % 4;
        std::vector<ScriptValue> values;
        for (size_t i = 0; i < count; ++i) values.push_back(pool[next() % distinct]);
        if (round % 2) values.push_back(Numbers({5}));  // an Array's text is "5"
        std::vector<ScriptValue> expected = values;
        // std::stable_sort is the reference, since for a given comparison there is just one stable
        // result. That lets the two arrays be compared cell by cell, ties included.
        std::stable_sort(expected.begin(), expected.end(), [](const ScriptValue& x, const ScriptValue& y) {
            return CompareTextsMadeByToString(nullptr, &x, &y) < 0;
        });
        ASSERT_EQ(
            JS_Array_Sort(values.data(), static_cast<uint32_t>(values.size()), nullptr, JS_Array_SortCompareDefault),
            0);
        for (size_t i = 0; i < values.size(); ++i) {
            ASSERT_EQ(Identity(values[i]), Identity(expected[i])) << round << " " << i;
        }
    }
}

TEST_F(ArrayMethods, ConcatJoinAndToString) {
    // A loose argument is added as text, so 3 comes out quoted, while the elements of an array
    // argument keep their kind and stay the numbers 4 and 5.
    ScriptValue joined = Invoke(Numbers({1, 2}).obj, "concat", {ScriptValue::Real(3), Numbers({4, 5})});
    EXPECT_EQ(Elements(joined), "1 2 \"3\" 4 5");
    ScriptValue holed = ArrayOf({ScriptValue::Real(1), ScriptValue::Unset(), ScriptValue::Real(2)});
    // concat closes up over the missing element: the values after it move down, and the result has
    // no hole.
    EXPECT_EQ(Elements(Invoke(holed.obj, "concat")), "1 2");

    // The separator is turned into text, so 0 is a real separator: 1 and 2 give "102". A missing
    // element takes its separator with it, while an undefined one leaves an empty place between
    // two commas.
    struct Case {
        const char* what;
        std::vector<ScriptValue> elements;
        std::vector<ScriptValue> args;
        const char* text;
    } cases[] = {
        {"a missing element drops its separator",
         {ScriptValue::Real(1), ScriptValue::Unset(), ScriptValue::Real(3)},
         {},
         "1,3"},
        {"undefined keeps it", {ScriptValue::Real(1), ScriptValue(), ScriptValue::Real(3)}, {}, "1,,3"},
        {"null alone", {ScriptValue::Null()}, {}, ""},
        {"separator 0", {ScriptValue::Real(1), ScriptValue::Real(2)}, {ScriptValue::Real(0)}, "102"},
        {"text elements", {Text("a"), Text("b")}, {Text("-")}, "a-b"},
    };
    for (Case& c : cases) {
        ScriptValue array = ArrayOf(c.elements);
        EXPECT_EQ(TextOf(Invoke(array.obj, "join", c.args)), c.text) << c.what;
    }
    EXPECT_EQ(TextOf(Invoke(Numbers({1, 2}).obj, "toString")), "1,2");
    // Numbers are wrapped and asked for their own locale text; null and missing give nothing.
    ScriptValue mixed =
        ArrayOf({ScriptValue::Real(1.5), ScriptValue::Null(), ScriptValue::Unset(), ScriptValue::Real(2)});
    // Four elements but only two commas: as in join, the missing element takes its separator with
    // it, while null keeps an empty place.
    EXPECT_EQ(TextOf(Invoke(mixed.obj, "toLocaleString")), "1.5,,2");
    EXPECT_EQ(Thrown(), "");
}

// a[1] = a; a.join() used to recurse until the native stack ran out.
TEST_F(ArrayMethods, AnArrayMetAgainInsideItsOwnJoinGivesTheEmptyText) {
    ScriptValue self = Numbers({1, 2});
    JS_Put(self.obj, &self, "1", false);
    // Element 0 gives "1", and the array met again at element 1 gives nothing, leaving the comma
    // at the end. Asking three times also shows that each call clears its mark, as a leftover one
    // would make the next answer empty.
    EXPECT_EQ(TextOf(Invoke(self.obj, "join")), "1,");
    EXPECT_EQ(TextOf(Invoke(self.obj, "toString")), "1,");
    EXPECT_EQ(TextOf(Invoke(self.obj, "toLocaleString")), "1,");

    // A cycle through a second array: only the array already being joined is cut short.
    ScriptValue outer = Numbers({0, 3});
    ScriptValue inner = Numbers({1, 0});
    JS_Put(outer.obj, &inner, "0", false);
    JS_Put(inner.obj, &outer, "1", false);
    // The separator "-" applies to the outer array only. The inner one is turned into text with
    // its own comma: "1", a comma, and nothing for the outer array, which is already being joined.
    // Then come "-" and 3.
    EXPECT_EQ(TextOf(Invoke(outer.obj, "join", {Text("-")})), "1,-3");
    // The same array twice side by side is no cycle.
    ScriptValue pair = ArrayOf({ScriptValue(), ScriptValue()});
    ScriptValue leaf = Numbers({7, 8});
    JS_Put(pair.obj, &leaf, "0", false);
    JS_Put(pair.obj, &leaf, "1", false);
    EXPECT_EQ(TextOf(Invoke(pair.obj, "join", {Text(";")})), "7,8;7,8");
    // Nothing stays marked once the joins are over.
    EXPECT_EQ(TextOf(Invoke(inner.obj, "join")), "1,,3");
    EXPECT_EQ(Thrown(), "");
}

TEST_F(ArrayMethods, PushPopShiftUnshiftOnArraysAndPlainObjects) {
    ScriptValue array = Numbers({1});
    EXPECT_EQ(Num(Invoke(array.obj, "push", {ScriptValue::Real(2)})), 2);
    EXPECT_EQ(Num(Invoke(array.obj, "push", {ScriptValue::Real(3), ScriptValue::Real(4)})), 4);
    EXPECT_EQ(Elements(array), "1 2 3 4");
    EXPECT_EQ(Num(Invoke(array.obj, "pop")), 4);
    EXPECT_EQ(Num(Invoke(array.obj, "shift")), 1);
    EXPECT_EQ(Elements(array), "2 3");
    // With no arguments unshift adds nothing and just reports the length. With several, they go in
    // front in the order given, so "a" ends up first.
    EXPECT_EQ(Num(Invoke(array.obj, "unshift")), 2);
    EXPECT_EQ(Num(Invoke(array.obj, "unshift", {Text("a"), Text("b")})), 4);
    EXPECT_EQ(Elements(array), "\"a\" \"b\" 2 3");

    ScriptValue plain;
    JS_MakePlainObject(&plain);
    Keep(plain);
    ScriptValue popped = Apply(plain, "pop");
    EXPECT_EQ(popped.Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    ScriptValue length;
    JS_GetOwnProperty(plain.obj, &length, "length");
    EXPECT_EQ(length.Kind(), static_cast<uint32_t>(VALUE_UNSET)) << "pop adds nothing";
    // The steps on the plain object build on each other: shift stores the length 0, push then
    // writes "x" at index 0 and answers 1, and join reads that element back through named
    // properties.
    Apply(plain, "shift");
    JS_GetOwnProperty(plain.obj, &length, "length");
    EXPECT_EQ(Num(length), 0) << "shift sets length 0";
    EXPECT_EQ(Num(Apply(plain, "push", {Text("x")})), 1);
    EXPECT_EQ(TextOf(Apply(plain, "join")), "x");
    EXPECT_EQ(Thrown(), "");
}

// A run of unshifts grows the store geometrically: a few dozen reallocations for 4,000 calls, not
// one each, and every element ends where the calls put it.
TEST_F(ArrayMethods, UnshiftGrowsTheStoreByAFractionNotByTheCall) {
    ScriptValue array = Numbers({});
    int reallocations = 0;
    const ScriptValue* slots = nullptr;
    constexpr int kCalls = 4000;
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(Num(Invoke(array.obj, "unshift", {ScriptValue::Real(i)})), i + 1);
        VLObjectBase* store = JS_ElementStore(array.obj);
        // A changed slot address stands for a reallocation. The pointer starts out null, so the
        // first allocation is counted as well.
        if (store->slots != slots) ++reallocations;
        slots = store->slots;
        ASSERT_GE(store->slotCapacity, store->slotCount);
    }
    // Reaching 4,000 slots from a single one in fewer than 40 allocations takes an average growth
    // of about a quarter each time. Growing by a fixed small amount would go far past this limit.
    EXPECT_LT(reallocations, 40);
    VLObjectBase* store = JS_ElementStore(array.obj);
    ASSERT_EQ(store->slotCount, kCalls);
    // The last value put in front is 3999, so slot 0 holds 3999 and slot 3999 holds 0.
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(Num(store->slots[i]), kCalls - 1 - i) << i;
    // The spare slots past the count must read as unset, so that nothing left over from moving the
    // elements can show up as an element later.
    for (int i = kCalls; i < store->slotCapacity; ++i) ASSERT_EQ(store->slots[i].Kind(), VALUE_UNSET) << i;
    EXPECT_EQ(Num(Invoke(array.obj, "unshift", {Text("a"), Text("b")})), kCalls + 2);
    EXPECT_EQ(TextOf(Invoke(array.obj, "shift")), "a");
    EXPECT_EQ(Thrown(), "");
}

TEST_F(ArrayMethods, SliceSpliceAndReverse) {
    // A negative position counts from the end: of five elements, -2 starts at index 3 and an end
    // of -1 stops before index 4. A start beyond the end gives an empty array, and no arguments
    // copy the whole.
    struct Case {
        std::vector<ScriptValue> args;
        const char* sliced;
    } slices[] = {
        {{ScriptValue::Real(-2)}, "4 5"},
        {{ScriptValue::Real(1), ScriptValue::Real(-1)}, "2 3 4"},
        {{ScriptValue::Real(2), ScriptValue::Real(1)}, ""},
        {{}, "1 2 3 4 5"},
    };
    for (Case& c : slices) EXPECT_EQ(Elements(Invoke(Numbers({1, 2, 3, 4, 5}).obj, "slice", c.args)), c.sliced);

    ScriptValue array = Numbers({0, 1, 2, 3});
    // Two elements leave and one comes in, so the length goes from 4 to 3 and the 3 at the end
    // moves down to index 2.
    ScriptValue removed = Invoke(array.obj, "splice", {ScriptValue::Real(1), ScriptValue::Real(2), Text("x")});
    EXPECT_EQ(Elements(removed), "1 2");
    EXPECT_EQ(Elements(array), "0 \"x\" 3");
    EXPECT_EQ(LengthOf(array), 3);
    ScriptValue grown = Numbers({0, 3});
    Invoke(grown.obj, "splice",
           {ScriptValue::Real(1), ScriptValue::Real(0), ScriptValue::Real(1), ScriptValue::Real(2)});
    EXPECT_EQ(Elements(grown), "0 1 2 3");
    // Given a start but no count, splice here removes nothing, and does not take everything from
    // the start on.
    EXPECT_EQ(Elements(Invoke(grown.obj, "splice", {ScriptValue::Real(2)})), "");
    EXPECT_EQ(Elements(grown), "0 1 2 3");

    // Over named properties: a missing element moves as a missing one.
    ScriptValue plain;
    JS_MakePlainObject(&plain);
    Keep(plain);
    // Index 0 is never written, so the object has length 3 with its first element missing.
    // Reversing exchanges 0 and 2: 30 moves to "0", and "2" must end up missing, not undefined.
    const ScriptValue three = ScriptValue::Real(3), two = ScriptValue::Real(2), c = ScriptValue::Real(30);
    JS_Put(plain.obj, &three, "length", false);
    JS_Put(plain.obj, &two, "1", false);
    JS_Put(plain.obj, &c, "2", false);
    Apply(plain, "reverse");
    ScriptValue first, last;
    JS_GetProperty(plain.obj, &first, "0");
    JS_GetProperty(plain.obj, &last, "2");
    EXPECT_EQ(Num(first), 30);
    EXPECT_EQ(last.Kind(), static_cast<uint32_t>(VALUE_UNSET));
    EXPECT_EQ(Elements(Invoke(Numbers({1, 2, 3}).obj, "reverse")), "3 2 1");
    EXPECT_EQ(Thrown(), "");
}

TEST_F(ArrayMethods, TheConstructorAndPrototypeAreInstalled) {
    VLObjectBase* constructor = Global("Array");
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(JS_InternalObject(constructor, JS_InternalSlot_Prototype), g_JSPrototypes.array);
    ScriptValue back;
    JS_GetOwnProperty(g_JSPrototypes.array, &back, "constructor");
    EXPECT_EQ(back.obj, constructor);
    EXPECT_STREQ(g_JSPrototypes.array->className, "[[Array]]");
    ScriptValue isArray = Invoke(constructor, "isArray", {Numbers({1})});
    EXPECT_EQ(Num(isArray), 1);
    ScriptValue sort;
    JS_GetOwnProperty(g_JSPrototypes.array, &sort, "sort");
    // The mask leaves only the attribute bits, so this also proves that no attribute besides these
    // two is set on the method.
    EXPECT_EQ(sort.flags & PROP_ATTRIBUTES, PROP_CONFIGURABLE | PROP_WRITABLE);
}

// ---- a throw inside a comparison, through the interpreter --------------------------------------

using namespace vm;

// The two type fields are four bits each, t1 at bit 16 and t2 above it at bit 20, so a larger
// value would spill into its neighbour. Only low16 is masked. Word(0x9E, 5), for example, gives
// 0x9E050000.
uint32_t Word(uint32_t opcode, uint32_t t1 = 0, uint32_t t2 = 0, uint32_t low16 = 0) {
    return opcode << 24 | t2 << 20 | t1 << 16 | (low16 & 0xFFFF);
}

// Builds bytecode one word at a time. Each emitting method returns the builder, so calls can be
// chained in the order the instructions run.
struct Code {
    std::vector<uint32_t> words;
    // The position of the next word in bytes, four to a word, which is the form the catch address
    // is stored in.
    int32_t Here() const { return static_cast<int32_t>(words.size() * 4); }
    Code& Int(int32_t value) {
        // The value is the second of the three words written. The test relies on this when it
        // notes the place of a value to fill in later.
        words.insert(words.end(), {Word(0xC0, kInt32), static_cast<uint32_t>(value), Word(0x07, kInt32, kVariable)});
        return *this;
    }
    Code& Call(int32_t function, int32_t argc) {
        words.insert(words.end(), {Word(0xD9, kInt32, 0, argc), static_cast<uint32_t>(function)});
        return *this;
    }
    Code& Drop() {
        words.push_back(Word(0x9E, kVariable));
        return *this;
    }
    Code& Ret() {
        words.push_back(Word(0x9C, kVariable));
        return *this;
    }
};

int32_t Builtin(const char* name) {
    int32_t index = -1;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that has a result. An unknown name therefore yields -1 and the test runs on,
    // already marked as failed.
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    return index;
}

// These carry state between the test body and the native routines, whose signature has no room for
// it. SetUp does not reset them, so the test does so itself before running the script.
VLObjectBase* g_sortedArray = nullptr;
int g_comparisons = 0;
bool g_sortReturned = false;

void ThrowOnThirdComparison(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Sorting five elements takes at least four comparisons, so a throw at the third always lands
    // in the middle of the sort. The result is left unset on that path.
    if (++g_comparisons == 3) {
        JS_ThrowTypeError("stop");
        return;
    }
    result = ScriptValue::Real(Num(args[0]) - Num(args[1]));
}

void SortTheArray(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue compare = JS_ObjectValue(JS_NewNativeFunction(ThrowOnThirdComparison, 2));
    ScriptValue sort;
    JS_Get(g_sortedArray, &sort, "sort");
    JS_CallFunction(g_sortedArray, &result, static_cast<CScriptRef*>(sort.obj), 1, &compare);
    // Reached only if the call comes back in the ordinary way. With the flag set, the test knows
    // that the exception was left pending and did not jump over the native frames.
    g_sortReturned = true;
}

TEST_F(ArrayMethods, AThrowInsideAComparisonUnwindsOutOfSortWithTheArrayIntact) {
    VM_Install();
    Function_AddTable(JavaScript_InternalBuiltins);
    // The builtins and this routine have to be registered before the bytecode is built, because
    // Builtin() looks up their indexes by name.
    Function_Add("test_sort_the_array", SortTheArray, 0);
    std::vector<std::string> errors;
    g_Headless = true;
    g_ErrorHooks.isLaunchedGame = [] { return true; };
    // The endGame hook captures nothing and reaches the local vector through this static pointer.
    // The pointer is initialised only once, so the separate assignment below is needed when the
    // test runs again in the same process.
    static std::vector<std::string>* s_errors = &errors;
    s_errors = &errors;
    // An error that gets past the script's catch is recorded here, and the abort flag is taken
    // back so the test can carry on and report it.
    g_ErrorHooks.endGame = [] {
        s_errors->push_back(g_LastError);
        g_ErrorAborting = false;
    };
    ScriptValue array = Numbers({5, 3, 9, 1, 7});
    g_sortedArray = array.obj;
    g_comparisons = 0;
    g_sortReturned = false;

    // try { test_sort_the_array() } catch (e) { return e }
    Code code;
    const size_t finallyWord = code.words.size() + 1;
    code.Int(-1);
    // Int() puts its value in the second word, hence the + 1. The catch address is not known yet,
    // so the 0 emitted next only holds its place.
    const size_t catchWord = code.words.size() + 1;
    code.Int(0);
    code.Call(Builtin("@@try_hook@@"), 2).Drop();
    // If nothing is thrown the script returns 1, and the check below that the result is an object
    // fails.
    code.Call(Builtin("test_sort_the_array"), 0).Drop().Int(1).Ret();
    // Fills in the address now that the catch block starts here. Sixteen words have been written,
    // so word 4 receives 64.
    code.words[catchWord] = static_cast<uint32_t>(code.Here());
    // The results of the two calls are dropped, so what the final return hands back is the caught
    // exception.
    code.Call(Builtin("@@try_unhook@@"), 0).Drop().Call(Builtin("@@finish_catch@@"), 0).Drop().Ret();
    (void)finallyWord;
    CCode unit(-1, 0);
    unit.name = "gml_sort_test";
    Code_SetBytecode(&unit, reinterpret_cast<const uint8_t*>(code.words.data()),
                     static_cast<int32_t>(code.words.size() * 4), 4);
    ScriptValue caught;
    VM_ExecuteCode(&unit, nullptr, nullptr, &caught, nullptr, 0, nullptr);

    // The message is evaluated only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(g_sortReturned);
    EXPECT_EQ(g_comparisons, 3) << "no comparison after the throw";
    ASSERT_EQ(caught.Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    // An interrupted sort may leave the elements in any order. The text is therefore split at the
    // spaces and sorted, and only the set of values is compared.
    std::string elements = Elements(array);
    std::vector<std::string> held;
    for (size_t at = 0; at < elements.size();) {
        size_t next = elements.find(' ', at);
        if (next == std::string::npos) next = elements.size();
        held.push_back(elements.substr(at, next - at));
        at = next + 1;
    }
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{"1", "3", "5", "7", "9"}));
    // The script caught the exception, so none may still be pending when the interpreter has
    // returned.
    EXPECT_FALSE(JS_Unwinding());
    Script_FreeAll(true);
}

}  // namespace
