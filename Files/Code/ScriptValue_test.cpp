#include "Files/Code/ScriptValue.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/ValueCompare.h"
#include "Files/Code/ValueTesting.h"
#include "Platform/MemoryManager.h"

namespace {
const ScriptValue& Item(const ScriptValue& array, int32_t row, int32_t column) {
    return array.arr->rows[row].items[column];
}
}  // namespace

TEST(ScriptValueStrings, CopiesShareOneRecordAndEachFreeGivesOneBack) {
    ScriptValue a = TestString("hello");
    RefString* record = a.str;
    ScriptValue b(a);
    ScriptValue c;
    c = a;
    EXPECT_EQ(record->refCount, 3);
    EXPECT_EQ(b.str, record);
    ScriptValue_Free(&b);
    EXPECT_EQ(b.str, nullptr);
    EXPECT_EQ(record->refCount, 2);
    c = ScriptValue::Real(1);  // overwriting gives the reference back
    EXPECT_EQ(record->refCount, 1);
    ScriptValue moved(std::move(a));
    EXPECT_EQ(record->refCount, 1);
    EXPECT_TRUE(a.IsUndefined());
    EXPECT_STREQ(ScriptValue_GetCString(&moved), "hello");
    ScriptValue_Free(&moved);
}

TEST(ScriptValueStrings, ShareStringOntoItselfKeepsTheRecord) {
    ScriptValue a = TestString("kept");
    RefString* record = a.str;
    ScriptValue_ShareString(&a, record);
    EXPECT_EQ(a.str, record);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_STREQ(record->text, "kept");
    ScriptValue_SetString(&a, nullptr);
    EXPECT_TRUE(a.IsString());
    EXPECT_EQ(ScriptValue_GetCString(&a), nullptr);
    EXPECT_EQ(a.str->length, 0);
    ScriptValue_Free(&a);
}

namespace {
// A text of the length whose bytes name its length and place, so that a record written over by
// another shows.
std::string PatternText(size_t length, char salt) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + (length * 7 + i + salt) % 26));
    return text;
}

RefString* JoinedRecord(const std::string& text) {
    const size_t half = text.size() / 2;
    return RefString_Joined(text.data(), half, text.data() + half, text.size() - half);
}
}  // namespace

// Short records' blocks are kept and taken again by later records: a record of any length must
// get a block that holds it, whatever was freed before it and in whatever order.
TEST(ScriptValueStrings, RecordsOfEveryShortLengthKeepTheirTextsAsBlocksAreReused) {
    constexpr size_t kLongest = 150;
    for (int round = 0; round < 4; ++round) {
        std::vector<RefString*> records(kLongest + 1);
        std::vector<std::string> texts(kLongest + 1);
        for (size_t n = 0; n <= kLongest; ++n) {
            const size_t length = round % 2 == 0 ? n : kLongest - n;  // ascending, then descending
            texts[length] = PatternText(length, static_cast<char>(round));
            records[length] = JoinedRecord(texts[length]);
        }
        for (size_t length = 0; length <= kLongest; ++length) {
            ASSERT_EQ(records[length]->length, static_cast<int32_t>(length));
            ASSERT_STREQ(records[length]->text, texts[length].c_str()) << "round " << round;
            ASSERT_EQ(RefString_TextLength(records[length]), length);
        }
        // Freed odd lengths first, then even: the next round takes the blocks back mixed.
        for (size_t length = 1; length <= kLongest; length += 2) RefString_Release(records[length]);
        for (size_t length = 0; length <= kLongest; length += 2) RefString_Release(records[length]);
    }
}

// Records shared with other threads, which make and free records of their own and end: the shared
// ones keep their texts and counts, and records made afterwards are whole.
TEST(ScriptValueStrings, RecordsSharedWithThreadsThatEndStayWhole) {
    std::vector<RefString*> shared;
    for (size_t length = 0; length < 100; ++length) shared.push_back(JoinedRecord(PatternText(length, 1)));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared, t] {
            for (RefString* record : shared) RefString_AddRef(record);
            for (int round = 0; round < 200; ++round) {
                RefString* own = JoinedRecord(PatternText(static_cast<size_t>(round % 60), static_cast<char>(t)));
                RefString_Release(own);
            }
            for (RefString* record : shared) RefString_Release(record);  // kept by this thread until it ends
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t length = 0; length < shared.size(); ++length) {
        EXPECT_EQ(shared[length]->refCount, 1);
        EXPECT_STREQ(shared[length]->text, PatternText(length, 1).c_str());
    }
    std::vector<RefString*> later;
    for (size_t length = 0; length < 100; ++length) later.push_back(JoinedRecord(PatternText(length, 2)));
    for (size_t length = 0; length < shared.size(); ++length) {
        EXPECT_STREQ(shared[length]->text, PatternText(length, 1).c_str());
        EXPECT_STREQ(later[length]->text, PatternText(length, 2).c_str());
    }
    for (RefString* record : shared) RefString_Release(record);
    for (RefString* record : later) RefString_Release(record);
}

