/*
 * Exercises the allocator through its public calls, then a CBucket run directly. Most allocator
 * checks pair an address test (alignment, ownership, header words) with the guarded-byte total,
 * taken before and after so that a block lost or counted twice shows up. That total and the
 * failure callback are process-wide state, so the tests compare against a fresh reading, not zero,
 * and the callback is taken out again after use. Paths that end the process run as death tests in
 * a child process.
 */
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Bucket.h"
#include "host/testing/TestProcess.h"

namespace {

// Copies the word out with memcpy, so neither alignment nor the block's real type matters. The
// header starts 32 bytes before the caller's address, so header offset n is read with 32 - n: the
// size at offset 4 is 28 bytes before.
uint32_t WordBefore(const void* block, int bytesBefore) {
    uint32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(block) - bytesBefore, sizeof word);
    return word;
}

// Looks at the raw header, not the registry, so the bytes before the address must be readable;
// pass only blocks the allocator handed out.
bool IsGuarded(const void* block) { return WordBefore(block, 24) == 0xDEADC0DE && WordBefore(block, 20) == 0xBAADB00B; }

// The guarded-byte total, read the way a user sees it: from the usage line.
long GuardedTotal() {
    // The capture sees the line only while g_MemoryManagerLines.usage is null, because an
    // installed sink would receive it instead of standard output.
    testing::internal::CaptureStdout();
    MemoryManager_PrintUsage();
    std::string line = testing::internal::GetCapturedStdout();
    // Stays -1 when the line doesn't parse, a value the unsigned total can't be mistaken for in a
    // small run.
    long total = -1;
    unsigned long hex = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "Total memory used = %ld(0x%08lx) bytes\n", &total, &hex), 2) << line;
    EXPECT_EQ(static_cast<unsigned long>(total), hex);
    return total;
}

// Clears by default, so tests that read bytes they never wrote can rely on zeros.
void* Alloc(size_t size, bool clear = true) { return MemoryManager::Alloc(size, __FILE__, __LINE__, clear); }

