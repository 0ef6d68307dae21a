/*
 * Checks the slot tables, the lock, the ds precision, nested ownership and the shutdown sweep that
 * all data structures share. Most tests use the DsTest fixture and work through script-style
 * indices, looking a structure up again after each step to see whether it is still alive. The
 * growth test instead drives a bare table. Tests that install a hook or the CSV service remove it
 * themselves, since both are program-wide state.
 */
#include "Files/DataStructures/DsCore.h"

#include <atomic>
#include <thread>

#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsSequences.h"
#include "Files/DataStructures/DsTesting.h"
#include "Files/Base/AreaModule.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/Support/Support_CSV.h"
#include "Platform/MemoryManager.h"
#include "Files/DataStructures/DataStructures_Module.h"

namespace {

using DsTables = DsTest;

TEST_F(DsTables, NewStructureTakesTheLowestFreeSlot) {
    EXPECT_EQ(DsList_Create(), 0);
    EXPECT_EQ(DsList_Create(), 1);
    EXPECT_EQ(DsList_Create(), 2);
    EXPECT_TRUE(DsList_Destroy(1));
    EXPECT_EQ(DsList_Find(1), nullptr);
    // Slot 1 was emptied, so it is taken again before the table moves on to slot 3.
    EXPECT_EQ(DsList_Create(), 1);
    EXPECT_EQ(DsList_Create(), 3);
    // Kinds are numbered apart.
    EXPECT_EQ(DsMap_Create(), 0.0);
    // One index lies below the table and the other beyond count, so both are refused without
    // touching a slot.
    EXPECT_FALSE(DsList_Destroy(-1));
    EXPECT_FALSE(DsList_Destroy(1000));
}

TEST(DsTableGrowth, SeventeenthSlotGrowsTheTableBySixteen) {
    DsTable<CDS_Stack> table;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(table.NewSlot(), i);
        table.slots[i] = reinterpret_cast<CDS_Stack*>(1);  // taken
    }
    EXPECT_EQ(table.capacity, 16);
    // All 16 slots are taken, so this call grows the capacity from 16 to 16 + 16 = 32 and raises
    // count to 17.
    EXPECT_EQ(table.NewSlot(), 16);
    EXPECT_EQ(table.capacity, 32);
    EXPECT_EQ(table.count, 17);
    for (int i = 17; i < 32; ++i) EXPECT_EQ(table.slots[i], nullptr);
    // A hole below count is reused, so count stays at 17.
    table.slots[3] = nullptr;
    EXPECT_EQ(table.NewSlot(), 3);
    EXPECT_EQ(table.count, 17);
    // DsTable has no destructor, so the test frees the slot array itself.
    Mem_Free(table.slots);
}

