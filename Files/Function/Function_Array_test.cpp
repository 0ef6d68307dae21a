/*
 * Runs the array built-ins by script name and checks three things: the value returned, the state
 * left in the array record, and the text of fatal errors. Item and RowLength read the record
 * directly, so contents are verified without relying on another built-in. Arrays come from
 * array_create, TestArray or element writes into an empty ScriptValue, and are released with
 * ScriptValue_Free at the end of the test that made them. The equality test also changes the
 * global math epsilon and has to put it back.
 */
#include <chrono>

#include "Files/Function/FunctionTesting.h"
#include "Files/Support/Support_Math.h"

namespace {

// Reads only the real field and ignores the element's kind, so a test that cares about the type
// must check kind itself.
double Item(const ScriptValue& array, int32_t row, int32_t column) {
    const RefArray* a = array.arr;
    EXPECT_TRUE(a && row < a->rowCount && column < a->rows[row].length);
    return a->rows[row].items[column].real;
}

// Answers -1 for a missing record or row, which keeps "no such row" apart from an existing row of
// length 0.
int32_t RowLength(const ScriptValue& array, int32_t row = 0) {
    return array.arr && row < array.arr->rowCount ? array.arr->rows[row].length : -1;
}

TEST(ArrayBuiltins, CreateSizesRowZero) {
    ScriptValue sevens = Call("array_create", {R(3), R(7)});
    // ASSERT rather than EXPECT: the lines below read the record, which is only meaningful if the
    // value is an array.
    ASSERT_EQ(sevens.kind, VALUE_ARRAY);
    EXPECT_EQ(RowLength(sevens), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Item(sevens, 0, i), 7.0);

    ScriptValue plain = Call("array_create", {R(3)});
    EXPECT_EQ(RowLength(plain), 3);
    // Without a fill argument the elements are real zeros. The kind is tested separately because
    // Item would not notice another type.
    EXPECT_EQ(plain.arr->rows[0].items[2].kind, VALUE_REAL);
    EXPECT_EQ(Item(plain, 0, 2), 0.0);

    // Size 0 still has to produce an array value, one that measures as length 0.
    ScriptValue empty = Call("array_create", {R(0)});
    EXPECT_EQ(empty.kind, VALUE_ARRAY);
    EXPECT_EQ(CallReal("array_length_1d", {empty}), 0.0);

    // More than 32000 elements stay in one row.
    ScriptValue long_ = Call("array_create", {R(40000), S("x")});
    EXPECT_EQ(long_.arr->rowCount, 1);
    EXPECT_EQ(RowLength(long_), 40000);
    EXPECT_EQ(TextOf(long_.arr->rows[0].items[39999]), "x");
    for (ScriptValue* v : {&sevens, &plain, &empty, &long_}) ScriptValue_Free(v);
}

TEST(ArrayBuiltins, Measures) {
    ScriptValue grid;
    ScriptValue one = R(1);
    // The first write turns the empty value into an array. Writing [0,4] makes row 0 five long,
    // and writing [2,1] makes row 2 two long and the height three.
    ScriptValue_SetElement(&grid, &one, PackedIndex(0, 4));
    ScriptValue_SetElement(&grid, &one, PackedIndex(2, 1));
    EXPECT_EQ(CallReal("array_length_1d", {grid}), 5.0);
    EXPECT_EQ(CallReal("array_height_2d", {grid}), 3.0);
    EXPECT_EQ(CallReal("array_height_2d", {grid, R(0)}), 0.0);  // only with exactly one argument
    EXPECT_EQ(CallReal("array_length_2d", {grid, R(2)}), 2.0);
    // Rows -1 and 3 lie just outside the valid 0 to 2. Both measure as 0 instead of raising an
    // error.
    EXPECT_EQ(CallReal("array_length_2d", {grid, R(-1)}), 0.0);
    EXPECT_EQ(CallReal("array_length_2d", {grid, R(3)}), 0.0);
    // Measuring a number gives 0, whereas array_get on a number is fatal.
    EXPECT_EQ(CallReal("array_length_1d", {R(5)}), 0.0);
    ScriptValue_Free(&grid);
}

TEST(ArrayBuiltins, ReadsCopyElements) {
    ScriptValue a = TestArray({10, 20, 30});
    EXPECT_EQ(CallReal("array_get", {a, R(1)}), 20.0);
    ScriptValue grid;
    ScriptValue v = R(5);
    ScriptValue_SetElement(&grid, &v, PackedIndex(1, 2));
    EXPECT_EQ(CallReal("array_get_2D", {grid, R(1), R(2)}), 5.0);
    ScriptValue_Free(&a);
    ScriptValue_Free(&grid);
}

TEST(ArrayBuiltins, OutOfRangeReadsAreFatalWithTheIndexPair) {
    ScriptValue a = TestArray({10, 20, 30});
    // The first pair is row and index, the second is row count and row length: one row of three
    // elements gives [1,3].
    EXPECT_FATAL(Call("array_get", {a, R(5)}), "array_get :: Index [0,5] out of range [1,3]");
    EXPECT_FATAL(Call("array_get", {a, R(-1)}), "array_get :: Index [0,-1] out of range [1,3]");
    // The "whole value" index is never taken as one.
    EXPECT_FATAL(Call("array_get", {a, R(INT32_MIN)}), "array_get :: Index");
    // Row 1 does not exist, so its length is reported as -1. In the next case row 0 exists and its
    // real length, 3, appears.
    EXPECT_FATAL(Call("array_get_2D", {a, R(1), R(0)}), "array_get_2d :: variable Index [1,0] out of range [1,-1]");
    EXPECT_FATAL(Call("array_get_2D", {a, R(0), R(-2)}), "array_get_2d :: variable Index [0,-2] out of range [1,3]");
    ScriptValue_Free(&a);
}

TEST(ArrayBuiltins, ArgumentErrorsAreFatal) {
    ScriptValue a = TestArray({1});
    ScriptValue noRecord;
    // Kind says array but there is no record behind it. Such a value is expected to fail with the
    // argument count message even though two arguments are passed.
    noRecord.kind = VALUE_ARRAY;
    noRecord.arr = nullptr;
    // The function named in the message can differ from the one called: array_set_pre reports as
    // array_set, and array_set_2D_post as array_set_2d.
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* message;
    } cases[] = {
        {"array_get", {R(1), R(0)}, "array_get :: argument 0 is not an array"},
        {"array_get", {noRecord, R(0)}, "array_get :: takes 2 arguments"},
        {"array_get_2D", {a, R(0)}, "array_get_2D :: takes 3 arguments"},
        {"array_get_2D", {S("x"), R(0), R(0)}, "array_get_2D :: argument 0 is not an array"},
        {"array_set", {a, R(0)}, "array_set :: takes 3 arguments"},
        {"array_set_pre", {R(0), R(0), R(0)}, "array_set :: argument 0 is not an array"},
        {"array_set_2D", {a, R(0), R(0)}, "array_set_2d :: takes 4 arguments"},
        {"array_set_2D_post", {R(0), R(0), R(0), R(0)}, "array_set_2d :: argument 0 is not an array"},
        {"array_copy", {a, R(0), R(1), R(0), R(1)}, "array_copy :: argument 2 is not an array"},
        {"array_copy", {R(1), R(0), a, R(0), R(1)}, "array_copy :: argument 0 is not an array"},
        {"array_copy", {a, R(0), a, R(0)}, "array_copy :: takes 5 arguments"},
        {"array_equals", {a, R(1)}, "array_equals :: argument 1 is not an array"},
        {"array_equals", {a}, "array_equals :: takes 2 arguments"},
        {"array_set_post", {R(1), R(0), R(0)}, "trying to index a variable which is not an array"},
    };
    // The streamed name tells which row of the table failed, since all rows share this one line.
    for (Case& c : cases) EXPECT_FATAL(CallWith(c.name, c.args), c.message) << c.name;
    ScriptValue_Free(&a);
}