TEST(MemoryManager, ServesEachSizeFromItsPoolOrAGuardedBlock) {
    struct Case {
        size_t size;
        bool guarded;
        size_t alignment;
    };
    // The sizes straddle the class limits: 8 and 9 fall in different pools, 512 is the last small
    // pooled size, and 16384 is pooled only on an exact match, so its neighbours on both sides are
    // guarded.
    const Case cases[] = {
        {1, false, 8},   {8, false, 8},     {9, false, 16},        {200, false, 256}, {512, false, 512},
        {513, true, 16}, {16383, true, 16}, {16384, false, 16384}, {16385, true, 16}, {100000, true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        long before = GuardedTotal();
        auto* block = static_cast<uint8_t*>(Alloc(c.size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
        EXPECT_TRUE(MemoryManager::IsOwnBlock(block));
        EXPECT_EQ(IsGuarded(block), c.guarded);
        if (c.guarded) {
            EXPECT_EQ(WordBefore(block, 32), 0u);
            EXPECT_EQ(WordBefore(block, 28), c.size);
            // Only the requested size is counted, not the 32 header bytes: a request for 513
            // raises the total by 513.
            EXPECT_EQ(GuardedTotal(), before + static_cast<long>(c.size));
        } else {
            // Pool items never enter the guarded total.
            EXPECT_EQ(GuardedTotal(), before);
        }
        for (size_t i = 0; i < c.size; ++i) ASSERT_EQ(block[i], 0) << "byte " << i << " not cleared";
        std::memset(block, 0xAB, c.size);  // the whole request is usable
        MemoryManager::Free(block);
        EXPECT_EQ(GuardedTotal(), before);
    }
    EXPECT_EQ(Alloc(0), nullptr);
}

TEST(MemoryManager, FreedPoolItemIsReusedFirstAndFreeingNullDoesNothing) {
    // 24 and 30 both lie above 16 and within 32, so both requests go to g_pool32, which hands the
    // freed item straight back.
    void* first = Alloc(24);
    MemoryManager::Free(first);
    void* again = Alloc(30);  // same 32-byte size class
    EXPECT_EQ(again, first);
    MemoryManager::Free(again);
    MemoryManager::Free(nullptr);
}

TEST(MemoryManager, ReAllocKeepsTheBlockWithinItsCapacityAndMovesBeyondIt) {
    auto* block = static_cast<uint8_t*>(Alloc(10));  // a 16-byte item
    // Fills all 16 bytes although 10 were asked for, since ReAlloc takes the item size as the
    // capacity and must carry every one of them over.
    for (int i = 0; i < 16; ++i) block[i] = static_cast<uint8_t>(i + 1);

    EXPECT_EQ(MemoryManager::ReAlloc(block, 16, __FILE__, __LINE__), block);
    EXPECT_EQ(MemoryManager::ReAlloc(block, 0, __FILE__, __LINE__), block);  // never shrinks, never frees
    EXPECT_EQ(block[15], 16);

    auto* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(block, 17, __FILE__, __LINE__));
    ASSERT_NE(grown, block);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(grown[i], i + 1);
    // Checks up to 32, not 17: a later growth to 32 returns the same item without clearing, so the
    // whole item has to be zero past the old bytes already.
    for (int i = 16; i < 32; ++i) EXPECT_EQ(grown[i], 0) << i;

    // A guarded block grows the same way: old bytes kept, the rest zero.
    auto* large = static_cast<uint8_t*>(MemoryManager::ReAlloc(grown, 4000, __FILE__, __LINE__));
    // 4000 fits no pool, so the 32-byte item is copied into a guarded block and bytes 32 to 3999
    // are zeroed separately.
    EXPECT_TRUE(IsGuarded(large));
    EXPECT_EQ(large[15], 16);
    EXPECT_EQ(large[3999], 0);
    EXPECT_EQ(MemoryManager::ReAlloc(large, 3000, __FILE__, __LINE__), large);
    MemoryManager::Free(large);

    // A null block turns the growth into a cleared allocation, and the new address is written back
    // through the pointer.
    void* fromNull = nullptr;
    EXPECT_NE(MemoryManager_ReAllocInPlace(&fromNull, 40, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(fromNull)[39], 0);
    MemoryManager::Free(fromNull);
}

TEST(MemoryManager, AlignedBlocksAreAlignedClearedAndFreedByTheirAddress) {
    long before = GuardedTotal();
    // Asks for 800 + 127 = 927 bytes underneath, so moving up to the next multiple of 128 still
    // leaves 800 usable.
    auto* block = static_cast<uint8_t*>(MemoryManager::AllocAligned(800, 128, __FILE__, __LINE__, true));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 128, 0u);
    for (int i = 0; i < 800; ++i) ASSERT_EQ(block[i], 0);
    EXPECT_TRUE(MemoryManager::IsOwnBlock(block));
    MemoryManager::Free(block);
    // Free must find the underlying block from the aligned address and take off its 927 bytes, not
    // 800, for the total to return.
    EXPECT_EQ(GuardedTotal(), before);

    // Small aligned requests land in a pool, whose items are aligned to their own size.
    void* pooled = MemoryManager::AllocAligned(40, 64, __FILE__, __LINE__, false);
    // 40 + 63 = 103 bytes come from the 128-byte pool, whose items already sit on multiples of 64,
    // so the address needs no adjustment.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pooled) % 64, 0u);
    EXPECT_FALSE(IsGuarded(pooled));
    MemoryManager::Free(pooled);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 16, __FILE__, __LINE__, true), nullptr);
}

TEST(MemoryManager, ForeignMemoryIsNotOwned) {
    static const char literal[64] = "a text literal";
    void* heap = std::malloc(64);
    std::memset(heap, 0, 64);
    // Asking 32 bytes into each buffer keeps the place where a header would be inside memory the
    // test owns.
    EXPECT_FALSE(MemoryManager::IsOwnBlock(const_cast<char*>(literal + 32)));
    EXPECT_FALSE(MemoryManager::IsOwnBlock(static_cast<char*>(heap) + 32));
    EXPECT_FALSE(MemoryManager::IsOwnBlock(nullptr));
    MemoryManager::Free(heap);  // a block without a header goes back to the C heap
}

