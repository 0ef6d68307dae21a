/*
 * Checks the instance pool from outside: records must not overlap, and slabs must be given back.
 * The first test handles raw memory through InstancePool_Allocate and InstancePool_Free; the
 * second goes through new and delete of CInstance, which lead to the same pool, and watches
 * InstancePool_Slabs.
 */
#include "Files/Object/InstancePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Files/Object/Instance.h"

namespace {

constexpr size_t kRecord = sizeof(CInstance);

void Fill(void* record, uint32_t tag) {
    auto* words = static_cast<uint32_t*>(record);
    for (size_t i = 0; i < kRecord / 4; ++i) words[i] = tag;
}

bool Holds(const void* record, uint32_t tag) {
    const auto* words = static_cast<const uint32_t*>(record);
    return std::all_of(words, words + kRecord / 4, [tag](uint32_t word) { return word == tag; });
}

// Enough records for several slabs, written whole, so that two records sharing bytes show.
TEST(InstancePoolTest, RecordsStayApartThroughFreesAndReuse) {
    std::vector<void*> records;
    for (uint32_t i = 0; i < 12000; ++i) {
        void* record = InstancePool_Allocate(kRecord);
        ASSERT_NE(record, nullptr);
        Fill(record, i);
        records.push_back(record);
    }
    // A fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::vector<uint32_t> order(records.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    // Free two thirds in a random order, then take as many again.
    const size_t freed = order.size() * 2 / 3;
    std::vector<bool> refilled(records.size());
    for (size_t i = 0; i < freed; ++i) InstancePool_Free(records[order[i]], kRecord);
    for (size_t i = 0; i < freed; ++i) {
        records[order[i]] = InstancePool_Allocate(kRecord);
        // Tags of the second round start at 1000000, far above the 12000 of the first, so stale
        // contents cannot pass for a refill.
        Fill(records[order[i]], order[i] + 1000000);
        refilled[order[i]] = true;
    }
    for (uint32_t i = 0; i < records.size(); ++i) ASSERT_TRUE(Holds(records[i], refilled[i] ? i + 1000000 : i)) << i;
    for (void* record : records) InstancePool_Free(record, kRecord);
}

TEST(InstancePoolTest, SlabsGoBackWhenTheirRecordsAreFreed) {
    const size_t before = InstancePool_Slabs();
    std::vector<CInstance*> instances;
    for (int i = 0; i < 10000; ++i) instances.push_back(new CInstance(float(i), 0, 0, -1, false));
    // Heap-backed records leave the slab count unmoved, so there is nothing to measure; the
    // instances are still deleted before the skip.
    if (InstancePool_Slabs() == before) {
        for (CInstance* instance : instances) delete instance;
        GTEST_SKIP() << "records come from the heap in this build";
    }
    // More than one new slab is needed here, or the release check below would prove nothing.
    EXPECT_GT(InstancePool_Slabs(), before + 1);
    for (CInstance* instance : instances) EXPECT_EQ(reinterpret_cast<uintptr_t>(instance) % 64, 0u);
    for (CInstance* instance : instances) delete instance;
    // One slab with room may stay for the next instance.
    EXPECT_LE(InstancePool_Slabs(), before + 1);
}

}  // namespace
