// The Math object and Number objects with their formatting methods.
#include <cmath>
#include <limits>
#include <string>

#include "Files/Support/Support_Random.h"
#include "Files/javascript/JS_Number.h"
#include "Files/javascript/JS_StandardTesting.h"

namespace {

// Tests the Math object and Number objects through the same property lookups and calls that
// scripts use. Most checks are tables of cases run in a loop, with results compared either as
// numbers through SameNumber or as texts. The fixture's two helpers turn doubles into script
// values, call a Math function, or build a Number object to call methods on. Thrown() supplies the
// error text, so tests can expect a particular message or none at all. The random test also
// depends on the runner's seed, which it sets itself.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Same number, NaN equal to NaN and the sign of zero told apart.
bool SameNumber(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // 0.0 == -0.0 holds in C++, so the sign bits are compared as well.
    return a == b && std::signbit(a) == std::signbit(b);
}

class MathNumber : public StandardObjectsTest {
protected:
    // A result that is not a real comes back as -12345, a value no case expects, so a failed call
    // shows up as a mismatch.
    double MathCall(const char* name, std::vector<double> args) {
        std::vector<ScriptValue> values;
        for (double x : args) values.push_back(ScriptValue::Real(x));
        ScriptValue result = Invoke(Global("Math"), name, values);
        return result.Kind() == VALUE_REAL ? result.real : -12345;
    }
    ScriptValue NumberObject(double x) {
        ScriptValue argument = ScriptValue::Real(x), made;
        // The routine is called directly with null instances, which works because it ignores both
        // of them.
        JS_NumberConstruct(made, nullptr, nullptr, 1, &argument);
        Keep(made);
        return made;
    }
};

// Many cases pin choices that differ from the C library or from common expectation. pow(1,
// Infinity) is NaN where C gives 1; pow(-2, 4294967296) is NaN because the exponent is outside the
// 32-bit range; round(-2.5) is -3 because halves go away from zero. Signed zeros are written out
// because SameNumber tells them apart.
TEST_F(MathNumber, MathFunctions) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"max", {}, -kInf},
        {"min", {}, kInf},
        {"max", {1, kNaN, 3}, kNaN},
        {"max", {-0.0, 0.0}, -0.0},
        {"min", {4, -2, 9}, -2},
        {"pow", {}, kNaN},
        {"pow", {2}, kNaN},
        {"atan2", {1}, kNaN},
        {"abs", {}, kNaN},
        {"abs", {-3}, 3},
        {"atan2", {1, 1}, std::atan2(1, 1)},
        {"pow", {kNaN, 0}, 1},
        {"pow", {1, kInf}, kNaN},
        {"pow", {-8, 1.0 / 3}, kNaN},
        {"pow", {-2, 3}, -8},
        {"pow", {-kInf, 3}, -kInf},
        {"pow", {-kInf, -3}, -0.0},
        {"pow", {-kInf, 2}, kInf},
        {"pow", {-0.0, -3}, -kInf},
        {"pow", {-0.0, 3}, -0.0},
        {"pow", {0.0, -1}, kInf},
        {"pow", {0.5, -kInf}, kInf},
        {"pow", {-2, 4294967296.0}, kNaN},
        {"pow", {2, 10}, 1024},
        {"round", {2.5}, 3},
        {"round", {-2.5}, -3},
        {"round", {-0.4}, 0.0},
        {"round", {-0.0}, 0.0},
        {"round", {3e9}, 0},
        {"round", {kNaN}, 0},
        {"floor", {-1.5}, -2},
        {"sqrt", {-1}, kNaN},
    };
    for (const Case& c : cases) {
        std::string call = std::string(c.name) + "(";
        for (double x : c.args) call += std::to_string(x) + " ";
        // The streamed text is evaluated only on failure, so the second MathCall does not run for
        // passing cases.
        EXPECT_TRUE(SameNumber(MathCall(c.name, c.args), c.expected)) << call << ") gave " << MathCall(c.name, c.args);
    }
    // Missing arguments must yield their NaN or infinity without raising an exception.
    EXPECT_EQ(Thrown(), "");
}

