/*
 * Checks the number built-ins mostly from the script side: a test names a built-in, passes script
 * values and compares the returned real, text or kind. A few tests call the C++ entry points
 * directly, or read the function table for names, argument counts and positions. The tests share
 * global state, namely the last error text, the error flags, the epsilon, the random seed and the
 * function table. Each test therefore clears, seeds, restores or registers what it depends on
 * before relying on it.
 */
#include <climits>
#include <cmath>
#include <limits>
#include <set>

#include "Files/Function/FunctionTesting.h"
#include "Files/Support/Support_Math.h"
#include "Files/Support/Support_Random.h"
#include "Files/Function/Function_MathValues.h"

namespace {

// Used only as an input, since NaN compares unequal to itself and could not serve as an expected
// value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct RealCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

// A tolerance of 0 selects exact comparison, so a result that is off by one rounding step fails.
// Exact comparison still treats -0 and +0 as equal, so a test that cares about the sign of zero
// has to check it separately.
void ExpectRealCases(const std::vector<RealCase>& cases, double tolerance = 0.0) {
    for (const RealCase& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(R(a));
        double got = CallReal(c.name, args);
        if (tolerance == 0.0) {
            EXPECT_EQ(got, c.expected) << c.name;
        } else {
            EXPECT_NEAR(got, c.expected, tolerance) << c.name;
        }
    }
}

// Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while NaN, infinity and
// 1e300 give 0. With its limits reversed, clamp lets the last argument win: 5 is raised to 10,
// then cut to 0. The median of an even count is the upper of the two middle values, not their
// mean, so 1, 2, 3, 4 gives 3.
TEST(MathBuiltins, RoundingAndArithmetic) {
    ExpectRealCases({
        {"round", {2.5}, 2},
        {"round", {3.5}, 4},
        {"round", {-2.5}, -2},
        {"round", {kNaN}, 0},
        {"round", {kInf}, 0},
        {"round", {1e300}, 0},
        {"frac", {-1.5}, -0.5},
        {"sign", {kNaN}, -1},
        {"sign", {-0.0}, 0},
        {"sign", {7}, 1},
        {"sqr", {-3}, 9},
        {"logn", {2, 8}, 3},
        {"log2", {1024}, 10},
        {"clamp", {5, 10, 0}, 0},
        {"clamp", {5, 0, 10}, 5},
        {"clamp", {-5, 0, 10}, 0},
        {"lerp", {10, 20, 0.25}, 12.5},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"mean", {1, 2, 3, 4}, 2.5},
        {"mean", {}, 0},
        {"median", {1, 2, 3, 4}, 3},
        {"median", {4, 1, 3}, 3},
        {"median", {}, 0},
    });
}

// Angles are in degrees and y grows downwards, so a target at y = 10 lies at 270 and lengthdir_y
// at 90 is -10. angle_difference wraps the first angle minus the second: 10 - 350 = -340 becomes
// 20, and an exact half turn comes out as -180.
TEST(MathBuiltins, SinglePrecisionGeometry) {
    ExpectRealCases({
        {"point_direction", {0, 0, 0, 10}, 270},
        {"point_direction", {0, 0, 0, -10}, 90},
        {"point_direction", {0, 0, 10, 0}, 0},
        {"point_direction", {0, 0, -10, 0}, 180},
        {"point_direction", {0, 0, 0, 0}, 0},
        {"point_direction", {0, 0, 10, -10}, 45},
        {"angle_difference", {10, 350}, 20},
        {"angle_difference", {350, 10}, -20},
        {"angle_difference", {0, 180}, -180},
        {"point_distance", {0, 0, 3, 4}, 5},
        {"point_distance_3d", {1, 1, 1, 3, 4, 7}, 7},
        {"lengthdir_x", {10, 0}, 10},
        {"lengthdir_x", {10, 90}, 0},
        {"lengthdir_y", {10, 90}, -10},
        {"lengthdir_y", {10, 270}, 10},
        {"dot_product_normalised", {2, 0, 0, 5}, 0},
        {"dot_product_normalized", {2, 0, 4, 0}, 1},
    });
    // A direction of exactly 0 is +0, not -0 (it prints as "0").
    EXPECT_FALSE(std::signbit(CallReal("point_direction", {R(0), R(0), R(10), R(0)})));
    // Near-whole results snap only within 0.0001 of the whole number below them.
    EXPECT_EQ(Math_LengthDirX(3.00004f, 0), 3.0f);
    // This value is only 0.00005 short of 3 but must stay as it is, because the whole number below
    // it is 2.
    EXPECT_FLOAT_EQ(Math_LengthDirX(2.99995f, 0), 2.99995f);
}

