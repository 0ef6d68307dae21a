/*
 * Checks how a script list grows, edits, sorts, searches, shuffles and holds references, mostly by
 * driving a CDS_List directly and reading elements back by position. Much of the weight lies on
 * slots beyond the element count, which a later write past the end turns into elements, so their
 * content matters before anyone stores there. Other tests follow ownership: string reference
 * counts, an array's owner pointer, and a map that dies with the list holding it. The last test
 * goes through the global index tables instead of a local list.
 */
#include "Files/DataStructures/DsList.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/DataStructures/DsTesting.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"

namespace {

using DsListTest = DsTest;

// Reads the real field whatever the element's kind, so it suits only lists known to hold numbers;
// undefined slots have to be checked through Get.
std::vector<double> Reals(CDS_List& list) {
    std::vector<double> out;
    for (int32_t i = 0; i < list.Size(); ++i) out.push_back(list.Get(i)->real);
    return out;
}

TEST_F(DsListTest, AddGrowsBySixteenThenByAnEighth) {
    CDS_List list;
    const struct {
        int adds;
        int capacity;
    } steps[] = {{1, 16}, {16, 16}, {17, 32}, {128, 128}, {129, 144}, {144, 144}, {145, 162}};
    int added = 0;
    for (const auto& step : steps) {
        while (added < step.adds) list.Add(Real(added++));
        EXPECT_EQ(list.Capacity(), step.capacity) << step.adds << " elements";
    }
    EXPECT_EQ(list.Get(144)->real, 144.0);
    EXPECT_EQ(list.Get(145), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
}

TEST_F(DsListTest, SetPastTheEndExposesWhatTheSlotsHold) {
    CDS_List list;
    ScriptValue old;
    list.Set(3, Real(9), &old);
    EXPECT_EQ(Reals(list), (std::vector<double>{0, 0, 0, 9}));
    EXPECT_TRUE(old.IsNumber());  // the slot's old content: never used, the real 0

    list.Clear();  // emptied slots hold undefined
    list.Set(2, Real(7), nullptr);
    ASSERT_EQ(list.Size(), 3);
    EXPECT_TRUE(list.Get(0)->IsUndefined());
    EXPECT_TRUE(list.Get(1)->IsUndefined());
    EXPECT_EQ(list.Get(2)->real, 7.0);

    // Set of an existing position returns the value it replaced.
    list.Set(2, Real(8), &old);
    EXPECT_EQ(old.real, 7.0);
}

// Gives back a block of the size the list's next array takes, filled with stale bytes, so that
// the list most likely grows into memory that does not read as zeros.
void LeaveStaleBlock(size_t slots) {
    void* block = MemoryManager::Alloc(slots * sizeof(ScriptValue), __FILE__, __LINE__, false);
    std::memset(block, 0xAB, slots * sizeof(ScriptValue));
    MemoryManager::Free(block);
}

TEST_F(DsListTest, SlotsTheCapacityReachedButNothingWroteReadAsZero) {
    // 129 appends grow the capacity from 128 to 144 and the array from 128 to 256 slots.
    struct Case {
        const char* exposedBy;
        std::vector<double> expected;  // the list after the operation
    } cases[] = {
        {"set", {128, 0, 0, 7}},
        {"insert", {128, 7}},
        {"assign", {128, 0, 0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exposedBy);
        CDS_List list;
        for (int i = 0; i < 128; ++i) list.Add(Real(i));
        // Has to sit between the 128th and the 129th add: the next add allocates the 256-slot
        // array, and any allocation in between could take the stale block instead.
        LeaveStaleBlock(256);
        list.Add(Real(128));
        ASSERT_EQ(list.Capacity(), 144);
        CDS_List copy;
        CDS_List* target = &list;
        const std::string how = c.exposedBy;
        if (how == "set") {
            ScriptValue old;
            // The list holds 129 elements, so writing position 131 exposes 129 and 130 as well,
            // giving the tail 128, 0, 0, 7.
            list.Set(131, Real(7), &old);
            EXPECT_TRUE(old.IsNumber());
            EXPECT_EQ(old.real, 0.0);
        } else if (how == "insert") {
            list.Insert(129, Real(7));
        } else {
            // The copy gets 129 elements; the write at 131 then exposes two slots of the copy's
            // own array, which must read as zero just like those of the source.
            copy.Assign(&list);
            copy.Set(131, Real(7), nullptr);
            target = &copy;
        }
        std::vector<double> tail;
        for (int32_t i = 128; i < target->Size(); ++i) {
            // The kind is checked before the real is read, since stale bytes would spoil the kind
            // field too.
            ASSERT_TRUE(target->Get(i)->IsNumber()) << "position " << i;
            tail.push_back(target->Get(i)->real);
        }
        EXPECT_EQ(tail, c.expected);
    }
}

TEST_F(DsListTest, DeleteInsertAndReplaceKeepTheirBounds) {
    CDS_List list;
    for (double d : {1.5, 2.5, 3.5}) list.Add(Real(d));
    list.Delete(0);
    // Positions 5 and -1 lie outside the two remaining elements, and deleting there changes
    // nothing.
    list.Delete(5);
    list.Delete(-1);
    EXPECT_EQ(Reals(list), (std::vector<double>{2.5, 3.5}));
    list.Set(3, Real(4), nullptr);  // the slot Delete gave back reads 0
    EXPECT_EQ(Reals(list), (std::vector<double>{2.5, 3.5, 0, 4}));

    list.Insert(4, Real(5));  // at count: appends
    list.Insert(6, Real(6));  // past count: nothing
    list.Insert(0, Real(1));
    // Unlike Set, Replace does not extend the list: position 9 of six elements is ignored, while
    // position 1 turns 2.5 into 2.
    list.Replace(9, Real(99));
    list.Replace(1, Real(2));
    EXPECT_EQ(Reals(list), (std::vector<double>{1, 2, 3.5, 0, 4, 5}));
}

TEST_F(DsListTest, NegativeSetIsFatal) {
    CDS_List list;
    EXPECT_FATAL(list.Set(-1, Real(1), nullptr), "DS_LIST index is negative (-1)");
}

TEST_F(DsListTest, AbsurdSetPositionIsRefused) {
    CDS_List list;
    OutputCapture console;
    // A negative position ends in a fatal error, but one that is too large only prints a message,
    // returns null and leaves the list empty.
    EXPECT_EQ(list.Set(0x7FFFFFFF, Real(1), nullptr), nullptr);
    EXPECT_EQ(list.Size(), 0);
    EXPECT_NE(console.text.find("too large"), std::string::npos);
}

TEST_F(DsListTest, SortOrdersMixedKindsAndEqualNumbers) {
    CDS_List list;
    ScriptValue x = TestString("x");
    list.Add(Real(2));
    list.Add(x);
    list.Add(Real(1));
    list.Sort(true);
    // A non-numeric string and a number each compare above the other, so the string stays put.
    EXPECT_EQ(list.Get(0)->real, 1.0);
    EXPECT_EQ(TextOf(list.Get(1)), "x");
    EXPECT_EQ(list.Get(2)->real, 2.0);

    CDS_List equal;
    equal.Add(Real(1));
    equal.Add(Real(1.000000001));
    equal.Sort(false);  // equal within the precision: descending reverses them
    EXPECT_EQ(equal.Get(0)->real, 1.000000001);
    // The list now starts as 1.000000001, 1, so a stable sort keeps that order; one that swapped
    // ties would bring 1 back to the front.
    equal.Sort(true);  // ascending is stable
    EXPECT_EQ(equal.Get(0)->real, 1.000000001);
    ScriptValue_Free(&x);
}

TEST_F(DsListTest, FindIndexUsesThePrecisionAndNeverMatchesObjects) {
    CDS_List list;
    list.Add(Real(7));
    list.Add(Real(0.3));
    EXPECT_EQ(list.FindIndex(Real(0.30000000000000004)), 1);
    EXPECT_EQ(list.FindIndex(Real(8)), -1);

    int dummy;
    ScriptValue object;
    object.kind = VALUE_OBJECT;
    // The pointer is just the address of a local int, with no real object behind it, so nothing
    // may read through it.
    object.obj = reinterpret_cast<VLObjectBase*>(&dummy);
    list.Add(object);
    EXPECT_EQ(list.FindIndex(object), -1);
}

TEST_F(DsListTest, ShuffleDrawsTwoNumbersPerStepFromTheGameGenerator) {
    Random_SetSeed(42);
    CDS_List one;
    one.Add(Real(5));
    one.Shuffle();
    const uint32_t afterShuffle = Random_Next();
    Random_SetSeed(42);
    // A one-element list still uses up 16 numbers, eight steps of two, so the seventeenth draw
    // must match the one taken after the shuffle.
    for (int i = 0; i < 16; ++i) Random_Next();
    EXPECT_EQ(Random_Next(), afterShuffle);
    EXPECT_EQ(one.Get(0)->real, 5.0);

    // A fixed seed gives a fixed permutation of the same elements.
    auto shuffled = [] {
        Random_SetSeed(7);
        CDS_List list;
        for (int i = 0; i < 10; ++i) list.Add(Real(i));
        list.Shuffle();
        return Reals(list);
    };
    std::vector<double> first = shuffled();
    EXPECT_EQ(first, shuffled());
    // Sorting the result back to 0 through 9 shows that no element was lost or doubled.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(DsListTest, StringsKeepTheirReferenceCountsThroughEveryOperation) {
    ScriptValue text = TestString("shared");
    {
        CDS_List list;
        for (int i = 0; i < 40; ++i) list.Add(text);  // grows twice
        list.Insert(3, text);
        list.Delete(0);
        // After 40 adds, one insert and one delete the list has 40 elements. Position 50 adds one
        // more reference, while the exposed slots 40 to 49 hold none, hence 41 besides the test's
        // own.
        list.Set(50, text, nullptr);
        list.Sort(true);
        list.Shuffle();
        EXPECT_EQ(text.str->refCount, 1 + 41);
        CDS_List copy;
        copy.Assign(&list);
        EXPECT_EQ(text.str->refCount, 1 + 82);
        list.Clear();
        EXPECT_EQ(text.str->refCount, 1 + 41);
    }
    EXPECT_EQ(text.str->refCount, 1);
    ScriptValue_Free(&text);
}

TEST_F(DsListTest, AnArrayOwnedByAnElementFollowsItWhenTheListMoves) {
    CDS_List list;
    ScriptValue array = TestArray({1, 2});
    list.Add(array);
    ScriptValue_Free(&array);
    ScriptValue* element = list.Get(0);
    element->arr->owner = element;                          // the element is the array's only holder and its owner
    // The owner is the address of a slot, so each shift or regrowth that moves the element must
    // rewrite it, or it would point at a slot that no longer holds the array.
    for (int i = 0; i < 100; ++i) list.Insert(0, Real(i));  // moves it and regrows the list
    ScriptValue* moved = list.Get(100);
    ASSERT_TRUE(moved->IsArray());
    EXPECT_EQ(moved->arr->owner, moved);
}

TEST_F(DsListTest, HelpersByIndex) {
    const int32_t list = DsList_Create();
    const int32_t map = static_cast<int32_t>(DsMap_Create());
    // 2 to the power 40 does not fit in 32 bits, and the element must keep the int64 kind.
    DsListHelper_AddInt64(list, int64_t{1} << 40);
    DsListHelper_AddMap(list, map);
    CDS_List* l = DsList_Find(list);
    ASSERT_EQ(l->Size(), 2);
    EXPECT_EQ(l->Get(0)->Kind(), static_cast<uint32_t>(VALUE_INT64));
    EXPECT_TRUE(l->Get(1)->kind & KIND_MARK_MAP);
    DsListHelper_Clear(list);
    EXPECT_EQ(l->Size(), 0);
    EXPECT_EQ(DsMap_Find(map), nullptr);  // the list owned it

    OutputCapture console;
    const bool wasHeadless = g_Headless;
    g_Headless = true;  // no dialog
    DsListHelper_AddInt64(77, 1);
    g_Headless = wasHeadless;
    EXPECT_NE(console.text.find("Data structure with index does not exist."), std::string::npos);
}

}  // namespace