// A text adopted whole may hold a NUL before its length; the text's length stops there.
TEST(ScriptValueStrings, TextLengthStopsAtAnAdoptedTextsFirstNul) {
    auto* text = static_cast<char*>(Mem_Alloc(6));
    std::memcpy(text, "ab\0cd", 6);
    RefString* adopted = RefString_Adopt(text, 5);
    EXPECT_EQ(RefString_TextLength(adopted), 2u);
    RefString_Release(adopted);
    RefString* empty = RefString_Adopt(nullptr, 0);
    EXPECT_EQ(RefString_TextLength(empty), 0u);
    EXPECT_EQ(RefString_TextLength(nullptr), 0u);
    RefString_Release(empty);
}

TEST(ScriptValueArrays, WritesCopyOnWriteUnlessThroughTheOwner) {
    ScriptValue a = TestArray({1});
    ScriptValue b = a;
    ASSERT_EQ(a.arr, b.arr);
    EXPECT_EQ(a.arr->owner, &a);
    EXPECT_EQ(a.arr->refCount, 2);

    ScriptValue two = ScriptValue::Real(2);
    ScriptValue_SetElement(&a, &two, 0);  // the owner writes in place: b still shares and sees it
    EXPECT_EQ(a.arr, b.arr);
    EXPECT_EQ(Item(b, 0, 0).real, 2);

    ScriptValue three = ScriptValue::Real(3);
    ScriptValue_SetElement(&b, &three, 0);  // b is not the owner: it gets a private copy first
    ASSERT_NE(a.arr, b.arr);
    EXPECT_EQ(Item(a, 0, 0).real, 2);
    EXPECT_EQ(Item(b, 0, 0).real, 3);
    EXPECT_EQ(a.arr->refCount, 1);
    EXPECT_EQ(b.arr->refCount, 1);
    EXPECT_EQ(b.arr->owner, &b);
    ScriptValue_Free(&a);
    ScriptValue_Free(&b);
}

TEST(ScriptValueArrays, NestedArraysAreSharedByACopy) {
    ScriptValue inner = TestArray({5});
    ScriptValue outer;
    ScriptValue_SetElement(&outer, &inner, 0);
    ScriptValue other = outer;
    ScriptValue one = ScriptValue::Real(1);
    ScriptValue_SetElement(&other, &one, 1);  // copy of the outer array; the inner one is shared
    ASSERT_NE(outer.arr, other.arr);
    EXPECT_EQ(Item(outer, 0, 0).arr, Item(other, 0, 0).arr);
    EXPECT_EQ(inner.arr->refCount, 3);
    ScriptValue_Free(&other);
    ScriptValue_Free(&outer);
    EXPECT_EQ(inner.arr->refCount, 1);
    ScriptValue_Free(&inner);
}

// a := a[0]: the element lives inside what the destination holds, and must outlive its release.
TEST(ScriptValueArrays, AssigningAnElementToItsHolderKeepsTheElement) {
    for (bool useGetElement : {false, true}) {
        ScriptValue inner = TestArray({7});
        ScriptValue word = TestString("word");
        ScriptValue a;
        ScriptValue_SetElement(&a, &inner, 0);
        ScriptValue_SetElement(&a, &word, 1);
        ScriptValue_Free(&inner);
        ScriptValue_Free(&word);
        ScriptValue b = a;  // b keeps the outer record to read the string element from
        ScriptValue_Free(&b);

        if (useGetElement) {
            EXPECT_TRUE(ScriptValue_GetElement(&a, &a, 0));
        } else {
            a = *ScriptValue_ArraySlotForRead(&a, 0);
        }
        ASSERT_TRUE(a.IsArray());
        EXPECT_EQ(a.arr->refCount, 1);
        EXPECT_EQ(a.arr->owner, &a);
        EXPECT_EQ(Item(a, 0, 0).real, 7);
        ScriptValue_Free(&a);

        ScriptValue s;
        ScriptValue text = TestString("t");
        ScriptValue_SetElement(&s, &text, 0);
        ScriptValue_Free(&text);
        s = *ScriptValue_ArraySlotForRead(&s, 0);
        EXPECT_STREQ(ScriptValue_GetCString(&s), "t");
        ScriptValue_Free(&s);
    }
}

