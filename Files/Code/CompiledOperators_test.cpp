/*
 * Checks the compound operators and the constant-left forms of compiled expressions for each
 * listed pairing of kinds. A table of cases goes through Apply, which maps an Op to the real
 * operator, and each case checks both the value of the expression and what is left in the
 * variable. Separate tests cover the increment of a string and the kinds the operators refuse,
 * where the text collected in g_LastError is compared. Values are released by hand at the end of
 * each case.
 */
#include "Files/Code/CompiledOperators.h"

#include <climits>
#include <cstring>

#include "Files/Code/ValueConvert.h"
#include "Files/Code/ValueTesting.h"
#include "tests/support/RunnerTest.h"

namespace {

class CompiledOperators : public RunnerTest {};

// The first four change the variable in place, though Increment returns its old value. The others
// return a new value and leave their operands alone.
enum class Op { Or, And, AddInt64, Increment, AddToInt64, AddInt64Form, Mod, RealMul, AddFloat, RealDiv, IntSub };

// Applies the operator with the constant (or the value, for forms with a value on the right) and
// gives the expression's value; `left` is the variable the in-place forms change.
ScriptValue Apply(ScriptValue& left, Op op, int64_t constant, const ScriptValue& right) {
    // The result is returned by value, so the in-place forms hand back a copy of left, and the
    // caller frees that copy and left separately.
    switch (op) {
        case Op::Or: return left |= constant;
        case Op::And: return left &= constant;
        case Op::AddInt64: return left += constant;
        case Op::Increment: return left++;
        case Op::AddToInt64: return ScriptValue_AddToInt64(constant, right);
        case Op::AddInt64Form: return ScriptValue_AddInt64(left, constant);
        case Op::Mod: return ScriptValue_Mod(left, right);
        case Op::RealMul: return ScriptValue_RealMul(static_cast<double>(constant), right);
        // Adds a fixed 0.5 and ignores the constant, which is why the AddFloat cases pass 0. One
        // half is exact in both float and double, so widening brings no rounding into the expected
        // values.
        case Op::AddFloat: return ScriptValue_AddFloat(left, 0.5f);
        case Op::RealDiv: return ScriptValue_RealDiv(static_cast<double>(constant), right);
        case Op::IntSub: return ScriptValue_IntSub(static_cast<int32_t>(constant), right);
    }
    // Reached only by an Op outside the list. It keeps a return on every path.
    return ScriptValue();
}

TEST_F(CompiledOperators, ResultsByKind) {
    // An empty left or right stands for an operand the form does not use. Forms that take only a
    // value on the right therefore expect the variable to stay undefined afterwards.
    struct Case {
        const char* name;
        ScriptValue left;
        Op op;
        int64_t constant;
        ScriptValue right;
        uint32_t kind;      // of the expression's value
        double expected;    // the expression's value as a number
        uint32_t leftKind;  // of the variable afterwards
        double leftAfter;   // the variable afterwards as a number
    } cases[] = {
        {"3.7 |= 8 truncates", ScriptValue::Real(3.7), Op::Or, 8, {}, VALUE_REAL, 11, VALUE_REAL, 11},
        {"-3.7 |= 0 truncates toward zero", ScriptValue::Real(-3.7), Op::Or, 0, {}, VALUE_REAL, -3, VALUE_REAL, -3},
        {"int32 |= wide keeps the low word",
         ScriptValue::Int32(2),
         Op::Or,
         (int64_t(1) << 40) | 5,
         {},
         VALUE_INT32,
         7,
         VALUE_INT32,
         7},
        {"bool &= keeps its kind", ScriptValue::Bool(true), Op::And, 3, {}, VALUE_BOOL, 1, VALUE_BOOL, 1},
        {"int64 &= masks", ScriptValue::Int64(0x1F0), Op::And, 0x0FF, {}, VALUE_INT64, 0xF0, VALUE_INT64, 0xF0},
        {"int64 -1 += 1 carries", ScriptValue::Int64(-1), Op::AddInt64, 1, {}, VALUE_INT64, 0, VALUE_INT64, 0},
        {"int32 max += 1 wraps",
         ScriptValue::Int32(INT32_MAX),
         Op::AddInt64,
         1,
         {},
         VALUE_INT32,
         INT32_MIN,
         VALUE_INT32,
         INT32_MIN},
        {"real += int64", ScriptValue::Real(0.5), Op::AddInt64, 2, {}, VALUE_REAL, 2.5, VALUE_REAL, 2.5},
        {"int32 max ++ wraps, old value back",
         ScriptValue::Int32(INT32_MAX),
         Op::Increment,
         0,
         {},
         VALUE_INT32,
         INT32_MAX,
         VALUE_INT32,
         INT32_MIN},
        {"int64 ++", ScriptValue::Int64(41), Op::Increment, 0, {}, VALUE_INT64, 41, VALUE_INT64, 42},
        {"int64 + real is real", {}, Op::AddToInt64, 2, ScriptValue::Real(0.5), VALUE_REAL, 2.5, VALUE_UNDEFINED, 0},
        {"int64 + int32 is int64", {}, Op::AddToInt64, 2, ScriptValue::Int32(3), VALUE_INT64, 5, VALUE_UNDEFINED, 0},
        {"value + int64 leaves the value",
         ScriptValue::Int32(3),
         Op::AddInt64Form,
         4,
         {},
         VALUE_INT32,
         7,
         VALUE_INT32,
         3},
        {"real % real", ScriptValue::Real(7.5), Op::Mod, 0, ScriptValue::Real(2), VALUE_REAL, 1.5, VALUE_REAL, 7.5},
        // The runner's += of a real on an int32 adds the real's whole part.
        {"int32 + float becomes real", ScriptValue::Int32(2), Op::AddFloat, 0, {}, VALUE_REAL, 2, VALUE_INT32, 2},
        {"real + float", ScriptValue::Real(1.25), Op::AddFloat, 0, {}, VALUE_REAL, 1.75, VALUE_REAL, 1.25},
        {"3 * int32", {}, Op::RealMul, 3, ScriptValue::Int32(4), VALUE_REAL, 12, VALUE_UNDEFINED, 0},
        {"1 / 4", {}, Op::RealDiv, 1, ScriptValue::Real(4), VALUE_REAL, 0.25, VALUE_UNDEFINED, 0},
        {"2 - \"3\" on reals", {}, Op::IntSub, 2, TestString("3"), VALUE_REAL, -1, VALUE_UNDEFINED, 0},
    };
    for (Case& c : cases) {
        // Apply may change c.left, so the checks below look at two things: the returned value and
        // the variable after the call. For int32 max ++ these differ, INT32_MAX coming back while
        // the variable wraps to INT32_MIN.
        ScriptValue value = Apply(c.left, c.op, c.constant, c.right);
        EXPECT_EQ(value.Kind(), c.kind) << c.name;
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(value), c.expected) << c.name;
        EXPECT_EQ(c.left.Kind(), c.leftKind) << c.name;
        // An undefined variable has no number to compare, so its leftAfter is a filler and only
        // the kind is checked.
        if (c.leftKind != VALUE_UNDEFINED) EXPECT_DOUBLE_EQ(ScriptValue_ToReal(c.left), c.leftAfter) << c.name;
        // None of these pairings may report an error. A right number that came with a report would
        // otherwise pass unnoticed.
        EXPECT_TRUE(g_LastError.empty()) << c.name << ": " << g_LastError;
        ScriptValue_Free(&value);
        ScriptValue_Free(&c.left);
        ScriptValue_Free(&c.right);
    }
}