// Pi has no exact binary form, so the raw sine of kMathPi is a tiny non-zero number. The exact
// comparison with 0 passes only because such results are snapped.
TEST(MathBuiltins, TrigonometryIsSinglePrecisionAndSnapsTinyResults) {
    ExpectRealCases({
        {"sin", {kMathPi}, 0},
        {"cos", {kMathPi / 2}, 0},
        {"dcos", {90}, 0},
        {"dsin", {180}, 0},
        {"darctan2", {1, 1}, 45},
        {"darcsin", {1}, 90},
    });
    // Results are floats stored as reals.
    EXPECT_EQ(CallReal("sin", {R(1)}), static_cast<double>(static_cast<float>(std::sin(1.0))));
    EXPECT_EQ(CallReal("dsin", {R(30)}), 0.5);
    // The float nearest to pi differs from the double by about 9e-8, so these two need a tolerance
    // where the cases above are exact.
    ExpectRealCases({{"arctan2", {1, 0}, kMathPi / 2}, {"arccos", {-1}, kMathPi}}, 1e-6);
}

// The degree variants report under the radian name: darccos must mention arccos().
TEST(MathBuiltins, DomainErrorsAreReportedAndLeaveZero) {
    struct Case {
        const char* name;
        double arg;
        const char* message;
    } cases[] = {
        {"arcsin", 2, "Error in function arcsin()."},
        {"darccos", -1.5, "Error in function arccos()."},
        {"sqrt", -4, "Cannot apply sqrt to negative number."},
    };
    for (const Case& c : cases) {
        // Without this, a message left by the previous case could satisfy the check below.
        g_LastError.clear();
        EXPECT_EQ(CallReal(c.name, {R(c.arg)}), 0.0) << c.name;
        EXPECT_THAT(g_LastError, ::testing::HasSubstr(c.message)) << c.name;
    }
    EXPECT_EQ(CallReal("sqrt", {R(9)}), 3.0);
}

// Arguments are compared by their real values, but the winner comes back with its own kind: "3"
// counts as 3, beats 1 and 2, and is still a string.
TEST(MathBuiltins, MaxAndMinReturnTheChosenArgumentItself) {
    ScriptValue best = Call("max", {R(1), S("3"), R(2)});
    EXPECT_EQ(best.kind, VALUE_STRING);
    EXPECT_EQ(TextOf(best), "3");
    ScriptValue_Free(&best);
    ScriptValue first = Call("min", {R(2), S("1"), R(1)});  // ties: the first one
    EXPECT_EQ(TextOf(first), "1");
    ScriptValue_Free(&first);
    EXPECT_EQ(CallReal("max", {}), 0.0);
    EXPECT_EQ(CallReal("min3", {R(4), R(-2), R(9)}), -2.0);
}

// The cases depend on their order. Setting 0 stores 0.00000000001 instead, 0.5 is accepted, and
// the refused values 1, -0.1 and NaN must then leave that 0.5 in place.
TEST(MathBuiltins, EpsilonAcceptsOnlyValuesFromZeroBelowOne) {
    EXPECT_EQ(CallReal("math_get_epsilon"), 0.00001);
    struct Case {
        double set;
        double expected;
    } cases[] = {{0, 0.00000000001}, {0.5, 0.5}, {1, 0.5}, {-0.1, 0.5}, {kNaN, 0.5}};
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal("math_set_epsilon", {R(c.set)}), 0.0);
        EXPECT_EQ(CallReal("math_get_epsilon"), c.expected) << c.set;
    }
    // The epsilon is global, so the default goes back for whatever runs next.
    Math_SetEpsilon(kMathDefaultEpsilon);
}

