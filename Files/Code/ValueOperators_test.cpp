/*
 * Checks arithmetic on script values by result kind, result number and error text, both for the
 * compound operators and for the binary functions that copy their left operand. Table rows go
 * through one helper that picks the operator, and results are compared as doubles. Fatal cases run
 * in a child process, so the values in the test itself keep what they held. Quiet probes run in
 * the test process and can look at what a refused operation leaves behind. Values that hold
 * strings or arrays share counted records and are freed by hand.
 */
#include "Files/Code/ValueOperators.h"

#include <climits>
#include <cmath>

#include "Files/Code/ValueTesting.h"

namespace {
enum class ValueOp { Add, Sub, Mul, Div, Mod };

// Takes left by value, so the compound operator changes this copy and the table entry keeps its
// own value. The caller frees the result.
ScriptValue Apply(ScriptValue left, ValueOp op, const ScriptValue& right) {
    switch (op) {
        case ValueOp::Add: left += right; break;
        case ValueOp::Sub: left -= right; break;
        case ValueOp::Mul: left *= right; break;
        case ValueOp::Div: left /= right; break;
        case ValueOp::Mod: left %= right; break;
    }
    return left;
}
}  // namespace

// The left operand does not always decide the result kind: int32 with int64 gives int64, int32
// with a number gives a number, and true + 1 stays a bool that holds 2. Integer results wrap:
// 65536 x 65536 is 2^32, whose low 32 bits are 0. The smallest integer divided by -1 has its own
// rows because the plain C++ division would overflow. A remainder takes the sign of the left
// operand, so -7 % 3 is -1.
TEST(ValueOperators, ArithmeticByKindPair) {
    struct Case {
        const char* name;
        ScriptValue left;
        ValueOp op;
        ScriptValue right;
        uint32_t kind;
        double expected;  // compared as a double whatever the kind
    } cases[] = {
        {"7 / 2 int32", ScriptValue::Int32(7), ValueOp::Div, ScriptValue::Int32(2), VALUE_INT32, 3},
        {"7 / 2.0", ScriptValue::Int32(7), ValueOp::Div, ScriptValue::Real(2), VALUE_REAL, 3.5},
        {"-7 % 3", ScriptValue::Real(-7), ValueOp::Mod, ScriptValue::Real(3), VALUE_REAL, -1},
        {"7.5 % 2", ScriptValue::Real(7.5), ValueOp::Mod, ScriptValue::Real(2), VALUE_REAL, 1.5},
        {"int32 -7 % 3", ScriptValue::Int32(-7), ValueOp::Mod, ScriptValue::Int32(3), VALUE_INT32, -1},
        {"int32 7 % int64 4", ScriptValue::Int32(7), ValueOp::Mod, ScriptValue::Int64(4), VALUE_INT64, 3},
        {"true + 1", ScriptValue::Bool(true), ValueOp::Add, ScriptValue::Real(1), VALUE_BOOL, 2},
        {"int32 5 + 2.7", ScriptValue::Int32(5), ValueOp::Add, ScriptValue::Real(2.7), VALUE_REAL, 7.7},
        {"int32 max + 1 wraps", ScriptValue::Int32(INT32_MAX), ValueOp::Add, ScriptValue::Int32(1), VALUE_INT32,
         INT32_MIN},
        {"int32 x int64", ScriptValue::Int32(3), ValueOp::Mul, ScriptValue::Int64(1LL << 40), VALUE_INT64,
         3.0 * (1LL << 40)},
        {"int32 x int32 wraps", ScriptValue::Int32(65536), ValueOp::Mul, ScriptValue::Int32(65536), VALUE_INT32, 0},
        {"int64 - int32", ScriptValue::Int64(10), ValueOp::Sub, ScriptValue::Int32(4), VALUE_INT64, 6},
        {"int32 / int64", ScriptValue::Int32(9), ValueOp::Div, ScriptValue::Int64(2), VALUE_INT64, 4},
        {"string 10 - 4", TestString("10"), ValueOp::Sub, ScriptValue::Real(4), VALUE_REAL, 6},
        {"string 9 / 2", TestString("9"), ValueOp::Div, ScriptValue::Real(2), VALUE_REAL, 4.5},
        {"1 / 0 is infinite", ScriptValue::Real(1), ValueOp::Div, ScriptValue::Real(0), VALUE_REAL, INFINITY},
        {"int32 min / -1 wraps", ScriptValue::Int32(INT32_MIN), ValueOp::Div, ScriptValue::Int32(-1), VALUE_INT32,
         INT32_MIN},
        {"int32 min % -1", ScriptValue::Int32(INT32_MIN), ValueOp::Mod, ScriptValue::Int32(-1), VALUE_INT32, 0},
        {"int64 min / -1 wraps", ScriptValue::Int64(INT64_MIN), ValueOp::Div, ScriptValue::Int64(-1), VALUE_INT64,
         -9223372036854775808.0},
        {"int64 min % -1", ScriptValue::Int64(INT64_MIN), ValueOp::Mod, ScriptValue::Int32(-1), VALUE_INT64, 0},
    };
    for (Case& c : cases) {
        ScriptValue result = Apply(c.left, c.op, c.right);
        EXPECT_EQ(result.Kind(), c.kind) << c.name;
        // Reads the field that belongs to the result kind; bools and numbers both live in real.
        // The int64 results in the table convert to double exactly, 3 x 2^40 and -2^63 included.
        double got = result.Kind() == VALUE_INT32   ? result.v32
                     : result.Kind() == VALUE_INT64 ? static_cast<double>(result.v64)
                                                    : result.real;
        // Allows a few units in the last place, which 5 + 2.7 against 7.7 may need, and accepts
        // infinity against infinity.
        EXPECT_DOUBLE_EQ(got, c.expected) << c.name;
        ScriptValue_Free(&result);
        // A string on the left still holds its record here, because Apply worked on a copy. The
        // right operands are all plain numbers and need no free.
        ScriptValue_Free(&c.left);
    }
}