// The expression gives the old text; the variable becomes the real one above it.
TEST_F(CompiledOperators, PostfixIncrementOfATextGivesTheTextAndLeavesANumber) {
    ScriptValue variable = TestString("5");
    ScriptValue old = variable++;
    ASSERT_EQ(old.Kind(), VALUE_STRING);
    // Read after the variable has turned into a number, so this also proves that the old value's
    // text survives the release done inside the increment.
    EXPECT_STREQ(old.str->text, "5");
    EXPECT_EQ(variable.Kind(), VALUE_REAL);
    EXPECT_DOUBLE_EQ(variable.real, 6);
    ScriptValue_Free(&old);
    ScriptValue_Free(&variable);
}

// A refused kind is reported as a script error the game survives, and the value stays as it was.
TEST_F(CompiledOperators, ARefusedKindIsReportedAndLeavesTheValue) {
    // start and end leave out the text of the array on the left, and only ++ expects that text on
    // the right, because it passes the value as both operands. The 8 appears as type 10 since the
    // operators wrap it as an int64.
    struct Case {
        const char* name;
        Op op;
        const char *start, *end;
    } cases[] = {
        {"|=", Op::Or, "invalid type for |= lhs=", " (type=2), rhs=8 (type=10)"},
        {"&=", Op::And, "invalid type for &= lhs=", " (type=2), rhs=8 (type=10)"},
        {"+=", Op::AddInt64, "invalid type for += lhs=", " (type=2), rhs=8 (type=10)"},
        {"++", Op::Increment, "invalid type for ++ lhs=", " (type=2), rhs={ { 1 },  } (type=2)"},
    };
    for (const Case& c : cases) {
        // The error text is shared by the cases, so it is cleared first; a message from the case
        // before could otherwise satisfy the search.
        g_LastError.clear();
        ScriptValue array = TestArray({1});
        ScriptValue value = Apply(array, c.op, 8, ScriptValue());
        EXPECT_NE(g_LastError.find(c.start), std::string::npos) << c.name << ": " << g_LastError;
        EXPECT_NE(g_LastError.find(c.end), std::string::npos) << c.name << ": " << g_LastError;
        // The kind is asserted before the element is read, because indexing makes sense only while
        // the value is still an array.
        ASSERT_EQ(array.Kind(), VALUE_ARRAY) << c.name;
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(*array[0]), 1) << c.name;
        ScriptValue_Free(&value);
        ScriptValue_Free(&array);
    }
}

}  // namespace
