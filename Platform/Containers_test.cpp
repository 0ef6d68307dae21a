/*
 * Pins the behaviour of the runtime's containers: the open-addressing and chained hash maps, the
 * growing lists and the arrays that own their elements. Many checks read public fields such as
 * capacity, threshold and bucket links, so a change of growth rule or layout shows up here even
 * when lookups still work. Ownership is checked by counting destructor calls: an element deleted
 * twice or not at all gives the wrong total.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "Platform/Hash.h"
#include "Platform/List.h"
#include "Platform/SLinkedList.h"
#include "Platform/cARRAY_CLASS.h"

namespace {

// The default map value is void*, so these two casts let the tests store plain numbers in it; the
// pointers are never dereferenced.
intptr_t AsInt(void* value) { return reinterpret_cast<intptr_t>(value); }
void* AsValue(intptr_t value) { return reinterpret_cast<void*>(value); }

TEST(IntHashMap, InsertingAPresentKeyReplacesItsValue) {
    IntHashMap<> map(8);
    map.Insert(5, AsValue(1));
    map.Insert(5, AsValue(2));
    EXPECT_EQ(map.count, 1);
    ASSERT_NE(map.FindEntry(5), nullptr);
    EXPECT_EQ(AsInt(map.FindEntry(5)->value), 2);
    EXPECT_EQ(map.FindIndex(6), -1);
}

TEST(IntHashMap, GrowsOnTheInsertThatFindsTheCountAboveSixtyPercent) {
    IntHashMap<> map(8);
    // 60% of 8 is 4.8, cut to 4. Insert compares before it adds, so the fifth insert sees 4 and
    // stays at capacity 8. After doubling, 9.6 is cut to 9.
    EXPECT_EQ(map.threshold, 4);
    for (int key = 0; key < 5; ++key) map.Insert(key, AsValue(key + 1));
    EXPECT_EQ(map.capacity, 8);
    map.Insert(5, AsValue(6));  // sees count 5 > 4
    EXPECT_EQ(map.capacity, 16);
    EXPECT_EQ(map.threshold, 9);
    for (int key = 0; key < 6; ++key) EXPECT_EQ(AsInt(map.FindEntry(key)->value), key + 1);
}

// Random inserts, replacements and removals checked against an ordered map.
TEST(IntHashMap, AgreesWithAReferenceMapThroughInsertsAndRemovals) {
    IntHashMap<> map(8);
    std::map<int32_t, intptr_t> reference;
    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        int32_t key = static_cast<int32_t>(random() % 3000) - 100;
        if (random() % 3 == 0) {
            int index = map.FindIndex(key);
            ASSERT_EQ(index >= 0, reference.count(key) == 1) << key;
            // RemoveAt shifts following entries back, so an index is good only until the next
            // change of the map and is looked up anew each time.
            if (index >= 0) map.RemoveAt(index);
            reference.erase(key);
        } else {
            intptr_t value = step + 1;
            map.Insert(key, AsValue(value));
            reference[key] = value;
        }
        ASSERT_EQ(map.count, static_cast<int>(reference.size()));
    }
    // Covers the whole range keys are drawn from, so absent keys are checked as well as present
    // ones.
    for (int32_t key = -100; key < 2900; ++key) {
        auto* entry = map.FindEntry(key);
        auto it = reference.find(key);
        ASSERT_EQ(entry != nullptr, it != reference.end()) << key;
        if (entry) EXPECT_EQ(AsInt(entry->value), it->second);
    }
}

// Keys whose 31-bit hashes coincide: 0x7174D0AF hashes to 0 (the empty mark) and k, k + 2^31
// share a hash. Each must still be stored and found as itself.
TEST(IntHashMap, KeysWithCollidingHashesStayApart) {
    // Key 0 hashes to 1, and the 0 of 0x7174D0AF is also stored as 1, so these two share a stored
    // hash and a home slot; only the key comparison separates them.
    const int32_t keys[] = {0, static_cast<int32_t>(0x7174D0AF), 3, static_cast<int32_t>(3u + 0x80000000u), 1};
    IntHashMap<> map(8);
    for (int i = 0; i < 5; ++i) map.Insert(keys[i], AsValue(i + 10));
    EXPECT_EQ(map.count, 5);
    for (int i = 0; i < 5; ++i) {
        auto* entry = map.FindEntry(keys[i]);
        ASSERT_NE(entry, nullptr) << keys[i];
        EXPECT_EQ(AsInt(entry->value), i + 10);
    }
}

TEST(IntHashMap, IteratorsVisitEveryEntryOnce) {
    IntHashMap<> map(16);
    for (int key = 1; key <= 7; ++key) map.Insert(key * 100, AsValue(key));

    std::set<int32_t> seen;
    int cursor = 0;
    int32_t key;
    while (map.Next(cursor, &key)) seen.insert(key);
    EXPECT_EQ(seen.size(), 7u);

    HashMapCursor counted;
    void* value;
    int visits = 0;
    while (map.NextCounted(counted, &value)) ++visits;
    EXPECT_EQ(visits, 7);

    // Seven entries are numbered 0 to 6, so 7 is the first number past the end.
    EXPECT_NE(map.GetNth(6, &value), nullptr);
    EXPECT_EQ(map.GetNth(7, &value), nullptr);

    std::set<intptr_t> drained;
    // TakeNext leaves gaps without shifting entries back, and a lookup stops at a gap. Lookups are
    // therefore reliable again only once the map is fully drained, as it is here.
    cursor = 0;
    while (map.TakeNext(cursor, &value)) drained.insert(AsInt(value));
    EXPECT_EQ(drained, (std::set<intptr_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(map.count, 0);
    EXPECT_EQ(map.FindIndex(300), -1);
}

TEST(PtrHashMap, MatchesKeysExactly) {
    PtrHashMap<int> map(8);
    int slots[40];
    // The pointer hash drops the low 8 bits, so these neighbouring ints fall under one or two
    // hashes. Nearly every insert collides, and the map also grows several times on the way.
    for (int i = 0; i < 40; ++i) map.Insert(&slots[i], i);
    for (int i = 0; i < 40; ++i) {
        auto* entry = map.FindEntry(&slots[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->value, i);
    }
    EXPECT_EQ(map.FindIndex(&map), -1);
}

// Adds one to the caller's counter on destruction. The destructor is virtual because HASH_DELETE
// deletes through the pointer, and the counter must outlive the object.
struct Counted {
    explicit Counted(int* deaths) : deaths(deaths) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};

TEST(IdHashMap, RemoveUnlinksAnywhereInABucket) {
    int deaths = 0;
    IdHashMap<Counted> map(4);
    // 1, 5, 9 share bucket 1.
    for (int id : {1, 5, 9, 2}) map.Insert(id, new Counted(&deaths));
    EXPECT_EQ(map.count, 4);

    EXPECT_TRUE(map.Remove(5, HASH_DELETE));  // middle of the chain
    EXPECT_EQ(map.Find(5), nullptr);
    EXPECT_NE(map.Find(1), nullptr);
    EXPECT_NE(map.Find(9), nullptr);
    EXPECT_FALSE(map.Remove(5));
    EXPECT_EQ(deaths, 1);

    EXPECT_TRUE(map.Remove(2, HASH_DELETE));  // the only node of its bucket
    EXPECT_EQ(map.buckets[2].first, nullptr);
    EXPECT_EQ(map.buckets[2].last, nullptr);

    EXPECT_TRUE(map.Remove(9, HASH_DELETE));  // the tail
    EXPECT_EQ(map.buckets[1].last, map.buckets[1].first);
    // 13 & 3 is 1, so this joins the bucket whose tail was just removed; it links correctly only
    // if Remove moved `last` back to node 1.
    map.Insert(13, new Counted(&deaths));
    EXPECT_EQ(map.buckets[1].last->key, 13);

    map.Clear(HASH_DELETE);
    // Three removals with HASH_DELETE, then Clear deletes the remaining 1 and 13.
    EXPECT_EQ(deaths, 5);
    EXPECT_EQ(map.count, 0);
}

TEST(Lists, GrowAndReuseEmptySlots) {
    List<int> list(2);
    int items[5];
    for (int& item : items) list.Add(&item);
    EXPECT_EQ(list.count, 5);
    // Five adds to a capacity of 2 end at 8, the result of doubling twice.
    EXPECT_EQ(list.capacity, 8);
    EXPECT_EQ(list[4], &items[4]);

    PointerList<int> slots(2, 3);
    EXPECT_EQ(slots.AddInFreeSlot(&items[0]), 0);
    EXPECT_EQ(slots.AddInFreeSlot(&items[1]), 1);
    EXPECT_EQ(slots.AddInFreeSlot(&items[2]), 2);  // grows by the step
    EXPECT_EQ(slots.capacity, 5);
    // A null item marks a free slot. It is reused before the list grows, and the other items keep
    // their indices.
    slots.items[1] = nullptr;
    EXPECT_EQ(slots.AddInFreeSlot(&items[3]), 1);
    // A step of 0 forbids growth, so a full list answers -1.
    PointerList<int> fixed(1, 0);
    EXPECT_EQ(fixed.AddInFreeSlot(&items[0]), 0);
    EXPECT_EQ(fixed.AddInFreeSlot(&items[1]), -1);

    int deaths = 0;
    SLinkedList<Counted> linked;
    auto* first = new Counted(&deaths);
    auto* second = new Counted(&deaths);
    linked.Add(first);
    linked.Add(second);
    EXPECT_EQ(linked.head->item, second);
    EXPECT_EQ(linked.tail->item, first);
    // Remove only unlinks; the item stays the caller's to delete, while Clear with HASH_DELETE
    // destroys what is still linked.
    EXPECT_TRUE(linked.Remove(second));
    EXPECT_EQ(linked.head->item, first);
    delete second;
    linked.Clear(HASH_DELETE);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(linked.count, 0);
}

TEST(cARRAY_CLASS, LengthZeroDeletesElementsButNotOnesAlreadyFreed) {
    int deaths = 0;
    cARRAY_CLASS<Counted> array;
    array.setLength(3);
    EXPECT_EQ(array[2], nullptr);
    array[0] = new Counted(&deaths);
    array[2] = new Counted(&deaths);
    // An element that was freed already carries the freed-memory fill in its first word.
    alignas(Counted) unsigned char freed[sizeof(Counted)];
    const uint32_t pattern = kFreedMemoryPattern;
    std::memcpy(freed, &pattern, sizeof pattern);
    // No live object is here, so a destructor call through its first word would go wrong;
    // setLength(0) must recognise the pattern and skip the element.
    array[1] = reinterpret_cast<Counted*>(freed);
    array.setLength(0);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(array.items, nullptr);
}

TEST(cARRAY_CLASS, AShorterLengthNeverBringsBackDroppedElements) {
    int deaths = 0;
    cARRAY_CLASS<Counted> array;
    array.setLength(4);
    auto* kept = new Counted(&deaths);
    auto* dropped = new Counted(&deaths);
    array[0] = kept;
    array[3] = dropped;
    array.setLength(2);
    delete dropped;  // the owner disposes of what it cut off
    // Growing back must give null slots. If the old pointer reappeared in slot 3, setLength(0)
    // would delete `dropped` a second time.
    array.setLength(4);
    EXPECT_EQ(array[0], kept);
    EXPECT_EQ(array[3], nullptr);
    array.setLength(0);
    EXPECT_EQ(deaths, 2);

    cARRAY_STRUCTURE<int> values;
    values.setLength(3);
    values[2] = 9;
    values.setLength(1);
    values.setLength(3);
    EXPECT_EQ(values[2], 0);

    cARRAY_MEMORY<char> blocks;
    blocks.setLength(2);
    blocks[0] = static_cast<char*>(Mem_Alloc(700));
    static char notOwned[64];
    // Points into the middle of a static array, so it is no block that Mem_Alloc returned, unlike
    // the element before it, which setLength(0) has to release.
    blocks[1] = notOwned + 32;  // not the memory manager's: left alone
    blocks.setLength(0);
}

}  // namespace
