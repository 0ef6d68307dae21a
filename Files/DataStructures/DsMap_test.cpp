#include "Files/DataStructures/DsMap.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Files/DataStructures/DsJson.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsTesting.h"
#include "Platform/MemoryManager.h"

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
    std::stable_sort(expected.begin(), expected.end(), [](double a, double b) {
        return (DsMap_HashKey(Real(a)) & 255) < (DsMap_HashKey(Real(b)) & 255);
    });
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
    EXPECT_EQ(out.real, 10.0);                                                   // an existing key gives the old value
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

// A large map is visited, cleared and freed through its gathered entries: the visit meets every
// entry in the order of the buckets' chains, a visit that takes entries out ends rather than meet
// them, and clearing destroys what values nest and releases texts that others still hold.
TEST_F(DsMapTest, LargeMapsVisitInOrderAndClearLikeSmallOnes) {
    CDS_Map map;
    ScriptValue shared = TestString("shared");
    std::vector<int32_t> lists;
    for (int i = 0; i < 9000; ++i) {
        ScriptValue key = TestString(("k" + std::to_string(i)).c_str());
        if (i % 1000 == 1) {
            lists.push_back(DsList_Create());
            map.Add(key, MarkedList(lists.back()));
        } else if (i % 3 == 0) {
            map.Add(key, shared);
        } else {
            map.Add(key, Real(i));
        }
        if (i % 5 == 0) map.Delete(key);  // holes all along the chains
        ScriptValue_Free(&key);
    }
    std::vector<const DsMapEntry*> walked, read;
    map.ForEach([&](const DsMapEntry& e) { walked.push_back(&e); });
    map.ForEachReading([&](const DsMapEntry& e) { read.push_back(&e); });
    EXPECT_EQ(read, walked);

    int visited = 0;
    map.ForEachReading([&](const DsMapEntry&) {
        if (++visited == 10) map.Delete(walked.back()->key);
    });
    EXPECT_EQ(visited, 10);
    ASSERT_EQ(map.Size(), static_cast<int32_t>(walked.size()) - 1);

    map.Clear();
    EXPECT_EQ(map.Size(), 0);
    for (int32_t list : lists) EXPECT_EQ(DsList_Find(list), nullptr);
    EXPECT_EQ(shared.str->refCount, 1);
    EXPECT_STREQ(shared.str->text, "shared");
    EXPECT_TRUE(map.Add(shared, Real(1)));
    EXPECT_EQ(map.FindEntry(shared)->value.real, 1.0);
    ScriptValue_Free(&shared);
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

// ---- the lookup index against the buckets ------------------------------------------------------
// A map looks keys up through an index beside its buckets. The model below is the table alone: it
// finds a key by walking its bucket, and the order by walking every bucket. After every step of a
// long mixed run the map must agree with it on the order, on every lookup and on find next/previous.

struct ModelEntry {
    uint32_t hash;
    ScriptValue key;
    double value;
};

class BucketModel {
public:
    explicit BucketModel(int32_t bucketCount) : m_buckets(static_cast<size_t>(bucketCount)) {}
    ~BucketModel() { Clear(); }

    ModelEntry* Find(const ScriptValue& key) {
        const uint32_t hash = DsMap_HashKey(key);
        for (ModelEntry& e : Bucket(hash)) {
            if (e.hash == hash && Ds_Compare(e.key, key) == 0) return &e;
        }
        return nullptr;
    }
    void Append(const ScriptValue& key, double value) {
        ScriptValue copy(key);
        const uint32_t hash = DsMap_HashKey(key);
        Bucket(hash).push_back({hash, copy, value});
    }
    bool Add(const ScriptValue& key, double value) {
        if (Find(key)) return false;
        Append(key, value);
        return true;
    }
    void Set(const ScriptValue& key, double value) {
        if (ModelEntry* e = Find(key)) {
            e->key = key;
            e->value = value;
        } else {
            Append(key, value);
        }
    }
    void Delete(const ScriptValue& key) {
        ModelEntry* e = Find(key);
        if (!e) return;
        auto& bucket = Bucket(e->hash);
        ScriptValue_Free(&e->key);
        bucket.erase(bucket.begin() + (e - bucket.data()));
    }
    void Clear() {
        for (auto& bucket : m_buckets) {
            for (ModelEntry& e : bucket) ScriptValue_Free(&e.key);
            bucket.clear();
        }
    }
    // Becomes a copy of another model's order, appended without looking for equal keys.
    void AssignFrom(const BucketModel& source) {
        Clear();
        for (const ModelEntry* e : source.Order()) Append(e->key, e->value);
    }
    std::vector<const ModelEntry*> Order() const {
        std::vector<const ModelEntry*> order;
        for (const auto& bucket : m_buckets) {
            for (const ModelEntry& e : bucket) order.push_back(&e);
        }
        return order;
    }
    // The walks of find next / previous: from the first entry in order whose key compares equal.
    const ModelEntry* Neighbour(const ScriptValue& key, int step) const {
        const auto order = Order();
        for (size_t i = 0; i < order.size(); ++i) {
            if (Ds_Compare(order[i]->key, key) != 0) continue;
            const size_t at = i + static_cast<size_t>(step);
            return at < order.size() ? order[at] : nullptr;
        }
        return nullptr;
    }

private:
    // A key goes to bucket (hash AND (count − 1)), whatever the count.
    std::vector<ModelEntry>& Bucket(uint32_t hash) {
        return m_buckets[hash & static_cast<uint32_t>(m_buckets.size() - 1)];
    }
    std::vector<std::vector<ModelEntry>> m_buckets;
};

std::string DescribeEntry(const ScriptValue& v) {
    char text[64];
    switch (v.Kind()) {
        case VALUE_STRING:
            return "\"" + (v.str && v.str->text ? std::string(v.str->text, static_cast<size_t>(v.str->length)) : "") +
                   "\" (" + std::to_string(v.str ? v.str->length : 0) + " bytes)";
        case VALUE_INT32: return "int32 " + std::to_string(v.v32);
        default: std::snprintf(text, sizeof text, "%.17g", v.real); return text;
    }
}

// Order, values, every lookup and both neighbours of every key of the pool.
void ExpectAgrees(const CDS_Map& map, const BucketModel& model, const std::vector<ScriptValue>& pool,
                  const std::string& when) {
    const auto order = model.Order();
    ASSERT_EQ(map.Size(), static_cast<int32_t>(order.size())) << when;
    size_t at = 0;
    map.ForEach([&](const DsMapEntry& e) {
        ASSERT_LT(at, order.size());
        EXPECT_EQ(e.key.Kind(), order[at]->key.Kind()) << when << ", position " << at;
        EXPECT_EQ(DescribeEntry(e.key), DescribeEntry(order[at]->key)) << when << ", position " << at;
        EXPECT_EQ(e.value.real, order[at]->value) << when << ", position " << at;
        ++at;
    });
    // The JSON writer prints a map straight only while no two keys can print as one name.
    bool distinctTexts = true;
    for (const ModelEntry* e : order) {
        const ScriptValue& k = e->key;
        distinctTexts = distinctTexts && k.Kind() == VALUE_STRING && k.str && k.str->text &&
                        !std::memchr(k.str->text, 0, static_cast<size_t>(k.str->length));
    }
    EXPECT_EQ(map.KeysAreDistinctTexts(), distinctTexts) << when;
    auto& model_ = const_cast<BucketModel&>(model);
    for (const ScriptValue& key : pool) {
        const ModelEntry* expected = model_.Find(key);
        const DsMapEntry* found = map.FindEntry(key);
        ASSERT_EQ(found != nullptr, expected != nullptr) << when << ", key " << DescribeEntry(key);
        if (found) EXPECT_EQ(found->value.real, expected->value) << when << ", key " << DescribeEntry(key);
        for (int step : {1, -1}) {
            const ModelEntry* neighbour = model.Neighbour(key, step);
            const DsMapEntry* got = step > 0 ? map.FindNextAfter(key) : map.FindPrevious(key);
            ASSERT_EQ(got != nullptr, neighbour != nullptr)
                << when << ", " << (step > 0 ? "next after " : "previous of ") << DescribeEntry(key);
            if (got) EXPECT_EQ(got->value.real, neighbour->value) << when << ", neighbour of " << DescribeEntry(key);
        }
    }
}

// Keys that meet in the same buckets and hashes and that compare equal across hashes.
std::vector<ScriptValue> KeyPool(bool textsOnly, int count) {
    std::vector<ScriptValue> pool;
    for (int i = 0; i < count; ++i) pool.push_back(TestString(("k" + std::to_string(i)).c_str()));
    pool.push_back(TestString(""));
    if (textsOnly) return pool;
    for (int i = 0; i < count; ++i) pool.push_back(Real(i));
    pool.push_back(Real(-0.0));                                      // equal to 0, another hash
    pool.push_back(Real(1 + 1e-10));                                 // equal to 1 within the precision
    pool.push_back(ScriptValue::Int32(2));                           // the same key as the real 2
    pool.push_back(Real(std::numeric_limits<double>::quiet_NaN()));  // never found
    pool.push_back(TestString("3"));                                 // equal to the real 3, another hash
    char* cut = static_cast<char*>(Mem_Alloc(4));
    std::memcpy(cut, "k1\0x", 4);
    ScriptValue withNul;
    withNul.kind = VALUE_STRING;
    withNul.flags = 0;
    withNul.str = RefString_Adopt(cut, 4);  // equal to "k1" as text, another hash
    pool.push_back(withNul);
    return pool;
}

struct IndexRun {
    const char* name;
    int32_t buckets;
    bool textsOnly;
    int keys;
    int steps;
};

TEST_F(DsMapTest, IndexAgreesWithTheBucketsThroughMixedChanges) {
    const IndexRun runs[] = {
        {"texts, 256 buckets", 256, true, 300, 3000},  // the fast path of find next while no number is held
        {"mixed keys, 256 buckets", 256, false, 300, 3000},
        {"mixed keys, one bucket", 1, false, 40, 1500},  // one chain holds everything
        {"mixed keys, 7 buckets", 7, false, 80, 1500},
    };
    for (const IndexRun& run : runs) {
        SCOPED_TRACE(run.name);
        std::vector<ScriptValue> pool = KeyPool(run.textsOnly, run.keys);
        std::mt19937 random(12345);
        auto pick = [&] { return pool[random() % pool.size()]; };
        CDS_Map map(run.buckets);
        BucketModel model(run.buckets);
        for (int step = 0; step < run.steps; ++step) {
            const int action = static_cast<int>(random() % 100);
            const double value = step;
            std::string when = "step " + std::to_string(step);
            if (action < 40) {
                const ScriptValue key = pick();
                EXPECT_EQ(map.Add(key, Real(value)), model.Add(key, value)) << when;
            } else if (action < 50) {
                const ScriptValue key = pick();
                map.Set(key, Real(value), nullptr);
                model.Set(key, value);
            } else if (action < 52) {
                // An entry appended without a check: the text form's old layout does this.
                const ScriptValue key = pick();
                map.InsertHashed(DsMap_HashKey(key), key, Real(value));
                model.Append(key, value);
            } else if (action < 85) {
                const ScriptValue key = pick();
                map.Delete(key);
                model.Delete(key);
            } else if (action < 86) {
                map.Clear();
                model.Clear();
                when += " (clear)";
            } else if (action < 88) {
                // Copied into a map of another bucket count and back: both rehash in order.
                CDS_Map other(run.buckets == 1 ? 3 : 1);
                BucketModel otherModel(run.buckets == 1 ? 3 : 1);
                other.Assign(&map);
                otherModel.AssignFrom(model);
                ExpectAgrees(other, otherModel, pool, when + " (copy)");
                map.Assign(&other);
                model.AssignFrom(otherModel);
                when += " (copied back)";
            } else if (action < 89) {
                // Written and read back: reading adds in the written order.
                char* text = nullptr;
                map.WriteToString(&text);
                ASSERT_TRUE(map.ReadFromString(text)) << when;
                Mem_Free(text);
                // Texts are written up to their first NUL byte.
                BucketModel read(run.buckets);
                for (const ModelEntry* e : model.Order()) {
                    if (e->key.Kind() != VALUE_STRING) {
                        read.Add(e->key, e->value);
                        continue;
                    }
                    ScriptValue written = TestString(TextOf(&e->key).c_str());
                    read.Add(written, e->value);
                    ScriptValue_Free(&written);
                }
                model.AssignFrom(read);
                when += " (read)";
            } else {
                continue;  // lookups only, below
            }
            if (step % 50 == 0 || action >= 85) ExpectAgrees(map, model, pool, when);
            if (HasFatalFailure()) break;
        }
        ExpectAgrees(map, model, pool, "the end");
        for (ScriptValue& key : pool) ScriptValue_Free(&key);
    }
}

// A decoded object large enough to grow the index many times: every member is found and the
// order is the buckets' order of the members as they stand in the text.
TEST_F(DsMapTest, DecodedJsonIsIndexedInTheTextsOrder) {
    std::string text = "{";
    const int members = 5000;
    for (int i = 0; i < members; ++i) text += (i ? ", \"m" : " \"m") + std::to_string(i) + "\": " + std::to_string(i);
    text += " }";
    const int32_t index = Json_DecodeText(text.c_str());
    CDS_Map* map = DsMap_Find(index);
    ASSERT_NE(map, nullptr);
    BucketModel model(CDS_Map::kDefaultBuckets);
    std::vector<ScriptValue> pool;
    for (int i = 0; i < members; ++i) {
        pool.push_back(TestString(("m" + std::to_string(i)).c_str()));
        model.Add(pool.back(), i);
    }
    ExpectAgrees(*map, model, {pool.begin(), pool.begin() + 200}, "decoded");
    for (int i = 0; i < members; ++i) {
        const DsMapEntry* e = map->FindEntry(pool[i]);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->value.real, i);
    }
    for (ScriptValue& key : pool) ScriptValue_Free(&key);
}

}  // namespace