// The fixed seed makes the draws repeatable. Negative limits and reversed ends are valid:
// irandom(-3) gives -3 to 0, and irandom_range(5, 1) gives 1 to 5.
TEST(MathBuiltins, IntegerRandomNumbersStayInTheirInclusiveRanges) {
    Random_SetSeed(12345);
    std::set<double> seenNegative, seenRange;
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(CallReal("irandom", {R(0)}), 0.0);
        double n = CallReal("irandom", {R(-3)});
        EXPECT_TRUE(n >= -3 && n <= 0) << n;
        seenNegative.insert(n);
        double r = CallReal("irandom_range", {R(5), R(1)});
        EXPECT_TRUE(r >= 1 && r <= 5) << r;
        seenRange.insert(r);
        double x = CallReal("random_range", {R(10), R(-10)});
        EXPECT_TRUE(x >= -10 && x < 10) << x;
    }
    // Seeing all four values from -3 to 0, and all five from 1 to 5, proves that both ends can be
    // drawn. With 400 draws, missing one by chance is practically impossible.
    EXPECT_EQ(seenNegative.size(), 4u);
    EXPECT_EQ(seenRange.size(), 5u);
    // The ends of the 64-bit range neither overflow nor leave the range.
    EXPECT_GE(Math_IRandom(INT64_MAX), 0);
    EXPECT_LE(Math_IRandom(INT64_MIN), 0);
    // Every 64-bit number is a valid answer here, so there is nothing to compare; the call only
    // has to complete.
    int64_t wide = Math_IRandomRange(INT64_MIN, INT64_MAX);
    (void)wide;
    // The limit itself is excluded for negative limits too, so the possible results are -5 to 0.
    int64_t below = Random_Int64Below(-6);
    EXPECT_TRUE(below <= 0 && below > -6);
}

// Setting the same seed again must replay the same sequence, so the five numbers drawn first serve
// as the expected values for the second run.
TEST(MathBuiltins, SeedsChooseAndRandomize) {
    CallReal("random_set_seed", {R(77)});
    EXPECT_EQ(CallReal("random_get_seed"), 77.0);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) first.push_back(CallReal("random", {R(100)}));
    CallReal("random_set_seed", {R(77)});
    for (double expected : first) EXPECT_EQ(CallReal("random", {R(100)}), expected);

    std::set<std::string> picked;
    for (int i = 0; i < 200; ++i) picked.insert(CallText("choose", {S("a"), S("b"), S("c")}));
    EXPECT_EQ(picked, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(CallReal("choose"), 0.0);

    double seed = CallReal("randomize");
    EXPECT_EQ(CallReal("random_get_seed"), seed);
    // random_set_seed takes the argument as an unsigned 32-bit number.
    CallReal("random_set_seed", {R(4294967295.0)});
    // This is the largest unsigned 32-bit value; a signed reading would give -1.
    EXPECT_EQ(CallReal("random_get_seed"), 4294967295.0);
}

TEST(MathBuiltins, TypeTestsCompareTheWholeKindWord) {
    EXPECT_EQ(CallReal("is_real", {ScriptValue::Bool(true)}), 0.0);
    EXPECT_EQ(CallReal("is_bool", {ScriptValue::Bool(true)}), 1.0);
    EXPECT_EQ(CallReal("is_string", {S("x")}), 1.0);
    EXPECT_EQ(CallReal("is_int64", {ScriptValue::Int64(1)}), 1.0);
    EXPECT_EQ(CallReal("is_undefined", {ScriptValue()}), 1.0);
    // The mark is an extra bit in the kind word. The value still holds a number, but the kind no
    // longer equals plain real, so is_real must answer 0.
    ScriptValue marked = R(3);
    marked.kind |= KIND_MARK_LIST;  // a number that names a nested list
    EXPECT_EQ(CallReal("is_real", {marked}), 0.0);

    // is_nan and is_infinity read anything without raising an error.
    g_ErrorSeen = false;
    // "abc" has no numeric reading, so this probe would be the one to set the error flag cleared
    // above. The quiet-probe flag must also be off again once the calls are done.
    EXPECT_EQ(CallReal("is_nan", {S("abc")}), 0.0);
    EXPECT_EQ(CallReal("is_nan", {R(kNaN)}), 1.0);
    EXPECT_EQ(CallReal("is_infinity", {R(-kInf)}), 1.0);
    EXPECT_EQ(CallReal("is_infinity", {ScriptValue()}), 0.0);
    EXPECT_FALSE(g_ErrorSeen);
    EXPECT_FALSE(g_ErrorQuietProbe);
}

