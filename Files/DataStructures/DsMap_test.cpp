#include "Files/DataStructures/DsMap.h"

#include <cmath>
#include <limits>

#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsTesting.h"

namespace {

using DsMapTest = DsTest;

std::vector<double> KeysInOrder(const CDS_Map& map) {
    std::vector<double> keys;
    map.ForEach([&](const DsMapEntry& e) { keys.push_back(e.key.real); });
    return keys;
}

TEST_F(DsMapTest, KeysHashAsCrc32WithoutTheFinalInversion) {
    ScriptValue abc = TestString("abc");
    EXPECT_EQ(DsMap_HashKey(abc), 0xCADBBE3Du);
    EXPECT_EQ(DsMap_HashKey(abc) & 255, 61u);
    EXPECT_EQ(DsMap_HashKey(Real(1)), 0x3807EC16u);
    EXPECT_EQ(DsMap_HashKey(Real(1)) & 255, 22u);
    // Other numeric kinds hash as the equal real; undefined hashes to 0.
    EXPECT_EQ(DsMap_HashKey(ScriptValue::Int32(1)), 0x3807EC16u);
    EXPECT_EQ(DsMap_HashKey(ScriptValue::Int64(1)), 0x3807EC16u);
    EXPECT_EQ(DsMap_HashKey(ScriptValue::Bool(true)), 0x3807EC16u);
    EXPECT_EQ(DsMap_HashKey(ScriptValue()), 0u);
    EXPECT_NE(DsMap_HashKey(Real(0.0)), DsMap_HashKey(Real(-0.0)));
    ScriptValue_Free(&abc);
}

TEST_F(DsMapTest, EqualKeysAcrossKindsAreOneKey) {
    CDS_Map map;
    EXPECT_TRUE(map.Add(Real(5), Real(1)));
    EXPECT_FALSE(map.Add(ScriptValue::Int32(5), Real(2)));
    EXPECT_TRUE(map.Add(Real(1), Real(3)));
    EXPECT_FALSE(map.Add(ScriptValue::Bool(true), Real(4)));
    EXPECT_EQ(map.Size(), 2);
    EXPECT_EQ(map.FindEntry(ScriptValue::Int32(5))->value.real, 1.0);

    // 0 and -0 compare equal but hash apart: two keys.
    EXPECT_TRUE(map.Add(Real(0.0), Real(5)));
    EXPECT_TRUE(map.Add(Real(-0.0), Real(6)));
    // A NaN key is never found, so every add appends.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(map.Add(Real(nan), Real(7)));
    EXPECT_TRUE(map.Add(Real(nan), Real(8)));
    EXPECT_FALSE(map.Exists(Real(nan)));
    EXPECT_EQ(map.Size(), 6);
}

TEST_F(DsMapTest, IterationFollowsTheBucketsThenInsertion) {
    CDS_Map map;
    std::vector<double> keys = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (double k : keys) map.Add(Real(k), Real(0));
    std::vector<double> expected = keys;
    std::stable_sort(expected.begin(), expected.end(),
                     [](double a, double b) { return (DsMap_HashKey(Real(a)) & 255) < (DsMap_HashKey(Real(b)) & 255); });
    EXPECT_EQ(KeysInOrder(map), expected);
    EXPECT_EQ(map.FindFirst()->key.real, expected.front());
    EXPECT_EQ(map.FindLast()->key.real, expected.back());

    // Walking with FindNextAfter visits the same order; the ends give null.
    std::vector<double> walked;
    for (DsMapEntry* e = map.FindFirst(); e; e = map.FindNextAfter(e->key)) walked.push_back(e->key.real);
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(map.FindPrevious(Real(expected.front())), nullptr);
    EXPECT_EQ(map.FindPrevious(Real(expected[1]))->key.real, expected[0]);
    EXPECT_EQ(map.FindNextAfter(Real(99)), nullptr);
    EXPECT_EQ(map.FindPrevious(Real(99)), nullptr);

    // Deleting unlinks without moving the others.
    map.Delete(Real(expected[3]));
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(KeysInOrder(map), expected);
}

TEST_F(DsMapTest, BucketCountIsFixedAndAtLeastOne) {
    CDS_Map hundred(100);
    EXPECT_EQ(hundred.BucketCount(), 100);
    for (double k : {1.0, 2.0, 3.0, 4.0, 5.0}) hundred.Add(Real(k), Real(0));
    std::vector<double> expected = {1, 2, 3, 4, 5};
    std::stable_sort(expected.begin(), expected.end(),
                     [](double a, double b) { return (DsMap_HashKey(Real(a)) & 99) < (DsMap_HashKey(Real(b)) & 99); });
    EXPECT_EQ(KeysInOrder(hundred), expected);

    for (int32_t n : {0, -5}) {
        CDS_Map one(n);
        EXPECT_EQ(one.BucketCount(), 1);
        for (double k : {3.0, 1.0, 2.0}) one.Add(Real(k), Real(k));
        EXPECT_EQ(KeysInOrder(one), (std::vector<double>{3, 1, 2}));  // one chain: insertion order
        EXPECT_EQ(one.FindEntry(Real(2))->value.real, 2.0);
    }
    const int32_t index = DsMap_CreateWithBuckets(0);
    EXPECT_EQ(DsMap_Find(index)->BucketCount(), 1);
}

TEST_F(DsMapTest, SetReplaceAndDelete) {
    CDS_Map map;
    ScriptValue out;
    map.Set(Real(1), Real(10), &out);
    EXPECT_EQ(out.real, 10.0);  // a new key gives the new value
    map.Set(ScriptValue::Int32(1), Real(11), &out);
    EXPECT_EQ(out.real, 10.0);  // an existing key gives the old value
    EXPECT_EQ(map.FindFirst()->key.Kind(), static_cast<uint32_t>(VALUE_INT32));  // the key was rewritten

    EXPECT_FALSE(map.Replace(Real(2), Real(20)));  // absent: added
    EXPECT_TRUE(map.Replace(Real(2), Real(21)));
    EXPECT_EQ(map.FindEntry(Real(2))->value.real, 21.0);
    map.Delete(Real(2));
    map.Delete(Real(3));
    EXPECT_EQ(map.Size(), 1);
}

TEST_F(DsMapTest, ClearDestroysNestedAndAssignCopiesInTheSourceOrder) {
    const int32_t list = DsList_Create();
    CDS_Map map;
    ScriptValue text = TestString("value"), listKey = TestString("list");
    map.Add(listKey, MarkedList(list));
    map.Add(Real(4), text);
    CDS_Map copy(7);
    copy.Add(Real(99), Real(99));
    copy.Assign(&map);
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_FALSE(copy.Exists(Real(99)));
    EXPECT_EQ(text.str->refCount, 3);
    // The copy's nested list is its own.
    const ScriptValue* copied = &copy.FindEntry(listKey)->value;
    ASSERT_TRUE(copied->kind & KIND_MARK_LIST);
    EXPECT_NE(static_cast<int32_t>(copied->real), list);

    map.Clear();
    EXPECT_EQ(DsList_Find(list), nullptr);
    EXPECT_NE(DsList_Find(static_cast<int32_t>(copied->real)), nullptr);
    EXPECT_EQ(text.str->refCount, 2);
    ScriptValue_Free(&text);
    ScriptValue_Free(&listKey);
}

TEST_F(DsMapTest, BuildingFromCData) {
    const DsMapPair pairs[] = {{"id", 3, nullptr}, {"status", 0, "ok"}, {"id", 4, nullptr}};
    const int32_t index = DsMap_CreateWithPairs(3, pairs);
    CDS_Map* map = DsMap_Find(index);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 2);  // the repeated key is skipped
    ScriptValue id = TestString("id"), status = TestString("status");
    EXPECT_EQ(map->FindEntry(id)->value.real, 3.0);
    EXPECT_EQ(TextOf(&map->FindEntry(status)->value), "ok");

    EXPECT_TRUE(DsMap_TryAddReal(index, "extra", 1.5));
    EXPECT_FALSE(DsMap_TryAddReal(index, "extra", 2.5));
    EXPECT_FALSE(DsMap_TryAddReal(index, nullptr, 1));
    EXPECT_FALSE(DsMap_TryAddReal(-1, "x", 1));
    EXPECT_FALSE(DsMap_TryAddReal(1 << 20, "x", 1));
    DsMap_Destroy(index);
    EXPECT_FALSE(DsMap_TryAddReal(index, "x", 1));
    ScriptValue_Free(&id);
    ScriptValue_Free(&status);
}

}  // namespace