TEST_F(MathNumber, MathConstantsAreFixedAndRandomStaysBelow32767) {
    VLObjectBase* math = Global("Math");
    ScriptValue pi;
    JS_Get(math, &pi, "PI");
    EXPECT_EQ(pi.real, 3.141592653589793);
    const ScriptValue three = ScriptValue::Real(3);
    EXPECT_FALSE(JS_Put(math, &three, "PI", false));
    EXPECT_FALSE(JS_Put(math, &three, "abs", false));
    // Read again, because a refused put must also leave the old value in place.
    JS_Get(math, &pi, "PI");
    EXPECT_EQ(pi.real, 3.141592653589793);
    ScriptValue abs;
    JS_Get(math, &abs, "abs");
    EXPECT_TRUE(JS_IsCallable(&abs));

    Random_SetSeed(99);
    // Kept for the end of the test, where the same seed has to reproduce it.
    const double first = MathCall("random", {});
    double lowest = kInf, highest = -kInf;
    // About 2.3 percent of the range lies above 32000, so 100000 draws put some 2300 values there,
    // and the lower bound on highest is met unless the range is wrong.
    for (int i = 0; i < 100000; ++i) {
        const double x = MathCall("random", {});
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LT(highest, 32767);
    EXPECT_GT(highest, 32000) << "the range is [0, 32767), not [0, 1)";
    Random_SetSeed(99);
    EXPECT_EQ(MathCall("random", {}), first) << "the runner's seeded generator";
}

// The expected column holds either the text or the error, so one table covers both outcomes. Some
// rows need explaining. toString(16, 0) gives "10" because a radix counts only as the sole
// argument. 1.005 with two digits gives "1.00" because the nearest double lies just below 1.005.
// toPrecision(4) of 1.5 stays "1.5", since zeros are added only to texts without a point.
TEST_F(MathNumber, NumberFormatting) {
    struct Case {
        double value;
        const char* method;
        std::vector<ScriptValue> args;
        std::string expected;  // the text, or the error thrown
    } cases[] = {
        {255, "toString", {ScriptValue::Real(16)}, "ff"},
        {255, "toString", {ScriptValue::Real(2)}, "11111111"},
        {-255, "toString", {ScriptValue::Real(16)}, "-ff"},
        {0.5, "toString", {ScriptValue::Real(2)}, "0.1"},
        {-1.5, "toString", {ScriptValue::Real(2)}, "-1.1"},
        {3.75, "toString", {ScriptValue::Real(8)}, "3.6"},
        {10, "toString", {}, "10"},
        {10, "toString", {ScriptValue::Real(16), ScriptValue::Real(0)}, "10"},
        {kNaN, "toString", {ScriptValue::Real(16)}, "NaN"},
        {kInf, "toString", {ScriptValue::Real(2)}, "Infinity"},
        {10,
         "toString",
         {ScriptValue::Real(37)},
         "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive."},
        {10,
         "toString",
         {ScriptValue::Real(1)},
         "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive."},
        {1.005, "toFixed", {ScriptValue::Real(2)}, "1.00"},
        {1e21, "toFixed", {ScriptValue::Real(2)}, "1e+21"},
        {-1e21, "toFixed", {ScriptValue::Real(2)}, "-1e+21"},
        {5, "toFixed", {}, "5"},
        {5,
         "toFixed",
         {ScriptValue::Real(21)},
         "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {12345, "toExponential", {}, "1.23450e+04"},
        {12345, "toExponential", {ScriptValue::Real(2)}, "1.23e+04"},
        {0, "toExponential", {ScriptValue::Real(0)}, "0e+00"},
        {1,
         "toExponential",
         {ScriptValue::Real(-1)},
         "RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
        {5, "toPrecision", {ScriptValue::Real(3)}, "5.00"},
        {1.5, "toPrecision", {ScriptValue::Real(4)}, "1.5"},
        {123456, "toPrecision", {ScriptValue::Real(2)}, "1.2e+05"},
        {5, "toPrecision", {}, "5"},
        {5,
         "toPrecision",
         {ScriptValue::Real(0)},
         "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
        {2.5, "toLocaleString", {}, "2.5"},
    };
    for (Case& c : cases) {
        ScriptValue number = NumberObject(c.value);
        ScriptValue result = Invoke(number.obj, c.method, c.args);
        const std::string thrown = Thrown();
        // An error takes precedence over the result, so a case that throws unexpectedly shows its
        // message in the failure.
        EXPECT_EQ(thrown.empty() ? TextOf(result) : thrown, c.expected) << c.value << " " << c.method;
    }
}

TEST_F(MathNumber, RadixDigitsStayWithinTheirText) {
    // 0.1 never ends in radix 3.
    ScriptValue tenth = NumberObject(0.1);
    // Multiplying by 3 runs 0.3, 0.9, 2.7, 2.1 and then back to 0.3, so the digits 0022 repeat.
    const std::string text = TextOf(Invoke(tenth.obj, "toString", {ScriptValue::Real(3)}));
    // Only the leading digits are compared, because rounding in the double disturbs the pattern
    // further on.
    EXPECT_EQ(text.rfind("0.0022002200220022", 0), 0u) << text;
    // 1280 is the size of the formatter's buffer, terminator included, so the text must be
    // shorter.
    EXPECT_LT(text.size(), 1280u);
    ScriptValue largest = NumberObject(-1.7976931348623157e308);
    const std::string binary = TextOf(Invoke(largest.obj, "toString", {ScriptValue::Real(2)}));
    // The largest double has 1024 binary digits, and the minus sign makes 1025.
    EXPECT_EQ(binary.size(), 1025u);
    EXPECT_EQ(binary.substr(0, 3), "-11");

    char digits[8];
    // 35 is the highest digit value of the highest radix, so this reaches the last entry of the
    // digit table.
    EXPECT_EQ(Number_IntegerDigits(35, digits, sizeof digits, 36), 1u);
    EXPECT_STREQ(digits, "z");
    // A zero fraction has no digits at all, whereas a zero integer part would give one.
    EXPECT_EQ(Number_FractionDigits(0, digits, sizeof digits, 2), 0u);
}

TEST_F(MathNumber, TheNumberConstructor) {
    VLObjectBase* constructor = Global("Number");
    ASSERT_NE(constructor, nullptr);
    // Calls Number as a plain function, not as a constructor, so the result is a primitive. The
    // arguments are released here once the call is over.
    auto call = [&](std::vector<ScriptValue> args) {
        ScriptValue result;
        JS_CallFunction(nullptr, &result, static_cast<CScriptRef*>(constructor), static_cast<int>(args.size()),
                        args.data());
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return result;
    };
    EXPECT_EQ(call({}).real, 0);
    EXPECT_EQ(call({Text("0x1A")}).real, 26);
    // Text with trailing characters converts to NaN and does not raise an error.
    EXPECT_TRUE(std::isnan(call({Text("12px")}).real));

    ScriptValue three = NumberObject(3);
    EXPECT_STREQ(three.obj->className, "Number");
    EXPECT_EQ(three.obj->prototype, g_JSPrototypes.number);
    EXPECT_EQ(Invoke(three.obj, "valueOf").real, 3);
    // The prototype is itself a Number object, holding 0.
    EXPECT_EQ(Invoke(g_JSPrototypes.number, "valueOf").real, 0);

    ScriptValue plain;
    JS_MakePlainObject(&plain);
    Keep(plain);
    ScriptValue toString;
    JS_Get(g_JSPrototypes.number, &toString, "toString");
    ScriptValue result;
    // The method is borrowed for a plain object, which must be turned away by its class name.
    JS_CallFunction(plain.obj, &result, static_cast<CScriptRef*>(toString.obj), 0, nullptr);
    EXPECT_EQ(Thrown(), "TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.");

    struct Constant {
        const char* name;
        double value;
    } constants[] = {
        {"MIN_VALUE", 5e-324},
        {"MAX_VALUE", 1.7976931348623157e308},
        {"NEGATIVE_INFINITY", -kInf},
        {"POSITIVE_INFINITY", kInf},
        {"NaN", kNaN},
    };
    for (const Constant& c : constants) {
        ScriptValue value;
        JS_GetOwnProperty(constructor, &value, c.name);
        // SameNumber lets the NaN row pass, which a plain equality check would fail.
        EXPECT_TRUE(SameNumber(value.real, c.value)) << c.name;
        // No attribute bits may be set, which is what keeps the constants fixed.
        EXPECT_EQ(value.flags & PROP_ATTRIBUTES, 0u) << c.name;
    }
    // The constructor's own prototype is Object.prototype.
    EXPECT_EQ(constructor->prototype, g_JSPrototypes.object);
    // Numbers wrap into Number objects.
    ScriptValue wrapped;
    const ScriptValue four = ScriptValue::Real(4);
    ASSERT_EQ(F_JS_ToObject(&wrapped, &four), CONV_DONE);
    // Finding toFixed on the wrapper shows that it is connected to Number.prototype; only the kind
    // of the result is checked.
    EXPECT_EQ(Invoke(wrapped.obj, "toFixed", {ScriptValue::Real(1)}).Kind(), static_cast<uint32_t>(VALUE_STRING));
}

}  // namespace