// The kind is checked as well as the value, because each conversion stores its result in a
// different field: a bool as 1.0 in real, an int64 in v64 with 3.7 cut to 3, a pointer in ptr.
TEST(MathBuiltins, Conversions) {
    EXPECT_EQ(CallReal("real", {S("12.5")}), 12.5);
    ScriptValue b = Call("bool", {R(0.6)});
    EXPECT_EQ(b.kind, VALUE_BOOL);
    EXPECT_EQ(b.real, 1.0);
    ScriptValue i = Call("int64", {R(3.7)});
    EXPECT_EQ(i.kind, VALUE_INT64);
    EXPECT_EQ(i.v64, 3);
    ScriptValue p = Call("ptr", {R(16)});
    EXPECT_EQ(p.kind, VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<intptr_t>(p.ptr), 16);
    EXPECT_EQ(CallText("typeof", {S("x")}), "string");
    EXPECT_EQ(CallText("typeof", {ScriptValue::Bool(false)}), "bool");
}

// One result variable is reused throughout. Each call releases what it held before, so the string
// "9" from Math_Max needs no separate free, and only the last result, which may be a string, is
// freed by hand.
TEST(MathBuiltins, DirectEntriesMatchTheBuiltins) {
    ScriptValue a = R(1), b = S("9"), c = R(4);
    ScriptValue* values[] = {&a, &b, &c};
    ScriptValue out;
    Math_Max(&out, 3, values);
    EXPECT_EQ(TextOf(out), "9");
    Math_Min(&out, 3, values);
    EXPECT_EQ(out.real, 1.0);
    Math_Choose(&out, 3, values);
    EXPECT_TRUE(out.kind == VALUE_REAL || out.kind == VALUE_STRING);
    ScriptValue_Free(&out);
    char* text = Math_ValueToText(&c);
    EXPECT_STREQ(text, "4");
    Mem_Free(text);
    double x = 1, y = 2;
    EXPECT_EQ(Math_CompareReals(&x, &y), -1);
    EXPECT_EQ(Math_CompareReals(&y, &x), 1);
    EXPECT_EQ(Math_CompareReals(&x, &x), 0);
    ScriptValue_Free(&b);
}

// A count of -1 marks a built-in that takes a varying number of arguments, such as max, median and
// choose.
TEST(MathBuiltins, EveryNameOfTheGroupIsRegisteredWithItsArgumentCount) {
    RegisterTestedGroups();
    struct Case {
        const char* name;
        int32_t count;
    } cases[] = {
        {"sin", 1},
        {"darctan2", 2},
        {"max", -1},
        {"max3", 3},
        {"min3", 3},
        {"median", -1},
        {"clamp", 3},
        {"dot_product_3d_normalized", 6},
        {"randomise", 0},
        {"choose", -1},
        {"is_matrix", 1},
        {"typeof", 1},
        {"string_format", 3},
        {"string_insert", 3},
        {"ansi_char", 1},
        {"array_create", -1},
        {"array_set_2D_post", 4},
        {"array_copy", 5},
        {"date_create_datetime", 6},
        {"date_get_timezone", 0},
        {"date_inc_week", 2},
        {"base64_decode", 1},
        {"sha1_file", 1},
    };
    for (const Case& c : cases) {
        int32_t index;
        // Stops the test on an unknown name, because index would then not identify a record to
        // read.
        ASSERT_TRUE(Function_Find(c.name, &index)) << c.name;
        EXPECT_EQ(Function_Record(index)->argumentCount, c.count) << c.name;
    }
    // The two spellings of one built-in share its implementation.
    int32_t a, b;
    Function_Find("randomize", &a);
    Function_Find("randomise", &b);
    EXPECT_EQ(Function_Record(a)->function, Function_Record(b)->function);
}

// Emptying the table first makes the counts and positions start at 0. Tables are appended in call
// order, so the first three fill 0 to 118, the date group 119 to 167 and the digest group 168 to
// 175. A row added to or removed from any of them shifts every later index and must be matched
// here.
TEST(MathBuiltins, TheGroupsRegisterTheirWholeLists) {
    RegisterTestedGroups();
    Function_FreeAll();
    for (BuiltinTable table : {Math_NumberBuiltins, String_Builtins, Array_Builtins}) Function_AddTable(table);
    EXPECT_EQ(Function_Count(), 119);
    Function_AddTable(Date_Builtins);
    EXPECT_EQ(Function_Count(), 119 + 49);
    Function_AddTable(Digest_Builtins);
    EXPECT_EQ(Function_Count(), 119 + 49 + 8);
    EXPECT_STREQ(Function_Record(0)->name, "sin");
    EXPECT_STREQ(Function_Record(119)->name, "date_current_datetime");
    EXPECT_STREQ(Function_Record(119 + 49)->name, "base64_encode");
}

}  // namespace