// Ownership is never guessed from the bytes before an address: a foreign block whose preceding
// bytes look like a guard header is still foreign, and asking about a block that starts right
// after memory that cannot be read reads nothing before it.
TEST(MemoryManager, OwnershipIsDecidedWithoutReadingBeforeTheBlock) {
    auto* outer = static_cast<uint8_t*>(std::malloc(256));
    // Laid out as a real header for a 64-byte block, which would make outer + 32 the address its
    // caller holds.
    const uint32_t header[4] = {0, 64, 0xDEADC0DE, 0xBAADB00B};
    std::memcpy(outer, header, sizeof header);
    const uint32_t alignedMarker[2] = {0x1234ABCD, 0x80000000u | 32};
    std::memcpy(outer + 64 - 8, alignedMarker, sizeof alignedMarker);  // "aligned" 32 past outer + 32
    const long before = GuardedTotal();
    EXPECT_FALSE(MemoryManager::IsOwnBlock(outer + 32));
    EXPECT_FALSE(MemoryManager::IsOwnBlock(outer + 64));
    EXPECT_EQ(GuardedTotal(), before);
    // Goes straight to the C library, as this memory came from there.
    std::free(outer);

    void* afterGuard = HostTest_AllocAfterGuardPage(nullptr);
    ASSERT_NE(afterGuard, nullptr);
    EXPECT_FALSE(MemoryManager::IsOwnBlock(afterGuard));  // would fault on reading the page before
    HostTest_FreeAfterGuardPage(afterGuard);

    // The manager's own blocks keep their answers.
    void* guarded = Alloc(1000);
    // With alignment 256 the guarded block underneath holds 1000 + 255 = 1255 bytes; freeing all
    // three must bring the total back to the earlier reading.
    void* aligned = MemoryManager::AllocAligned(1000, 256, __FILE__, __LINE__, false);
    void* pooled = Alloc(100);
    for (void* own : {guarded, aligned, pooled}) EXPECT_TRUE(MemoryManager::IsOwnBlock(own));
    for (void* own : {guarded, aligned, pooled}) MemoryManager::Free(own);
    EXPECT_EQ(GuardedTotal(), before);
}

// File-level because the callback is a plain function pointer, so its lambda can't capture locals.
std::string g_failureText;
int g_failureFlag = 0;