TEST(ValueOperators, PlainIntAndDoubleForms) {
    ScriptValue i = ScriptValue::Int32(5);
    i += 2.7;  // the double form drops the fraction and gives a number
    EXPECT_EQ(i.kind, VALUE_REAL);
    EXPECT_EQ(i.real, 7);
    ScriptValue l = ScriptValue::Int64(5);
    // A plain int keeps the kind of an int64 left operand, where the double form above turned an
    // int32 into a number.
    l += 2;
    EXPECT_EQ(l.kind, VALUE_INT64);
    EXPECT_EQ(l.v64, 7);

    // The plain forms test the whole kind word: a number marked as a nested list is refused there.
    ScriptValue marked = ScriptValue::Real(1);
    marked.kind |= KIND_MARK_LIST;
    // The form that takes a ScriptValue adds despite the mark. The lhs=2 in the message below is
    // this sum, and the type is printed there without the mark.
    marked += ScriptValue::Real(1);
    EXPECT_EQ(marked.real, 2);
    EXPECT_FATAL(marked += 1, "invalid type for += lhs=2 (type=0), rhs=1 (type=0)");
}

TEST(ValueOperators, StringsJoinAndRepeat) {
    ScriptValue ab = TestString("ab");
    ScriptValue shared = ab;
    ScriptValue cd = TestString("cd");
    // ab and shared hold one record at this point. Joining gives ab a new record and drops its
    // share of the old one, so both counts end at 1.
    ab += cd;
    EXPECT_STREQ(ScriptValue_GetCString(&ab), "abcd");
    EXPECT_EQ(ab.str->refCount, 1);
    EXPECT_STREQ(ScriptValue_GetCString(&shared), "ab");  // the old record is untouched
    EXPECT_EQ(shared.str->refCount, 1);

    struct Repeat {
        ScriptValue count;
        const char* expected;
    } repeats[] = {{ScriptValue::Real(3), "ababab"},
                   {ScriptValue::Int32(0), ""},
                   {ScriptValue::Int64(-1), ""},
                   {ScriptValue::Bool(true), "ab"}};
    for (Repeat& r : repeats) {
        // The count is the left operand and becomes the string itself, so each entry has to be
        // freed afterwards, the empty ones too.
        r.count *= shared;
        ASSERT_TRUE(r.count.IsString());
        EXPECT_STREQ(ScriptValue_GetCString(&r.count), r.expected);
        ScriptValue_Free(&r.count);
    }
    ScriptValue product = ScriptValue_IntMul(3, shared);
    EXPECT_STREQ(ScriptValue_GetCString(&product), "ababab");
    EXPECT_EQ(shared.str->refCount, 1);  // the binary forms leave their operands alone

    // Repeating works only with the count on the left; a string on the left is refused. The
    // statement runs in a child process, so shared is still "ab" for the checks that follow.
    EXPECT_FATAL(shared *= ScriptValue::Real(3), "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)");
    EXPECT_FATAL(shared += ScriptValue::Real(1), "unable to add a number to string");
    EXPECT_FATAL(shared += 1, "unable to add a number to string");
    ScriptValue abc = TestString("abc");
    // Subtraction converts a string on the left to a number, as "10" - 4 gives 6 in the table
    // above; "abc" has no number to convert.
    EXPECT_FATAL(abc -= ScriptValue::Real(4), "unable to convert string \"abc\" to number");
    for (ScriptValue* v : {&ab, &shared, &cd, &product, &abc}) ScriptValue_Free(v);
}