TEST(ArrayBuiltins, SettersWriteIntoTheSharedRecord) {
    ScriptValue a = TestArray({1, 2});
    ScriptValue shared = a;  // a second holder of the same record
    // A plain set returns undefined, the pre form returns the new value and the post form returns
    // the value it replaced.
    EXPECT_EQ(Call("array_set", {a, R(3), R(9)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(RowLength(shared), 4);  // grown, and seen through the other holder
    EXPECT_EQ(Item(shared, 0, 3), 9.0);
    EXPECT_EQ(CallReal("array_set_pre", {a, R(0), R(5)}), 5.0);
    // Element 0 holds 5 from the call before, so 5 comes back while 6 is stored.
    EXPECT_EQ(CallReal("array_set_post", {a, R(0), R(6)}), 5.0);
    EXPECT_EQ(Item(shared, 0, 0), 6.0);
    // Row 1 does not exist yet, so this write has to add the row as well as the element.
    EXPECT_EQ(Call("array_set_2D", {a, R(1), R(1), R(8)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Item(shared, 1, 1), 8.0);
    EXPECT_EQ(CallReal("array_set_2D_pre", {a, R(1), R(0), R(4)}), 4.0);
    EXPECT_EQ(CallReal("array_set_2D_post", {a, R(1), R(0), R(3)}), 4.0);
    EXPECT_EQ(Item(shared, 1, 0), 3.0);
    ScriptValue_Free(&shared);
    ScriptValue_Free(&a);
}

TEST(ArrayBuiltins, WritesThatCannotHappenAreFatal) {
    ScriptValue empty = Call("array_create", {R(0)});
    // The old value is read first, so an element that does not exist yet fails...
    EXPECT_FATAL(Call("array_set_post", {empty, R(0), R(1)}),
                 "array_set_post :: variable Index [0,0] out of range [0,-1]");
    // ...while a plain set grows the array.
    Call("array_set", {empty, R(0), R(1)});
    EXPECT_EQ(RowLength(empty), 1);
    // Growing only helps for positions from 0 up, so a negative index or row stays fatal even for
    // a plain set.
    EXPECT_FATAL(Call("array_set", {empty, R(-1), R(1)}), "array_set :: variable Index [0,-1] out of range");
    EXPECT_FATAL(Call("array_set_2D", {empty, R(-1), R(0), R(1)}),
                 "array_set_2d :: variable Index [-1,0] out of range");
    EXPECT_FATAL(Call("array_set_2D_post", {empty, R(4), R(0), R(1)}), "array_set_2d_post :: variable Index [4,0]");
    ScriptValue_Free(&empty);
}

TEST(ArrayBuiltins, CopyWithinOneArrayMovesElementsUp) {
    ScriptValue a = TestArray({1, 2, 3, 4});
    // Arguments are destination, its start index, source, its start index and count. Elements 0 to
    // 2 go to 1 to 3 of the same row, so an ascending copy would overwrite element 1 before
    // reading it and end as 1,1,1,1 instead of 1,1,2,3.
    Call("array_copy", {a, R(1), a, R(0), R(3)});
    EXPECT_EQ(RowLength(a), 4);
    EXPECT_EQ(Item(a, 0, 0), 1.0);
    EXPECT_EQ(Item(a, 0, 1), 1.0);
    EXPECT_EQ(Item(a, 0, 2), 2.0);
    EXPECT_EQ(Item(a, 0, 3), 3.0);
    ScriptValue_Free(&a);
}

TEST(ArrayBuiltins, CopyTakesOnlyExistingSourceElements) {
    ScriptValue source = TestArray({7, 8});
    ScriptValue destination = TestArray({0, 0, 0, 0, 0});
    // Missing source slots (index 2 and on) leave the destination alone; the loop does not walk
    // the two billion positions the script asked for.
    auto start = std::chrono::steady_clock::now();
    Call("array_copy", {destination, R(2), source, R(0), R(2147483647)});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The huge count must not grow the destination either; only two elements arrive, at 2 and 3.
    EXPECT_EQ(RowLength(destination), 5);
    EXPECT_EQ(Item(destination, 0, 2), 7.0);
    EXPECT_EQ(Item(destination, 0, 3), 8.0);
    EXPECT_EQ(Item(destination, 0, 4), 0.0);
    // A negative source index starts where the source has elements.
    Call("array_copy", {destination, R(0), source, R(-1), R(2)});
    // Source -1 pairs with destination 0 and is skipped, so 0 stays there. Source 0 pairs with
    // destination 1, which becomes 7.
    EXPECT_EQ(Item(destination, 0, 0), 0.0);
    EXPECT_EQ(Item(destination, 0, 1), 7.0);
    ScriptValue_Free(&source);
    ScriptValue_Free(&destination);
}

TEST(ArrayBuiltins, EqualityUsesTheMathEpsilon) {
    ScriptValue a = TestArray({1, 2, 3});
    // The middle element is off by 0.000001: equal under the default epsilon, different under the
    // smaller one set below.
    ScriptValue near = TestArray({1, 2.000001, 3});
    ScriptValue shorter = TestArray({1, 2});
    ScriptValue b = Call("array_equals", {a, near});
    EXPECT_EQ(b.kind, VALUE_BOOL);
    EXPECT_EQ(b.real, 1.0);
    EXPECT_EQ(Call("array_equals", {a, shorter}).real, 0.0);
    Math_SetEpsilon(0.0000000001);
    EXPECT_EQ(Call("array_equals", {a, near}).real, 0.0);
    // The epsilon outlives this test, so it is restored before anything else compares numbers.
    Math_SetEpsilon(kMathDefaultEpsilon);
    ScriptValue strings = TestArray({1, 2, 3});
    ScriptValue text = S("x");
    ScriptValue_SetElement(&strings, &text, 1);
    EXPECT_EQ(Call("array_equals", {a, strings}).real, 0.0);  // no error for a string beside a number
    for (ScriptValue* v : {&a, &near, &shorter, &strings, &text}) ScriptValue_Free(v);
}

}  // namespace
