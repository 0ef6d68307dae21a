// The global object's properties and functions, and the built-ins object.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Function/FunctionTesting.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/javascript/JS_StandardTesting.h"
#include "Files/Runner/Modules.h"

namespace {

// Calls the number parsers and other global functions through the global object, as a script
// would, and compares the object "zd" with the registries it was filled from. The functions,
// variables and constants are registered in BeforeStartUp because JS_InitGlobal copies them once;
// an entry added later would not appear in "zd". Number makes a call and checks that a real came
// back, which the parser tables rely on. TearDown frees the variables before the base fixture goes
// down.
class GlobalObject : public StandardObjectsTest {
protected:
    void BeforeStartUp() override {
        RegisterTestedGroups();
        Variable_InitBuiltins(Runner_Modules());
        Constant_AddReal("c_first", 1);
        Constant_AddReal("c_twice", 2);
        Constant_AddReal("c_twice", 3);  // a later entry hides an earlier one
        // JS_InitGlobal skips a constant of this name, so one has to exist for the test to show
        // that it is left out.
        Constant_AddReal("global", 9);
    }
    void TearDown() override {
        Variable_FreeBuiltins();
        StandardObjectsTest::TearDown();
    }
    static double Number(const char* function, std::vector<ScriptValue> args) {
        ScriptValue result = Call(g_GlobalObject, function, g_GlobalObject, std::move(args));
        EXPECT_EQ(result.Kind(), VALUE_REAL) << function;
        return result.real;
    }
};

TEST_F(GlobalObject, ParseIntAndParseFloat) {
    // The sign is read before the prefix: "-0x1F" becomes radix 16 and -(1 * 16 + 15) = -31. With
    // radix 10 the "0x" is not skipped, so reading stops at x and gives 0. A bare "0x" has no
    // digit left and gives NaN.
    const struct {
        const char* text;
        double radix;  // NAN: no radix argument
        // Digits wrap at 32 bits and are then read as signed: 4294967297 is 2^32 + 1 and gives 1,
        // and 2147483648 gives -2147483648.
        double expected;
    } ints[] = {
        {"  -0x1F", NAN, -31}, {"12px", NAN, 12},      {"08", NAN, 8},
        {"0x10", 10, 0},       {"0x10", 16, 16},       {"ff", 16, 255},
        {"z", 36, 35},         {"4294967297", NAN, 1}, {"2147483648", NAN, -2147483648.0},
        {"+7", NAN, 7},        {"\t\n\r\f 5", NAN, 5}, {"10", 37, NAN},
        {"10", 1, NAN},        {"", NAN, NAN},         {"\v5", NAN, NAN},
        {"-", NAN, NAN},       {"0x", NAN, NAN},       {"111", 2, 7},
    };
    for (const auto& c : ints) {
        std::vector<ScriptValue> args = {TestString(c.text)};
        if (!std::isnan(c.radix)) args.push_back(ScriptValue::Real(c.radix));
        const double got = Number("parseInt", args);
        // NaN is unequal even to itself, so it needs a test of its own.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
        else
            EXPECT_EQ(got, c.expected) << c.text;
    }
    // "1e999" overflows to infinity but does not spell it, so it becomes NaN, while "-inf" stands.
    // "\v2" gives 2 although parseInt refuses "\v5", because the decimal parser skips the vertical
    // tab itself.
    const struct {
        const char* text;
        double expected;
    } reals[] = {{"3.5e2abc", 350},   {"1e999", NAN}, {"-1e999", NAN}, {"Infinity", INFINITY},
                 {"-inf", -INFINITY}, {".", NAN},     {" \t.5", 0.5},  {"1e-400", 0},
                 {"\v2", 2},          {"0x1p4", 16},  {"abc", NAN}};
    for (const auto& c : reals) {
        const double got = Number("parseFloat", {TestString(c.text)});
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
        else
            EXPECT_EQ(got, c.expected) << c.text;
    }
    // With no arguments both functions return before touching the argument array.
    EXPECT_TRUE(std::isnan(Number("parseInt", {})));
    EXPECT_TRUE(std::isnan(Number("parseFloat", {})));
}

TEST_F(GlobalObject, ValuePropertiesAndUnimplementedFunctions) {
    EXPECT_TRUE(std::isnan(Get(g_GlobalObject, "NaN").real));
    EXPECT_EQ(Get(g_GlobalObject, "Infinity").real, INFINITY);
    EXPECT_EQ(Global("global"), g_GlobalObject);
    EXPECT_EQ(g_GlobalObject->backLink, Global("zd")) << "global names fall back to the built-ins";
    ScriptValue stored;
    JS_GetOwnProperty(g_GlobalObject, &stored, "NaN");
    // No attribute bit is set, so scripts can neither change nor delete NaN, nor list it.
    EXPECT_EQ(stored.flags & PROP_ATTRIBUTES, 0u);
    for (const char* name : {"encodeURI", "encodeURIComponent", "decodeURI", "decodeURIComponent"}) {
        EXPECT_EQ(Raised([&] { Call(g_GlobalObject, name, g_GlobalObject, {TestString("a b")}); }),
                  "ReferenceError: unimplemented function")
            << name;
    }
    // The string is converted to a number first; "x" gives NaN, hence true.
    EXPECT_EQ(Call(g_GlobalObject, "isNaN", g_GlobalObject, {TestString("x")}).real, 1);
}

TEST_F(GlobalObject, BuiltinsObjectHoldsFunctionsConstantsAndGlobalVariables) {
    VLObjectBase* zd = Global("zd");
    // Without this, an empty registry would let the loop pass with nothing checked.
    ASSERT_GT(Function_Count(), 0);
    for (int32_t i = 0; i < Function_Count(); ++i) {
        const BuiltinFunction* record = Function_Record(i);
        // Constants and variables are entered after the functions and replace an entry of the same
        // name, so a clash would show up here as a value that cannot be called.
        ScriptValue function = Get(zd, record->name);
        ASSERT_TRUE(JS_IsCallable(&function)) << record->name;
        EXPECT_EQ(Get(function.obj, "length").real, record->argumentCount) << record->name;
    }
    EXPECT_EQ(Call(zd, "string_length", zd, {TestString("abc")}).real, 3);

    EXPECT_EQ(Get(zd, "c_first").real, 1);
    EXPECT_EQ(Get(zd, "c_twice").real, 3);
    // Asked for as an own property, so that nothing inherited can answer in its place.
    ScriptValue none;
    JS_GetOwnProperty(zd, &none, "global");
    EXPECT_EQ(none.Kind(), VALUE_UNSET) << "the constant named global is left out";

    int globals = 0;
    for (int32_t id = 0; id < Variable_BuiltinCount(); ++id) {
        const char* name = Variable_BuiltinEntry(id).name;
        ScriptValue held;
        // Reads the stored cell itself; an ordinary read would go through the getter and hide the
        // accessor pair.
        JS_GetOwnProperty(zd, &held, name);
        const bool global = Variable_IsGlobalBuiltIn(name);
        globals += global;
        // A name may also be a function's or a constant's; only global variables become accessors.
        if (global)
            EXPECT_TRUE(JS_IsAccessorPair(&held)) << name;
        else
            EXPECT_FALSE(JS_IsAccessorPair(&held)) << name;
    }
    // Makes sure the accessor branch above ran at least once.
    EXPECT_GT(globals, 0);
}

}  // namespace