// The source of a write may be an element of the destination, whose row moves when it grows.
TEST(ScriptValueArrays, WritingAnElementIntoItsOwnGrowingArray) {
    ScriptValue a;
    ScriptValue text = TestString("x");
    ScriptValue_SetElement(&a, &text, 0);
    ScriptValue_Free(&text);
    ScriptValue_SetElement(&a, ScriptValue_ArraySlotForRead(&a, 0), 500);
    EXPECT_STREQ(ScriptValue_GetCString(&Item(a, 0, 500)), "x");
    EXPECT_STREQ(ScriptValue_GetCString(&Item(a, 0, 0)), "x");
    EXPECT_EQ(Item(a, 0, 0).str->refCount, 2);
    ScriptValue_Free(&a);
}

TEST(ScriptValueArrays, WritesGrowRowsAndItemsWithZeros) {
    ScriptValue a;
    ScriptValue one = ScriptValue::Real(1);
    ScriptValue_SetElement(&a, &one, 5);
    ASSERT_TRUE(a.IsArray());
    EXPECT_EQ(a.arr->rowCount, 1);
    EXPECT_EQ(a.arr->rows[0].length, 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Item(a, 0, i).kind, VALUE_REAL);
        EXPECT_EQ(Item(a, 0, i).real, 0);
    }
    ScriptValue_Free(&a);

    ScriptValue grid;
    ScriptValue_SetElement(&grid, &one, PackedIndex(2, 3));
    EXPECT_EQ(grid.arr->rowCount, 3);
    EXPECT_EQ(grid.arr->rows[0].length, 0);
    EXPECT_EQ(grid.arr->rows[1].length, 0);
    EXPECT_EQ(grid.arr->rows[2].length, 4);
    EXPECT_EQ(Item(grid, 2, 3).real, 1);

    // The write slot grows the same way and makes a number into an array.
    ScriptValue n = ScriptValue::Real(4);
    *ScriptValue_ArraySlotForWrite(&n, PackedIndex(1, 1)) = one;
    EXPECT_EQ(n.arr->rowCount, 2);
    EXPECT_EQ(n.arr->owner, &n);
    EXPECT_EQ(ScriptValue_ArraySlotForWrite(&n, -1), nullptr);
    ScriptValue_Free(&grid);
    ScriptValue_Free(&n);
}