TEST_F(DsTables, MutexIsReentrantAndKeepsOtherThreadsOut) {
    std::atomic<bool> entered{false};
    DsMutex_Lock();
    DsMutex_Lock();  // the holder may take it again
    std::thread other([&] {
        DsMutexHold hold;
        entered = true;
    });
    // The pause gives the other thread time to reach the lock. A slow start cannot fail the test,
    // because the flag is then still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    DsMutex_Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());  // still held once
    // The second unlock matches the second lock. Joining before it would wait forever, as the
    // other thread could not get in.
    DsMutex_Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST_F(DsTables, WorkerThreadsCreatingMapsNeverShareASlot) {
    constexpr int kPerThread = 200;
    std::vector<std::vector<int32_t>> made(4);
    std::vector<std::thread> workers;
    for (auto& out : made) {
        workers.emplace_back([&out] {
            for (int i = 0; i < kPerThread; ++i) out.push_back(static_cast<int32_t>(DsMap_Create()));
        });
    }
    for (auto& w : workers) w.join();
    std::vector<bool> seen(4 * kPerThread, false);
    for (const auto& out : made) {
        for (int32_t index : out) {
            // Four threads make 200 maps each. With no other map alive, 800 creations fill slots 0
            // to 799, so an index of 800 or more means slots were skipped.
            ASSERT_LT(index, 4 * kPerThread);
            EXPECT_FALSE(seen[index]) << index;
            seen[index] = true;
        }
    }
}

TEST_F(DsTables, PrecisionDecidesNumericEquality) {
    const ScriptValue sum = Real(0.1 + 0.2), third = Real(0.3);
    // In doubles, 0.1 + 0.2 is about 0.30000000000000004. That is far closer to 0.3 than the
    // default 1e-8, yet different once the precision is 0.
    EXPECT_EQ(Ds_Compare(sum, third), 0);
    Ds_SetPrecision(0);
    EXPECT_NE(Ds_Compare(sum, third), 0);
    Ds_SetPrecision(-0.5);
    EXPECT_EQ(Ds_GetPrecision(), 0.5);
    // The sign of -0.5 was dropped, and 1.0 and 1.4 differ by 0.4, which is within 0.5.
    EXPECT_EQ(Ds_Compare(Real(1.0), Real(1.4)), 0);
}

// A game that loosens the precision does not pass it on to the next game life.
TEST(DsReset, TheNextGameStartsWithTheDefaultPrecision) {
    Ds_SetPrecision(0.5);
    DataStructures_Reset();
    EXPECT_EQ(Ds_GetPrecision(), kDsDefaultPrecision);
    // The difference of 0.4 would count as equal under the loosened 0.5, so this fails if the
    // reset leaves the precision alone.
    EXPECT_NE(Ds_Compare(ScriptValue::Real(1.0), ScriptValue::Real(1.4)), 0);
}

TEST_F(DsTables, ComparisonAcrossKinds) {
    ScriptValue five = TestString("5"), nearFive = TestString("5.000000001"), abc = TestString("abc");
    const ScriptValue undefined;
    struct Case {
        const ScriptValue& a;
        const ScriptValue& b;
        int sign;
    } cases[] = {
        {five, Real(5), 0},       {Real(5), five, 0},
        {nearFive, Real(5), 1},                       // the precision does not apply to strings
        {abc, Real(5), 1},        {Real(5), abc, 1},  // a non-numeric string is above from both sides
        {Real(5), undefined, -1}, {undefined, Real(5), 1},
    };
    for (const Case& c : cases) {
        const int r = Ds_Compare(c.a, c.b);
        // Only the sign of a comparison has meaning, so any positive result becomes 1 and any
        // negative one -1 before the check.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << TextOf(&c.a) << " vs " << TextOf(&c.b);
    }
    ScriptValue_Free(&five);
    ScriptValue_Free(&nearFive);
    ScriptValue_Free(&abc);
}

TEST_F(DsTables, ClearingAnOuterMapDestroysWhatItOwnsDepthFirst) {
    const int32_t outer = static_cast<int32_t>(DsMap_Create());
    const int32_t list = DsList_Create();
    const int32_t inner = static_cast<int32_t>(DsMap_Create());
    // Ownership runs from the outer map to the list and from the list to the inner map; the
    // bystander list is owned by nobody and must survive.
    DsList_Find(list)->Add(MarkedMap(inner));
    DsMap_Find(outer)->Add(Str("k"), MarkedList(list));
    const int32_t bystander = DsList_Create();

    DsMap_Find(outer)->Clear();
    EXPECT_EQ(DsList_Find(list), nullptr);
    EXPECT_EQ(DsMap_Find(inner), nullptr);
    EXPECT_NE(DsMap_Find(outer), nullptr);
    EXPECT_NE(DsList_Find(bystander), nullptr);
}

TEST_F(DsTables, StructuresThatOwnThemselvesClearAndDestroySafely) {
    const int32_t list = DsList_Create();
    DsList_Find(list)->Add(MarkedList(list));
    // While the list is being cleared it is busy, so the nested destruction skips its own index
    // and the list stays alive, only empty.
    DsList_Find(list)->Clear();
    ASSERT_NE(DsList_Find(list), nullptr);
    EXPECT_EQ(DsList_Find(list)->Size(), 0);

    // A list and a map that own each other.
    const int32_t map = static_cast<int32_t>(DsMap_Create());
    DsList_Find(list)->Add(MarkedMap(map));
    DsMap_Find(map)->Add(Real(0), MarkedList(list));
    // The list's slot is emptied first, then its contents go. That destroys the map, whose mark
    // points back at the list's index and now finds nothing.
    EXPECT_TRUE(DsList_Destroy(list));
    EXPECT_EQ(DsMap_Find(map), nullptr);
}

TEST_F(DsTables, CopiesOwnTheirOwnNestedStructures) {
    // Lists: the copy gets a new nested map; clearing one side never touches the other's.
    const int32_t source = DsList_Create(), copy = DsList_Create();
    const int32_t nested = static_cast<int32_t>(DsMap_Create());
    DsMap_Find(nested)->Add(Str("a"), Real(1));
    DsList_Find(source)->Add(MarkedMap(nested));
    DsList_Find(copy)->Assign(DsList_Find(source));
    const ScriptValue* copied = DsList_Find(copy)->Get(0);
    ASSERT_TRUE(copied->kind & KIND_MARK_MAP);
    const int32_t copiedIndex = static_cast<int32_t>(copied->real);
    // The copy owns a map under a new index with the same contents, not the original's index.
    EXPECT_NE(copiedIndex, nested);
    EXPECT_EQ(DsMap_Find(copiedIndex)->Size(), 1);

    // The slot reuse that shared ownership turned into data loss: destroy the original's map,
    // let a new map take its slot, then clear the copy.
    DsList_Find(source)->Clear();
    const int32_t reused = static_cast<int32_t>(DsMap_Create());
    // This relies on the lowest free slot being handed out first: clearing the source freed the
    // nested map's slot, and the new map lands in it.
    ASSERT_EQ(reused, nested);
    DsList_Find(copy)->Clear();
    EXPECT_NE(DsMap_Find(reused), nullptr);
    EXPECT_EQ(DsMap_Find(copiedIndex), nullptr);

    // Maps likewise.
    const int32_t mapSource = static_cast<int32_t>(DsMap_Create());
    const int32_t mapCopy = static_cast<int32_t>(DsMap_Create());
    const int32_t list = DsList_Create();
    DsMap_Find(mapSource)->Add(Str("l"), MarkedList(list));
    DsMap_Find(mapCopy)->Assign(DsMap_Find(mapSource));
    DsMap_Find(mapCopy)->Clear();
    // Clearing the copy destroys the list that was copied for it, while the list owned by the
    // original map stays alive.
    EXPECT_NE(DsList_Find(list), nullptr);
}

TEST_F(DsTables, CopyingAStructureThatOwnsItselfEnds) {
    const int32_t list = DsList_Create(), copy = DsList_Create();
    DsList_Find(list)->Add(MarkedList(list));
    // The list is busy while it is being copied, so the element that names it loses its mark and
    // no further copy starts.
    DsList_Find(copy)->Assign(DsList_Find(list));
    // The cycle is cut: the copy holds the plain index.
    EXPECT_EQ(DsList_Find(copy)->Get(0)->kind, static_cast<uint32_t>(VALUE_REAL));
}

TEST_F(DsTables, FreeAllDestroysEveryKindAndRunsTheHook) {
    // The counter is static because the hook is a plain function pointer, and only a lambda
    // without captures converts to one. It is set to 0 each run so that repeated runs count
    // afresh.
    static int hookRuns;
    hookRuns = 0;
    Ds_SetFreeAllHook([] { ++hookRuns; });
    DsList_Create();
    DsMap_Create();
    DsGrid_Create(2, 2);
    DsStack_Create();
    DsQueue_Create();
    DsPriority_Create();
    const int32_t listCount = g_DsLists.count;
    Ds_FreeAll();
    Ds_SetFreeAllHook(nullptr);
    EXPECT_EQ(hookRuns, 1);
    // The sweep empties the slots but leaves count as it was.
    EXPECT_EQ(g_DsLists.count, listCount);
    for (int32_t i = 0; i < 4; ++i) {
        // Find gives null for an emptied slot and for an index past count alike, so checking a few
        // indices works for tables of any length.
        EXPECT_EQ(DsList_Find(i), nullptr);
        EXPECT_EQ(DsMap_Find(i), nullptr);
        EXPECT_EQ(DsGrid_Find(i), nullptr);
        EXPECT_EQ(DsStack_Find(i), nullptr);
        EXPECT_EQ(DsQueue_Find(i), nullptr);
        EXPECT_EQ(DsPriority_Find(i), nullptr);
    }
}

TEST_F(DsTables, StartUpLetsTheCsvLoaderFillGrids) {
    Ds_Init();
    const int32_t grid = DsGrid_Create(2, 2);
    // The quotes keep the comma inside one cell, so the first line fills cells (0, 0) and (1, 0),
    // and the second line fills (0, 1).
    char first[] = "a,\"b,c\"";
    char second[] = "d";
    char* lines[] = {first, second};
    ASSERT_TRUE(CSV_FillGrid(lines, 2, grid));
    EXPECT_EQ(TextOf(DsGrid_Find(grid)->Cell(1, 0)), "b,c");
    EXPECT_EQ(TextOf(DsGrid_Find(grid)->Cell(0, 1)), "d");
    // No grid has the next index, so the loader must report failure.
    EXPECT_FALSE(CSV_FillGrid(lines, 2, grid + 1));
    CSV_SetGridService(nullptr);
}

}  // namespace