TEST(MemoryManager, ImpossibleRequestFailsThroughTheCallback) {
    MemoryManager_SetFailureCallback([](const char* text, int fatal) {
        g_failureText = text;
        g_failureFlag = fatal;
    });
    // 0xFFFFFFF0 is 4294967280, above the limit of 0xFFFFFFFF - 32 - 1 = 4294967262, so the
    // request is refused before the heap is asked.
    EXPECT_EQ(Alloc(0xFFFFFFF0u), nullptr);
    EXPECT_EQ(g_failureText, "Memory allocation failed: Attempting to allocate 4294967280 bytes\n");
    EXPECT_EQ(g_failureFlag, 1);

    // A failed growth keeps the old block as it was.
    auto* block = static_cast<uint8_t*>(Alloc(100));
    block[0] = 7;
    // 8 GiB is over the same limit; ReAlloc returns before it copies or frees anything.
    EXPECT_EQ(MemoryManager::ReAlloc(block, size_t{1} << 33, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(block[0], 7);
    MemoryManager::Free(block);
    MemoryManager_SetFailureCallback(nullptr);
}

void AllocateBeyondTheAddressSpaceLimit() {
    // The cap is 256 MiB and would bind the whole process, so this runs only in a death test's
    // child. The 1 GiB request passes the 32-bit size check and therefore reaches malloc.
    HostTest_LimitAddressSpace(size_t{256} << 20);
    MemoryManager::Alloc(size_t{1} << 30, __FILE__, __LINE__, false);
}

void ReallocateForeignBlock() {
    static char notOurs[64] = {};
    MemoryManager::ReAlloc(notOurs + 32, 10, __FILE__, __LINE__);
}

// glibc's malloc never calls the new handler: the allocator must end the process itself.
TEST(MemoryManagerDeathTest, HeapExhaustionEndsTheProcessWithMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code -1 is seen as 255, since only the low eight bits of the status are kept.
    EXPECT_EXIT(AllocateBeyondTheAddressSpaceLimit(), testing::ExitedWithCode(255), "");
}

TEST(MemoryManagerDeathTest, ReallocatingAForeignBlockEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReallocateForeignBlock(), testing::ExitedWithCode(1), "");
}

TEST(MemoryManager, ManyThreadsAllocateAndFreeWithoutLosingBlocks) {
    long before = GuardedTotal();
    // Workers count mismatches here, and the main thread checks the count once all have joined.
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &corrupted] {
            const size_t sizes[] = {8, 24, 100, 512, 600, 16384, 3000};
            std::vector<std::pair<uint8_t*, size_t>> live;
            for (int round = 0; round < 3000; ++round) {
                // Starting each thread at a different size mixes pooled and guarded requests: in
                // round 0 thread 0 asks for 8 bytes and thread 3 for 512.
                size_t size = sizes[(round + t) % 7];
                auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
                // Each thread writes its own value, 1 to 8, so a block shared by two threads shows
                // as a foreign byte.
                std::memset(block, t + 1, size);
                live.emplace_back(block, size);
                if (live.size() > 16) {
                    // Copies the pair, so the erase below doesn't invalidate it.
                    auto [old, oldSize] = live.front();
                    live.erase(live.begin());
                    for (size_t i = 0; i < oldSize; ++i) {
                        if (old[i] != t + 1) {
                            ++corrupted;
                            break;
                        }
                    }
                    if (round % 3 == 0)
                        old = static_cast<uint8_t*>(MemoryManager::ReAlloc(old, oldSize + 700, __FILE__, __LINE__));
                    MemoryManager::Free(old);
                }
            }
            // Sixteen blocks are still held when the rounds end; they must go before the totals
            // are compared.
            for (auto& [block, size] : live) MemoryManager::Free(block);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(GuardedTotal(), before);
}

// A pool that its owner runs, as the object base and the interpreter stacks do.
TEST(Bucket, FreshBlocksAreFilledAndOnlyOwnItemsAreTakenBack) {
    using Pool = CBucket<64, 4096, 0>;
    // 4096 / 64 gives 64 slots, of which 63 serve as items.
    static_assert(Pool::kItemsPerBlock == 63);
    Pool pool;
    pool.Init();
    auto* item = static_cast<uint8_t*>(pool.Allocate(false));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % 64, 0u);
    EXPECT_EQ(pool.usedCount, 1);
    EXPECT_EQ(pool.freeCount, 62);
    // Starts past the first pointer, where a free item keeps its link to the next one.
    for (int i = sizeof(void*); i < 64; ++i) ASSERT_EQ(item[i], 0x78) << i;

    std::vector<void*> items{item};
    for (int i = 1; i < 64; ++i) items.push_back(pool.Allocate(true));  // the 64th takes a new block
    EXPECT_EQ(pool.usedCount, 64);
    // Two blocks hold 126 items; with 64 in use, 62 are left.
    EXPECT_EQ(pool.freeCount, 62);

    uint8_t outside[64];
    EXPECT_FALSE(pool.Free(outside));
    for (void* each : items) EXPECT_TRUE(pool.Free(each));
    EXPECT_EQ(pool.usedCount, 0);
    EXPECT_EQ(pool.freeCount, 126);
    EXPECT_EQ(pool.Allocate(false), items.back());  // most recently freed first
    pool.Validate();
    // Pools never give their blocks back; this one dies with the test, so its blocks go with it.
    for (void* block = pool.blocks; block;) {
        // The link lies in the block itself, so it is read before the block is deleted.
        void* next = *static_cast<void**>(block);
        ::operator delete(block);
        block = next;
    }
}

void ValidatePoolWithStrayItem() {
    CBucket<16, 1024, 0> pool;
    pool.Init();
    pool.Allocate(false);
    // Static and zeroed, so following it as a free item reads valid memory and a null link.
    static void* stray[2] = {};
    *static_cast<void**>(pool.freeList) = stray;  // a free item pointing outside the pool
    pool.Validate();
}

TEST(BucketDeathTest, ValidateStopsOnAForeignFreeItem) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 1 is the code with which MemoryManager_PoolCorrupt ends the process.
    EXPECT_EXIT(ValidatePoolWithStrayItem(), testing::ExitedWithCode(1), "");
}

}  // namespace
