// The ds_list_ built-ins: adding, setting by position (and the negative-position rules), marking
// elements as owned structures, and the lookup the query built-ins use.
#include "Files/DataStructures/DsBuiltinTesting.h"
#include "Files/DataStructures/DsList.h"

namespace {

// Runs the list built-ins by their script names through Call, CallReal and CallText, then checks
// the result and, through Printed, how often a text reached the console. Each test makes its own
// list and passes its index back as a real, the way a script holds it. Where a script cannot see
// the state in question, such as the ownership mark on an element, the test looks up the list
// object itself with DsList_Find.
class ListBuiltinsTest : public DsBuiltinTest {};

TEST_F(ListBuiltinsTest, AddAppendsEveryArgumentInOrder) {
    const double list = CallReal("ds_list_create");
    Call("ds_list_add", {N(list), N(1)});
    Call("ds_list_add", {N(list), N(2), S("x"), N(4)});
    EXPECT_EQ(CallReal("ds_list_size", {N(list)}), 4);
    EXPECT_EQ(CallReal("ds_list_find_value", {N(list), N(1)}), 2);
    EXPECT_EQ(CallText("ds_list_find_value", {N(list), N(2)}), "x");

    Call("ds_list_add", {N(list)});  // only the index: nothing added, reported as a bad index
    EXPECT_EQ(Printed("Data structure with index does not exist."), 1u);
    EXPECT_EQ(CallReal("ds_list_size", {N(list)}), 4);
}

TEST_F(ListBuiltinsTest, SetExtendsTheListAndRefusesNegativePositionsWithALine) {
    const double list = CallReal("ds_list_create");
    // Setting position 5 of an empty list gives 5 + 1 = 6 elements, and the loop below checks that
    // the five skipped positions read as the real 0.
    Call("ds_list_set", {N(list), N(5), N(9)});
    EXPECT_EQ(CallReal("ds_list_size", {N(list)}), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CallReal("ds_list_find_value", {N(list), N(i)}), 0) << i;

    Call("ds_list_set", {N(list), N(-1), N(3)});
    // The expected text holds the list's own index, so this line relies on the list taking slot 0.
    // The second check separates this plain line from a full error report, which would contain
    // ERROR!!!.
    EXPECT_EQ(Printed("LIST 0 index is negative (-1)\n"), 1u);
    EXPECT_EQ(Printed("ERROR!!!"), 0u);
    EXPECT_EQ(CallReal("ds_list_size", {N(list)}), 6);

    // Position equal to the count reads undefined, quietly.
    EXPECT_TRUE(Call("ds_list_find_value", {N(list), N(6)}).IsUndefined());
    EXPECT_EQ(Printed("ERROR!!!"), 0u);
}

TEST_F(ListBuiltinsTest, PreAndPostSettersAnswerTheNewAndTheOldValue) {
    const double list = CallReal("ds_list_create");
    Call("ds_list_add", {N(list), N(7)});
    // The element starts at 7. The post form stores 9 and answers the 7 it replaced; the pre form
    // then stores 11 and answers 11.
    EXPECT_EQ(CallReal("ds_list_set_post", {N(list), N(0), N(9)}), 7);
    EXPECT_EQ(CallReal("ds_list_set_pre", {N(list), N(0), N(11)}), 11);
    EXPECT_EQ(CallReal("ds_list_find_value", {N(list), N(0)}), 11);
}

TEST_F(ListBuiltinsTest, PreAndPostSettersAtANegativePositionAreFatal) {
    const double list = CallReal("ds_list_create");
    OutputConsole = ReleaseConsole;  // the fatal report must reach standard output
    // The same mistake in ds_list_set only prints a line and leaves the list alone, so the two
    // setter families must not share one negative-position path.
    EXPECT_FATAL(Call("ds_list_set_pre", {N(list), N(-2), N(1)}), "DS_LIST index is negative (-2)");
    EXPECT_FATAL(Call("ds_list_set_post", {N(list), N(-1), N(1)}), "DS_LIST index is negative (-1)");
}

TEST_F(ListBuiltinsTest, AMarkedElementIsOwnedAndReadsBackPlain) {
    const double list = CallReal("ds_list_create");
    const double map = CallReal("ds_map_create");
    // Position 0 holds the map's index and position 1 a plain number, which makes position 2 the
    // first one without an element.
    Call("ds_list_add", {N(list), N(map), N(42)});

    ScriptValue marked = Call("ds_list_mark_as_map", {N(list), N(0)});
    EXPECT_EQ(marked.kind, static_cast<uint32_t>(VALUE_REAL));  // the plain index comes back
    EXPECT_EQ(marked.real, map);
    // Looks at the stored element directly, because both the mark call and ds_list_find_value hand
    // back a kind without the mark.
    EXPECT_EQ(DsList_Find(static_cast<int32_t>(list))->Get(0)->kind, VALUE_REAL | KIND_MARK_MAP);
    ScriptValue read = Call("ds_list_find_value", {N(list), N(0)});
    EXPECT_EQ(read.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(CallReal("ds_list_mark_as_list", {N(list), N(2)}), -1);  // no element there

    Call("ds_list_destroy", {N(list)});
    EXPECT_EQ(CallReal("ds_exists", {N(map), N(1)}), 0);  // destroyed with its owner
    Call("ds_list_destroy", {N(list)});                   // a second destroy is silent
    EXPECT_EQ(Printed("ERROR!!!"), 0u);
}

TEST_F(ListBuiltinsTest, PositionalEditsIgnorePositionsOutsideTheList) {
    const double list = CallReal("ds_list_create");
    Call("ds_list_add", {N(list), N(1), N(2), N(3)});
    Call("ds_list_insert", {N(list), N(3), N(4)});  // at the end
    Call("ds_list_insert", {N(list), N(9), N(5)});  // past it: nothing
    Call("ds_list_replace", {N(list), N(-1), N(0)});
    Call("ds_list_delete", {N(list), N(0)});
    // The list goes from 1, 2, 3 to 1, 2, 3, 4, ignores the insert at 9 and the replace at -1, and
    // ends as 2, 3, 4. Comparing with the text of a list built that way avoids fixing the text
    // format here.
    EXPECT_EQ(CallText("ds_list_write", {N(list)}), [&] {
        const double expected = CallReal("ds_list_create");
        Call("ds_list_add", {N(expected), N(2), N(3), N(4)});
        return CallText("ds_list_write", {N(expected)});
    }());
}

TEST_F(ListBuiltinsTest, FindIndexUsesTheDsPrecision) {
    const double list = CallReal("ds_list_create");
    Call("ds_list_add", {N(list), N(0.3), S("b")});
    // As doubles, 0.1 + 0.2 is slightly more than 0.3, so an exact comparison would miss position
    // 0.
    EXPECT_EQ(CallReal("ds_list_find_index", {N(list), N(0.1 + 0.2)}), 0);
    EXPECT_EQ(CallReal("ds_list_find_index", {N(list), S("b")}), 1);
    EXPECT_EQ(CallReal("ds_list_find_index", {N(list), N(5)}), -1);
}

TEST_F(ListBuiltinsTest, SortAndCopy) {
    const double list = CallReal("ds_list_create");
    Call("ds_list_add", {N(list), N(2), N(3), N(1)});
    // A second argument of 0 sorts downwards: 2, 3, 1 becomes 3, 2, 1, which the copy must show at
    // positions 0 and 2.
    Call("ds_list_sort", {N(list), N(0)});
    const double copy = CallReal("ds_list_create");
    Call("ds_list_copy", {N(copy), N(list)});
    EXPECT_EQ(CallReal("ds_list_find_value", {N(copy), N(0)}), 3);
    EXPECT_EQ(CallReal("ds_list_find_value", {N(copy), N(2)}), 1);
}

TEST_F(ListBuiltinsTest, QueryLookupReportsAMissingList) {
    // No list has been created in this test yet, so index 3 must give null along with one report.
    EXPECT_EQ(DsList_FindOrReport(3), nullptr);
    EXPECT_EQ(Printed("Data structure with index does not exist."), 1u);
    const double list = CallReal("ds_list_create");
    EXPECT_NE(DsList_FindOrReport(static_cast<int32_t>(list)), nullptr);
}

}  // namespace
