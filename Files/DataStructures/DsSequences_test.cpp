/*
 * Exercises the three containers through their public methods, checking exact slot positions and
 * string reference counts as well as the returned values. The cases pin down behaviour that a
 * caller sees indirectly: which slot a push reuses, when dequeuing compacts, which of several
 * equal entries wins, and how long a removed value keeps its reference.
 */
#include "Files/DataStructures/DsSequences.h"

#include "Files/DataStructures/DsTesting.h"

namespace {

using DsSequenceTest = DsTest;

TEST_F(DsSequenceTest, StackPopsFromTheTopAndReusesSlots) {
    CDS_Stack stack;
    EXPECT_EQ(stack.Top(), nullptr);
    EXPECT_EQ(stack.Pop(), nullptr);
    stack.Push(Real(1));
    stack.Push(Real(2));
    EXPECT_EQ(stack.Top()->real, 2.0);
    EXPECT_EQ(stack.Pop()->real, 2.0);
    ScriptValue* bottom = stack.Pop();
    EXPECT_EQ(bottom->real, 1.0);
    EXPECT_TRUE(stack.Empty());
    stack.Push(Real(3));
    EXPECT_EQ(stack.Top(), bottom);  // slot 0 again
    EXPECT_EQ(stack.Size(), 1);
}

TEST_F(DsSequenceTest, QueueCompactsOncePastSixteenAndHalfTheTail) {
    CDS_Queue queue;
    for (int i = 1; i <= 40; ++i) queue.Enqueue(Real(i));
    for (int i = 1; i <= 17; ++i) EXPECT_EQ(queue.Dequeue()->real, i);
    EXPECT_EQ(queue.HeadIndex(), 17);  // 17 > 40 / 2 is false: no compaction yet
    for (int i = 18; i <= 20; ++i) EXPECT_EQ(queue.Dequeue()->real, i);
    EXPECT_EQ(queue.HeadIndex(), 20);
    // The 21st dequeue takes the head to 21 > 20: the queue moves to the front, and the value
    // returned is still intact in its slot.
    EXPECT_EQ(queue.Dequeue()->real, 21.0);
    EXPECT_EQ(queue.HeadIndex(), 0);
    // 40 - 21 = 19 live elements now start at slot 0.
    EXPECT_EQ(queue.TailIndex(), 19);
    EXPECT_EQ(queue.Head()->real, 22.0);
    EXPECT_EQ(queue.Tail()->real, 40.0);
    EXPECT_EQ(queue.Size(), 19);

    queue.Clear();
    EXPECT_EQ(queue.Dequeue(), nullptr);
    EXPECT_EQ(queue.Size(), 0);
    queue.Enqueue(Real(1));
    // The capacity restarts from 0, so one element gives 16 although 48 slots are still allocated.
    EXPECT_EQ(queue.Capacity(), 16);
}

TEST_F(DsSequenceTest, PriorityExtremesTakeTheFirstOfEqualPriorities) {
    CDS_Priority queue;
    ScriptValue out;
    // An empty queue still writes to out: it becomes the real 0.
    queue.DeleteMin(&out);
    EXPECT_TRUE(out.IsNumber());
    EXPECT_EQ(out.real, 0.0);

    ScriptValue a = TestString("a"), b = TestString("b"), c = TestString("c");
    queue.Add(a, Real(3));
    queue.Add(b, Real(7));
    queue.Add(c, Real(7));
    EXPECT_EQ(TextOf(queue.FindMax()), "b");
    EXPECT_EQ(TextOf(queue.FindMin()), "a");
    ScriptValue removed;
    queue.DeleteMax(&removed);
    EXPECT_EQ(TextOf(&removed), "b");
    // The last pair moved into the hole.
    EXPECT_EQ(TextOf(&queue.ValueAt(1)), "c");
    EXPECT_EQ(queue.Size(), 2);
    for (ScriptValue* v : {&removed, &a, &b, &c}) ScriptValue_Free(v);
}

TEST_F(DsSequenceTest, PriorityChangesAndDeletesActOnTheFirstEqualValue) {
    CDS_Priority queue;
    queue.Add(Real(5), Real(1));
    queue.Add(Real(5), Real(2));
    queue.Add(Real(6), Real(3));
    queue.ChangePriority(Real(5), Real(10));
    EXPECT_EQ(queue.FindPriority(Real(5))->real, 10.0);
    EXPECT_EQ(queue.PriorityAt(1).real, 2.0);
    EXPECT_EQ(queue.FindPriority(Real(9)), nullptr);
    // Slots 5, 5, 6 become 6, 5: the pair with priority 10 goes and the one with priority 2 stays.
    queue.DeleteValue(Real(5));
    EXPECT_EQ(queue.Size(), 2);
    EXPECT_EQ(queue.ValueAt(0).real, 6.0);  // the last pair filled slot 0
    EXPECT_EQ(queue.FindPriority(Real(5))->real, 2.0);
}

TEST_F(DsSequenceTest, ReferencesSurviveRemovalCopyAndClear) {
    ScriptValue text = TestString("held");
    {
        CDS_Priority priority;
        for (int i = 0; i < 20; ++i) priority.Add(text, Real(i));
        for (int i = 0; i < 5; ++i) {
            ScriptValue out;
            priority.DeleteMax(&out);
            ScriptValue_Free(&out);
        }
        // 15 pairs are left and one goes, though they hold equal values: 14 references plus the
        // one of text.
        priority.DeleteValue(text);
        EXPECT_EQ(text.str->refCount, 1 + 14);
        CDS_Priority copy;
        copy.Assign(&priority);
        EXPECT_EQ(copy.Size(), 14);
        priority.Clear();
        // The 14 references counted here belong to copy, which took its own in Assign.
        EXPECT_EQ(text.str->refCount, 1 + 14);

        CDS_Stack stack;
        stack.Push(text);
        stack.Pop();  // the popped value stays in its slot until overwritten
        EXPECT_EQ(text.str->refCount, 1 + 14 + 1);
        stack.Push(Real(1));
        EXPECT_EQ(text.str->refCount, 1 + 14);

        CDS_Queue queue;
        for (int i = 0; i < 30; ++i) queue.Enqueue(text);
        // The 17th dequeue meets 17 > 16 and 17 > 15, so 13 elements move to the front; the other
        // 8 take the head to 8 with the tail at 13.
        for (int i = 0; i < 25; ++i) queue.Dequeue();  // compacts on the way
        CDS_Queue queueCopy;
        queueCopy.Assign(&queue);
        queue.Clear();
        queueCopy.Clear();
        EXPECT_EQ(text.str->refCount, 1 + 14);
    }
    // The destructors at the end of the block gave back what copy still held.
    EXPECT_EQ(text.str->refCount, 1);
    ScriptValue_Free(&text);
}

}  // namespace