// A row filled one element at a time keeps room ahead of its length: what scripts see (the length,
// zeros between, a copy's own elements, the rows of a grid) is as for a row of its exact length.
TEST(ScriptValueArrays, RowsFilledOneAtATimeKeepTheirLengthAndCopies) {
    ScriptValue a;
    for (int32_t j = 0; j < 1001; ++j) {
        ScriptValue value = ScriptValue::Real(j);
        ScriptValue_SetElement(&a, &value, j);
        ASSERT_EQ(a.arr->rows[0].length, j + 1);
    }
    // A write through a sharer that is not the owner copies the row first; the copy then grows.
    ScriptValue copy = a;
    ScriptValue seven = ScriptValue::Real(7);
    ScriptValue_SetElement(&copy, &seven, 1010);
    ASSERT_NE(copy.arr, a.arr);
    EXPECT_EQ(copy.arr->rows[0].length, 1011);
    EXPECT_EQ(Item(copy, 0, 1000).real, 1000);
    for (int32_t j = 1001; j < 1010; ++j) {
        EXPECT_EQ(Item(copy, 0, j).kind, VALUE_REAL);
        EXPECT_EQ(Item(copy, 0, j).real, 0);
    }
    EXPECT_EQ(Item(copy, 0, 1010).real, 7);
    // The owner goes on growing its own row, which the copy no longer sees.
    for (int32_t j = 1001; j < 5000; ++j) {
        ScriptValue value = ScriptValue::Real(j);
        ScriptValue_SetElement(&a, &value, j);
        ASSERT_EQ(a.arr->rows[0].length, j + 1);
    }
    EXPECT_GE(a.arr->rows[0].capacity, 5000);
    for (int32_t j = 0; j < 5000; ++j) ASSERT_EQ(Item(a, 0, j).real, j);
    EXPECT_EQ(copy.arr->rows[0].length, 1011);
    EXPECT_EQ(Item(copy, 0, 1005).real, 0);
    // Reading past the length fails however much room the row has.
    ScriptValue out;
    EXPECT_FALSE(ScriptValue_GetElement(&out, &a, 5000));
    g_ArrayIndexError = {};
    // Rows of a grid added one at a time.
    ScriptValue grid;
    for (int32_t r = 0; r < 300; ++r) ScriptValue_SetElement(&grid, &seven, PackedIndex(r, r % 3));
    EXPECT_EQ(grid.arr->rowCount, 300);
    for (int32_t r = 0; r < 300; ++r) {
        ASSERT_EQ(grid.arr->rows[r].length, r % 3 + 1);
        ASSERT_EQ(Item(grid, r, r % 3).real, 7);
    }
    ScriptValue_Free(&grid);
    ScriptValue_Free(&copy);
    ScriptValue_Free(&a);
}

TEST(ScriptValueArrays, OutOfRangeAccessRecordsTheFailure) {
    ScriptValue a = TestArray({1, 2});
    struct Case {
        int32_t index;
        ArrayIndexError expected;
    } cases[] = {
        {3, {true, 0, 3, 1, 2}},
        {-1, {true, 0, -1, 1, 2}},  // packed -1 is row 0, column -1
        {PackedIndex(4, 0), {true, 4, 0, 1, -1}},
    };
    for (const Case& c : cases) {
        g_ArrayIndexError = {};
        ScriptValue result = TestString("old");
        EXPECT_FALSE(ScriptValue_GetElement(&result, &a, c.index)) << c.index;
        EXPECT_EQ(result.kind, VALUE_REAL);
        EXPECT_EQ(result.real, 0);
        EXPECT_EQ(g_ArrayIndexError.row, c.expected.row);
        EXPECT_EQ(g_ArrayIndexError.column, c.expected.column);
        EXPECT_EQ(g_ArrayIndexError.rowCount, c.expected.rowCount);
        EXPECT_EQ(g_ArrayIndexError.rowLength, c.expected.rowLength);
        EXPECT_EQ(ScriptValue_ArraySlotForRead(&a, c.index), nullptr);
    }
    // A negative column is never written.
    g_ArrayIndexError = {};
    ScriptValue nine = ScriptValue::Real(9);
    ScriptValue_SetElement(&a, &nine, -1);
    EXPECT_TRUE(g_ArrayIndexError.set);
    EXPECT_EQ(g_ArrayIndexError.rowLength, 2);
    EXPECT_EQ(a.arr->rows[0].length, 2);
    ScriptValue_Free(&a);
}

TEST(ScriptValueArrays, WholeValueMarkerCopiesTheArray) {
    ScriptValue a = TestArray({1});
    ScriptValue result;
    EXPECT_TRUE(ScriptValue_GetElement(&result, &a, ARRAY_INDEX_NONE));
    EXPECT_EQ(result.arr, a.arr);
    EXPECT_EQ(a.arr->refCount, 2);
    ScriptValue_Free(&result);
    ScriptValue_Free(&a);
}

TEST(ScriptValueArrays, AnArrayHoldingItselfIsNotReclaimed) {
    ScriptValue a = TestArray({1});
    RefArray* record = a.arr;
    ScriptValue_SetElement(&a, &a, 0);
    EXPECT_EQ(Item(a, 0, 0).arr, record);
    EXPECT_EQ(record->refCount, 2);
    ScriptValue_Free(&a);
    EXPECT_EQ(record->refCount, 1);  // reference counting does not reclaim cycles
}