TEST(ValueOperators, ZeroDivisorsAreFatalAndLeaveTheLeftValue) {
    EXPECT_FATAL(ScriptValue_ModInt(ScriptValue::Real(5), 0), "unable to mod by 0");
    // The operators are members, so they can be applied to a temporary. With integers on both
    // sides a zero divisor is fatal whichever side is int64, while 1 / 0 on numbers gives
    // infinity.
    EXPECT_FATAL(ScriptValue::Int32(5) %= ScriptValue::Int32(0), "unable to mod by 0");
    EXPECT_FATAL(ScriptValue::Int32(5) /= ScriptValue::Int32(0), "unable to divide by 0");
    EXPECT_FATAL(ScriptValue::Int64(5) /= ScriptValue::Int32(0), "unable to divide by 0");
    EXPECT_FATAL(ScriptValue::Int32(5) /= ScriptValue::Int64(0), "unable to divide by 0");

    // Made after the fatal checks: under a quiet probe Error_Fatal returns, and the statements
    // above would not exit with code 1.
    QuietErrors quiet;
    ScriptValue i = ScriptValue::Int32(5);
    i /= ScriptValue::Int32(0);
    i %= ScriptValue::Int64(0);
    EXPECT_TRUE(quiet.Seen());
    // An int32 % int64 that succeeds gives an int64, so the int32 kind shows that the refused
    // operation changed neither kind nor value.
    EXPECT_EQ(i.kind, VALUE_INT32);
    EXPECT_EQ(i.v32, 5);
}

TEST(ValueOperators, RefusedKindsReportBothOperands) {
    ScriptValue array = TestArray({1});
    // The message differs from the other refusals because building the text of an undefined
    // operand raises an error of its own.
    EXPECT_FATAL(ScriptValue_Add(ScriptValue::Undefined(), ScriptValue::Real(1)),
                 "unable to add undefined to a string");
    EXPECT_FATAL(ScriptValue_Sub(array, ScriptValue::Int32(2)),
                 "invalid type for -= lhs={ { 1 },  } (type=2), rhs=2 (type=7)");
    // Matches only the start of the message, since the text of a pointer comes from "%p" and
    // differs between platforms.
    EXPECT_FATAL(ScriptValue_Div(ScriptValue::Real(1), ScriptValue::Ptr(nullptr)), "invalid type for /=");
    EXPECT_FATAL(ScriptValue::Int32(1) %= ScriptValue::Ptr(nullptr), "invalid type for %=");
    ScriptValue_Free(&array);
}

TEST(ValueOperators, ElementReferenceChecksBothIndices) {
    ScriptValue grid;
    ScriptValue one = ScriptValue::Real(1);
    // Setting row 1, column 2 on a fresh value makes rows 0 and 1 and gives row 1 the columns 0 to
    // 2. The limits 2 and 3 in the messages below come from this.
    ScriptValue_SetElement(&grid, &one, PackedIndex(1, 2));  // row 1 has 3 items
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(grid[PackedIndex(1, 2)], nullptr);
    EXPECT_EQ(grid[PackedIndex(1, 2)]->real, 1);
    EXPECT_FATAL(grid[PackedIndex(1, 5)], "second index out of bounds request 1,5 maximum size is 3");
    EXPECT_FATAL(grid[PackedIndex(2, 0)], "first index out of bounds request 2 maximum size is 2");
    ScriptValue number = ScriptValue::Real(1);
    EXPECT_FATAL(number[0], "trying to index variable that is not an array");

    QuietErrors quiet;
    EXPECT_EQ(grid[PackedIndex(1, 5)], nullptr);  // no element to read through
    EXPECT_EQ(grid.arr->rows[1].length, 3);       // nothing grew
    // Once the error is kept quiet, indexing a value that is no array yields the value itself,
    // while an index out of bounds yields null.
    EXPECT_EQ(number[0], &number);
    ScriptValue_Free(&grid);
}
