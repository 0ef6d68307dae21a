#include "Files/Room/RecordPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Record {
    int value = 7;
    char padding[40] = {};
};

// Records handed out after a shuffled give-back come in memory order, across slabs, so a list
// built from them is walked in order.
TEST(RecordPool, TakesTheFirstFreeRecordWhateverOrderRecordsCameBackIn) {
    RecordPool pool = MakeRecordPool<Record>(16);
    std::vector<void*> taken;
    for (int i = 0; i < 100; ++i) taken.push_back(pool.Take());  // several slabs
    EXPECT_EQ(pool.FreeCount(), 16 + 16 + 32 + 64 - 100);

    std::vector<void*> shuffled = taken;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    for (void* record : shuffled) pool.GiveBack(record);
    pool.GiveBack(taken[3]);  // a second give-back must not hand the record out twice
    EXPECT_EQ(pool.FreeCount(), 128);

    for (int i = 0; i < 100; ++i) EXPECT_EQ(pool.Take(), taken[i]) << i;
    for (int i = 0; i < 28; ++i) taken.push_back(pool.Take());
    EXPECT_EQ(pool.FreeCount(), 0);
    for (void* record : taken) pool.GiveBack(record);
}

// A record still out when the pool is emptied stays valid and may come back later.
TEST(RecordPool, DestroyKeepsRecordsStillOut) {
    RecordPool pool = MakeRecordPool<Record>(8);
    std::vector<void*> taken;
    for (int i = 0; i < 8; ++i) taken.push_back(pool.Take());
    for (int i = 1; i < 8; ++i) pool.GiveBack(taken[i]);
    pool.Destroy();
    EXPECT_EQ(static_cast<Record*>(taken[0])->value, 7);

    void* fresh = pool.Take();  // a new slab: nothing is taken from the one set aside
    EXPECT_EQ(pool.FreeCount(), 7);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), fresh), 0);
    pool.GiveBack(taken[0]);
    EXPECT_EQ(pool.FreeCount(), 7);
    pool.GiveBack(fresh);
    EXPECT_EQ(pool.FreeCount(), 8);
}

}  // namespace
