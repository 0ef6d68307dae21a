// ==, === and the relational comparison, over the standard kinds and the runner's own.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/javascript/JS_Compare.h"
#include "Files/javascript/JS_StandardTesting.h"

namespace {

// Checks the three comparisons with a table of value pairs, then with an object that cannot become
// a primitive. Five serves as the valueOf of a test object, so converting that object has the
// known result 5. Loose and Less call the comparisons, expect them to finish with CONV_DONE, and
// turn the answer into a bool or a word that the table can hold. The failure test expects
// CONV_FAILED instead and reads the raised text through Raised.
void Five(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue::Real(5); }

class Comparison : public StandardObjectsTest {
protected:
    // An object whose valueOf gives 5.
    VLObjectBase* FiveObject() {
        VLObjectBase* object = Plain();
        Define(object, "valueOf", JS_ObjectValue(JS_NewNativeFunction(Five, 0)), PROP_ATTRIBUTES);
        return object;
    }
    static bool Loose(const ScriptValue& x, const ScriptValue& y) {
        // Starts at -1, which is neither answer, so a call that wrote nothing would not read as
        // true.
        ScriptValue result = ScriptValue::Real(-1);
        EXPECT_EQ(JS_AbstractEquals(&result, &x, &y), CONV_DONE);
        // Only the number payload is read, because JS_AbstractEquals does not set the kind.
        return result.real == 1.0;
    }
    // "true", "false" or "undefined" for x < y.
    static std::string Less(const ScriptValue& x, const ScriptValue& y) {
        ScriptValue result;
        EXPECT_EQ(JS_AbstractRelationalCompare(&result, &x, &y, true), CONV_DONE);
        // The kind is tested first, since an undefined result has no number to read.
        if (result.Kind() == VALUE_UNDEFINED) return "undefined";
        return result.real == 1.0 ? "true" : "false";
    }
};

TEST_F(Comparison, TableOfPairs) {
    VLObjectBase* five = FiveObject();
    VLObjectBase* plain = Plain();
    // The three answers are independent. Null against 0 is not loosely equal, yet the relational
    // comparison turns null into 0 and finds 0 < 0 false rather than undefined.
    const struct {
        ScriptValue x, y;
        bool loose, strict;
        const char* less;  // x < y
    } pairs[] = {
        {TestString("1"), ScriptValue::Real(1), true, false, "false"},
        {ScriptValue::Bool(true), ScriptValue::Real(1), true, true, "false"},
        {ScriptValue::Real(1), ScriptValue::Bool(true), true, true, "false"},
        {ScriptValue::Null(), ScriptValue::Undefined(), true, false, "undefined"},
        {ScriptValue::Null(), ScriptValue::Real(0), false, false, "false"},
        {ScriptValue::Undefined(), ScriptValue::Bool(false), false, false, "undefined"},
        {ScriptValue::Real(NAN), ScriptValue::Real(NAN), false, false, "undefined"},
        {ScriptValue::Real(0), ScriptValue::Real(-0.0), true, true, "false"},
        {TestString("ab"), TestString("ab"), true, true, "false"},
        {JS_ObjectValue(five), ScriptValue::Real(5), true, false, "false"},
        {TestString("5"), JS_ObjectValue(five), true, false, "false"},
        {JS_ObjectValue(five), JS_ObjectValue(Plain()), false, false, "undefined"},
        {JS_ObjectValue(plain), JS_ObjectValue(plain), true, true, "false"},
        {TestString("10"), TestString("9"), false, false, "true"},
        {ScriptValue::Real(10), TestString("9"), false, false, "false"},
        {TestString("a"), TestString("ab"), false, false, "true"},
        {TestString("ab"), TestString("a"), false, false, "false"},
        {TestString("a"), TestString("b"), false, false, "true"},
        {TestString("\xC3\xA9"), TestString("\xF0\x9F\x98\x80"), false, false, "true"},  // code points, not units
        {ScriptValue::Real(-INFINITY), ScriptValue::Real(INFINITY), false, false, "true"},
        // The runner's integer kinds are numbers.
        {ScriptValue::Int32(4), ScriptValue::Int32(4), true, true, "false"},
        {ScriptValue::Int64(4), ScriptValue::Real(4), true, true, "false"},
        {ScriptValue::Int32(3), TestString("4"), false, false, "true"},
        {ScriptValue::Ptr(nullptr), ScriptValue::Ptr(nullptr), false, false, "false"},
    };
    // Zero-based index into the table, printed so that a failure can be traced to its row.
    int row = 0;
    for (const auto& pair : pairs) {
        EXPECT_EQ(Loose(pair.x, pair.y), pair.loose) << "row " << row;
        // Loose equality must not depend on the order of its operands. Swapping them also takes
        // the mixed rows through both the left-hand and the right-hand conversions.
        EXPECT_EQ(Loose(pair.y, pair.x), pair.loose) << "row " << row << " swapped";
        EXPECT_EQ(JS_StrictEquals(&pair.x, &pair.y), pair.strict) << "row " << row;
        // Raw pointers take part in the equality checks only; their entry in the less column is
        // not used.
        if (pair.x.Kind() != VALUE_PTR) EXPECT_EQ(Less(pair.x, pair.y), pair.less) << "row " << row;
        ++row;
    }
    // NaN on either side: neither x < y nor x >= y (the negation of undefined is not true).
    EXPECT_EQ(Less(ScriptValue::Real(1), ScriptValue::Real(NAN)), "undefined");
    // The number on the right rules out text order, so "x" is converted to a number, gives NaN and
    // makes the answer undefined.
    EXPECT_EQ(Less(TestString("x"), ScriptValue::Real(1)), "undefined");
}

TEST_F(Comparison, FailedConversionsRaiseTheirTexts) {
    // An object without valueOf or toString converts to nothing.
    VLObjectBase* bare = Plain();
    // Dropping the prototype removes the inherited valueOf and toString, leaving the conversion no
    // method to call.
    bare->prototype = nullptr;
    ScriptValue object = JS_ObjectValue(bare), number = ScriptValue::Real(1), result;
    // The inner check covers the returned status and the outer one the error text, so both ways of
    // reporting the failure are tested.
    EXPECT_EQ(Raised([&] { EXPECT_EQ(JS_AbstractEquals(&result, &number, &object), CONV_FAILED); }),
              "TypeError: Failed to convert right-hand-side of == to a primitive.");
    // With the operands swapped the object is converted as the left side, which selects the other
    // message.
    EXPECT_EQ(Raised([&] { JS_AbstractEquals(&result, &object, &number); }),
              "TypeError: Failed to convert left-hand-side of == to a primitive.");
    EXPECT_EQ(Raised([&] { EXPECT_EQ(JS_AbstractRelationalCompare(&result, &number, &object, true), CONV_FAILED); }),
              "TypeError: Comparison failed to convert left argument to primitive value.");
}

}  // namespace
