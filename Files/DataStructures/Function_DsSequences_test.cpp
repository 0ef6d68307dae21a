// The ds_stack_, ds_queue_ and ds_priority_ built-ins.
#include "Files/DataStructures/DsBuiltinTesting.h"

namespace {

// Adds nothing to the fixture; deriving from it gives these tests a suite name of their own while
// they use its call helpers and captured console.
class SequenceBuiltinsTest : public DsBuiltinTest {};

// Covers a push of several values in one call: 3 goes in last, so it is the top and the first to
// come out.
TEST_F(SequenceBuiltinsTest, StackPopsInReverseOfOnePush) {
    const double stack = CallReal("ds_stack_create");
    Call("ds_stack_push", {N(stack), N(1), N(2), N(3)});
    EXPECT_EQ(CallReal("ds_stack_top", {N(stack)}), 3);
    for (double expected : {3, 2, 1}) EXPECT_EQ(CallReal("ds_stack_pop", {N(stack)}), expected);
    // The three pops emptied the stack. One more answers undefined without an error, which the
    // Printed check below confirms.
    EXPECT_TRUE(Call("ds_stack_pop", {N(stack)}).IsUndefined());
    EXPECT_EQ(CallReal("ds_stack_empty", {N(stack)}), 1);
    EXPECT_EQ(Printed("ERROR!!!"), 0u);

    Call("ds_stack_push", {N(stack)});  // only the index: reported even for a live stack
    EXPECT_EQ(Printed("Data structure with index does not exist."), 1u);
}

// The queue counterpart: 1 is the head and 3 the tail after one call, and a dequeue takes from the
// head, leaving two values.
TEST_F(SequenceBuiltinsTest, QueueServesInOrderOfOneEnqueue) {
    const double queue = CallReal("ds_queue_create");
    Call("ds_queue_enqueue", {N(queue), N(1), N(2), N(3)});
    EXPECT_EQ(CallReal("ds_queue_head", {N(queue)}), 1);
    EXPECT_EQ(CallReal("ds_queue_tail", {N(queue)}), 3);
    EXPECT_EQ(CallReal("ds_queue_dequeue", {N(queue)}), 1);
    EXPECT_EQ(CallReal("ds_queue_size", {N(queue)}), 2);

    Call("ds_queue_enqueue", {N(queue)});  // only the index of a live queue: nothing, quietly
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(CallReal("ds_queue_size", {N(queue)}), 2);
}

// Runs the same steps for three kinds by building the built-in names from the kind, for example
// "ds_" + "stack" + "_destroy".
TEST_F(SequenceBuiltinsTest, DestroyingAnEmptiedSlotIsReportedAndTheSlotIsReused) {
    for (const char* kind : {"stack", "queue", "priority"}) {
        const std::string create = std::string("ds_") + kind + "_create";
        const std::string destroy = std::string("ds_") + kind + "_destroy";
        const double index = CallReal(create.c_str());
        Call(destroy.c_str(), {N(index)});
        // Drops whatever was printed so far, so that the count below belongs to the second destroy
        // alone.
        console.text.clear();
        Call(destroy.c_str(), {N(index)});
        EXPECT_EQ(Printed("Data structure with index does not exist."), 1u) << kind;
        // The create after the destroys must hand out the same index again instead of growing the
        // table.
        EXPECT_EQ(CallReal(create.c_str()), index) << kind;
    }
}

TEST_F(SequenceBuiltinsTest, PriorityExtremes) {
    const double queue = CallReal("ds_priority_create");
    EXPECT_EQ(CallReal("ds_priority_delete_min", {N(queue)}), 0);  // empty: the real 0, quietly
    // Unlike delete_min just above, find_min answers undefined for an empty queue, so the two
    // results must not be unified.
    EXPECT_TRUE(Call("ds_priority_find_min", {N(queue)}).IsUndefined());
    EXPECT_EQ(console.text, "");

    Call("ds_priority_add", {N(queue), S("low"), N(1)});
    Call("ds_priority_add", {N(queue), S("high"), N(9)});
    Call("ds_priority_add", {N(queue), S("mid"), N(5)});
    EXPECT_EQ(CallText("ds_priority_find_max", {N(queue)}), "high");
    // Raises "low" from 1 to 10, past the 9 of "high", so delete_max now returns "low". Once
    // "high" is deleted by value, "mid" is the sole entry left and therefore the minimum.
    Call("ds_priority_change_priority", {N(queue), S("low"), N(10)});
    EXPECT_EQ(CallReal("ds_priority_find_priority", {N(queue), S("low")}), 10);
    EXPECT_EQ(CallText("ds_priority_delete_max", {N(queue)}), "low");
    Call("ds_priority_delete_value", {N(queue), S("high")});
    EXPECT_EQ(CallText("ds_priority_delete_min", {N(queue)}), "mid");
    EXPECT_EQ(CallReal("ds_priority_size", {N(queue)}), 0);
}

// The legacy argument of the _read built-ins: an integer above 0, except for priority queues,
// which read it as a bool (above 0.5). A current text read as legacy comes out different.
TEST_F(SequenceBuiltinsTest, ReadTakesItsLegacyFlagByKind) {
    // Writes a filled structure to text, reads that text into a fresh structure with the given
    // flag and writes it again. True means both texts agree, so the text was read as current.
    auto roundTrip = [&](const char* kind, const char* adder, ScriptValue legacy) {
        const std::string create = std::string("ds_") + kind + "_create";
        const std::string write = std::string("ds_") + kind + "_write";
        const std::string read = std::string("ds_") + kind + "_read";
        const double source = CallReal(create.c_str());
        // For a priority queue this adds the value 4 with priority 2; a stack or queue receives
        // two values, 4 and 2.
        Call(adder, {N(source), N(4), N(2)});
        const std::string text = CallText(write.c_str(), {N(source)});
        const double copy = CallReal(create.c_str());
        Call(read.c_str(), {N(copy), S(text.c_str()), legacy});
        return CallText(write.c_str(), {N(copy)}) == text;
    };
    EXPECT_TRUE(roundTrip("priority", "ds_priority_add", N(0.4)));
    EXPECT_FALSE(roundTrip("priority", "ds_priority_add", N(0.7)));
    EXPECT_TRUE(roundTrip("stack", "ds_stack_push", N(0.7)));  // 0.7 truncates to 0
    EXPECT_FALSE(roundTrip("stack", "ds_stack_push", N(1)));
    EXPECT_TRUE(roundTrip("queue", "ds_queue_enqueue", N(0)));
}

// The first half copies from a missing index and expects the old top 8 to survive, so the source
// has to be looked up before the destination is emptied.
TEST_F(SequenceBuiltinsTest, CopyWithAMissingSourceReportsOnceAndKeepsTheDestination) {
    const double stack = CallReal("ds_stack_create");
    Call("ds_stack_push", {N(stack), N(8)});
    Call("ds_stack_copy", {N(stack), N(5)});
    EXPECT_EQ(Printed("Data structure with index does not exist."), 1u);
    EXPECT_EQ(CallReal("ds_stack_top", {N(stack)}), 8);

    const double queue = CallReal("ds_queue_create");
    Call("ds_queue_enqueue", {N(queue), N(1), N(2)});
    const double copy = CallReal("ds_queue_create");
    Call("ds_queue_copy", {N(copy), N(queue)});
    // Clearing the source after the copy shows that the copy has its own elements: its tail is
    // still 2.
    Call("ds_queue_clear", {N(queue)});
    EXPECT_EQ(CallReal("ds_queue_tail", {N(copy)}), 2);
    EXPECT_EQ(CallReal("ds_queue_empty", {N(queue)}), 1);
}

}  // namespace