TEST(ScriptValueArrays, IndexingANonArrayIsFatal) {
    ScriptValue number = ScriptValue::Real(1);
    ScriptValue result;
    EXPECT_FATAL(ScriptValue_GetElement(&result, &number, 0), "trying to index a variable which is not an array");
    ScriptValue unset = ScriptValue::Unset();
    EXPECT_FATAL(ScriptValue_ArraySlotForRead(&unset, 0), "ARRAY argument is unset");

    QuietErrors quiet;
    EXPECT_TRUE(ScriptValue_GetElement(&result, &number, 0));  // goes on with a copy of the source
    EXPECT_TRUE(quiet.Seen());
    EXPECT_EQ(result.real, 1);
}

namespace {
int s_deleted = 0;
struct Tracked : ScriptOwnedObject {
    ~Tracked() override { ++s_deleted; }
};
}  // namespace

TEST(ScriptValuePointers, AnOwnedPointerIsDeletedOnceByItsOwner) {
    s_deleted = 0;
    ScriptValue owner = ScriptValue::Owned(new Tracked);
    ScriptValue copy = owner;
    ScriptValue inArray;
    ScriptValue_SetElement(&inArray, &owner, 0);
    ScriptValue_Free(&copy);
    ScriptValue_Free(&inArray);
    EXPECT_EQ(s_deleted, 0);
    ScriptValue_Free(&owner);
    EXPECT_EQ(s_deleted, 1);
}

// A payload above 4 GiB, as heap addresses and 64-bit handles are: every way of taking a value over
// (copy, assignment, move, storing into an array) keeps all of it. The collector is off here, so
// the object kinds' write barrier does not look at the address.
TEST(ScriptValuePointers, EveryKindOfPayloadIsTakenOverWhole) {
    constexpr int64_t kHigh = 0x00007f12345678a0;
    for (uint32_t kind : {VALUE_PTR, VALUE_OBJECT, VALUE_ACCESSOR, VALUE_ITERATOR, VALUE_INT64, VALUE_REAL}) {
        SCOPED_TRACE(kind);
        ScriptValue source;
        source.kind = kind;
        source.v64 = kHigh;
        ScriptValue copied(source);
        ScriptValue assigned;
        assigned = source;
        ScriptValue temporary(source);
        ScriptValue moved(std::move(temporary));
        ScriptValue moveAssigned;
        moveAssigned = ScriptValue(source);
        ScriptValue array;
        ScriptValue_SetElement(&array, &source, 0);
        const ScriptValue* takenOver[] = {&copied, &assigned, &moved, &moveAssigned, &Item(array, 0, 0)};
        for (const ScriptValue* taken : takenOver) {
            EXPECT_EQ(taken->Kind(), kind);
            EXPECT_EQ(taken->v64, kHigh);
        }
        const bool comparable = kind == VALUE_PTR || kind == VALUE_INT64 || kind == VALUE_REAL;
        EXPECT_EQ(ScriptValue_CompareValues(source, copied, 0, 0), comparable ? 0 : 1)
            << "pointers compare by their whole address; objects and iterators never compare equal";
        ScriptValue_Free(&array);
    }
}

TEST(ScriptValueStack, LoadsEachCellKind) {
    alignas(16) uint8_t cell[16] = {};
    ScriptValue v;
    auto load = [&](int type, auto bytes) {
        std::memset(cell, 0, sizeof cell);
        std::memcpy(cell, &bytes, sizeof bytes);
        return VM_LoadStackValue(&v, type, cell) - cell;
    };
    EXPECT_EQ(load(0, 2.5), 8);
    EXPECT_EQ(v.kind, VALUE_REAL);
    EXPECT_EQ(v.real, 2.5);
    EXPECT_EQ(load(1, 1.5f), 4);
    EXPECT_EQ(v.real, 1.5);
    EXPECT_EQ(load(2, int32_t{-3}), 4);
    EXPECT_EQ(v.real, -3);
    EXPECT_EQ(load(3, int64_t{1} << 40), 8);
    EXPECT_EQ(v.real, 1099511627776.0);
    EXPECT_EQ(load(4, int32_t{1}), 4);
    EXPECT_EQ(v.kind, VALUE_BOOL);
    EXPECT_EQ(v.real, 1.0);
    EXPECT_EQ(load(9, int32_t{7}), 0);  // undefined uses no bytes
    EXPECT_TRUE(v.IsUndefined());
    EXPECT_EQ(load(7, int32_t{7}), 0);  // unknown types leave the value alone
    EXPECT_TRUE(v.IsUndefined());
}
