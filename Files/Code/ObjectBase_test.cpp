/*
 * Exercises script objects from allocation through slot access, freeing, recycling and cached
 * lookups. The fixture swaps two runtime hooks for local functions that decide from slot 0 whether
 * an object has a dispose function and log each call in a shared event list, so a test can see
 * when dispose ran and what was still alive then. Each test starts with an empty log and ends by
 * freeing its objects before the hooks go back to their defaults.
 */
#include "Files/Code/ObjectBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RuntimeHooks.h"

namespace {

// Kept at namespace level because the hooks are plain function pointers and cannot carry a fixture
// pointer.
std::vector<std::string> g_events;

// A plain object is "disposable" when its slot 0 holds the number 1; the dispose call records
// whether the object's variables were still there.
bool FindBaseDispose(VLObjectBase* object, ScriptValue* out) {
    // FindSlot only looks, so asking about an object without variables gives null and creates no
    // cell.
    ScriptValue* marker = object->FindSlot(0);
    if (!marker || marker->Kind() != VALUE_REAL || marker->real != 1) return false;
    *out = ScriptValue::Real(0);
    return true;
}

void CountBaseDispose(VLObjectBase* object, const ScriptValue*) {
    ScriptValue* marker = object->FindSlot(0);
    // Were the variables released before the dispose call, the marker lookup would fail and the
    // other text would be logged.
    g_events.push_back(marker && marker->Kind() == VALUE_REAL ? "dispose with variables" : "dispose without");
}

class ObjectBase : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        Variable_InitNameTables(0, 0, 0);
        g_RuntimeHooks.findDispose = FindBaseDispose;
        g_RuntimeHooks.callFunction = CountBaseDispose;
    }
    void TearDown() override {
        GC_FreeAll();
        VLObjectBase_DeleteRecycled();
        RuntimeHooks_Reset();
    }
};

TEST_F(ObjectBase, SlotsAreCellsOfTheDefaultKind) {
    VLObjectBase* object = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    // No slot storage exists until the first GetVarSlot; a lookup before that, even within the
    // requested size, gives null.
    EXPECT_EQ(object->slots, nullptr);
    EXPECT_EQ(object->FindSlot(3), nullptr);
    ScriptValue* cell = object->GetVarSlot(3);
    EXPECT_EQ(cell->Kind(), VALUE_UNSET);
    EXPECT_EQ(object->GetVarSlot(3), cell);
    EXPECT_EQ(object->FindSlot(3), cell);
}

TEST_F(ObjectBase, HasVariableNeedsASetCell) {
    VLObjectBase* object = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    // The cell now exists but is still VALUE_UNSET, which HasVariable counts as absent.
    object->GetOrAddSlotByName("speed");
    EXPECT_FALSE(object->HasVariable("speed"));
    object->AddReal("speed", 2.5, 0);
    EXPECT_TRUE(object->HasVariable("speed"));
    EXPECT_EQ(object->GetSlotByName("speed")->real, 2.5);
    EXPECT_EQ(object->GetSlotByName("unknown"), nullptr);
    EXPECT_FALSE(object->HasVariable("unknown"));
}

TEST_F(ObjectBase, AddersStoreKindsAndFlagsUnlessSealed) {
    VLObjectBase* object = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    VLObjectBase* child = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    object->AddString("name", "box", 3);
    object->AddBool("open", true, 1);
    object->AddObject("child", child, 0);
    EXPECT_STREQ(ScriptValue_GetCString(object->GetSlotByName("name")), "box");
    EXPECT_EQ(object->GetSlotByName("name")->flags, 3u);
    EXPECT_EQ(object->GetSlotByName("open")->Kind(), VALUE_BOOL);
    EXPECT_EQ(object->GetSlotByName("child")->obj, child);

    // With this bit cleared the adders refuse both cases: overwriting the existing "child" and
    // creating "late".
    object->flags &= static_cast<uint8_t>(~OBJECT_FLAG_EXTENSIBLE);
    object->AddObject("child", nullptr, 0);
    object->AddReal("late", 1, 0);
    EXPECT_EQ(object->GetSlotByName("child")->obj, child);
    EXPECT_FALSE(object->HasVariable("late"));
}

TEST_F(ObjectBase, TableGrowsByHalfAndRecyclesEntries) {
    // The count is taken first because the table need not be empty when the test starts.
    const int32_t before = g_ObjectTable.count;
    std::vector<VLObjectBase*> objects;
    while (g_ObjectTable.count < 128) objects.push_back(VLObjectBase_Alloc(1, VALUE_UNSET, false));
    EXPECT_EQ(g_ObjectTable.capacity, 128);
    // The 129th entry no longer fits, so capacity grows by half: 128 + 64 = 192.
    objects.push_back(VLObjectBase_Alloc(1, VALUE_UNSET, false));
    EXPECT_EQ(g_ObjectTable.capacity, 192);

    VLObjectBase* freed = objects[5];
    // Read before the free, which sets tableIndex to -1.
    const int32_t entry = freed->tableIndex;
    VLObjectBase_Free(freed, true);
    EXPECT_EQ(freed->tableIndex, -1);
    EXPECT_EQ(g_ObjectTable.entries[entry], nullptr);
    // The next object is the recycled one, in the freed entry.
    VLObjectBase* again = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    EXPECT_EQ(again, freed);
    EXPECT_EQ(again->tableIndex, entry);
    EXPECT_EQ(again->FindSlot(0), nullptr);
    // The recycled object is still objects[5], so this loop frees it once and "again" needs no
    // free of its own.
    for (VLObjectBase* object : objects) VLObjectBase_Free(object, false);
    EXPECT_EQ(g_ObjectTable.count, before);
}

TEST_F(ObjectBase, DisposeRunsOnceBeforeTheVariablesGo) {
    VLObjectBase* object = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    *object->GetVarSlot(0) = ScriptValue::Real(1);
    VLObjectBase_Free(object, false);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0], "dispose with variables");

    // The collector's teardown at shutdown frees without dispose calls.
    VLObjectBase* last = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    *last->GetVarSlot(0) = ScriptValue::Real(1);
    GC_FreeAll();
    EXPECT_EQ(g_events.size(), 1u);
    // Reading the object here relies on its memory outliving GC_FreeAll; TearDown deletes recycled
    // objects afterwards.
    EXPECT_EQ(last->tableIndex, -1);
}

TEST_F(ObjectBase, FreedCellsAreReused) {
    VLObjectBase* object = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    ScriptValue* cell = object->GetVarSlot(7);
    ScriptValue_SetString(cell, "text");
    VLObjectBase_Free(object, false);
    VLObjectBase* other = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    // Cells are not tied to a slot number or an object: the one that served slot 7 now serves slot
    // 1, with its string gone.
    EXPECT_EQ(other->GetVarSlot(1), cell);
    EXPECT_EQ(cell->Kind(), VALUE_UNSET);
}

// A remembered cell is given back only for the object, in the life, it was found in: not for an
// object made where a deleted one was, nor for a freed object made again, nor for another object.
TEST_F(ObjectBase, ACachedSlotHoldsOnlyForTheObjectAndLifeItWasFoundIn) {
    SlotCache cache;
    // Made with new and delete, bypassing the recycling, so this part covers an address reused by
    // the heap.
    auto* deleted = new VLObjectBase(4, VALUE_UNSET);
    ScriptValue* cell = deleted->FindOrAllocSlot(2);
    EXPECT_EQ(deleted->FindCachedSlot(2, &cache), cell);
    // The first call fills the cache from the object's slots; the repeat must give the same cell.
    EXPECT_EQ(deleted->FindCachedSlot(2, &cache), cell);
    delete deleted;
    auto* made = new VLObjectBase(4, VALUE_UNSET);  // often at the deleted one's address
    EXPECT_EQ(made->FindCachedSlot(2, &cache), nullptr);
    delete made;

    VLObjectBase* object = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    cell = object->FindOrAllocSlot(2);
    EXPECT_EQ(object->FindCachedSlot(2, &cache), cell);
    VLObjectBase_Free(object, false);
    VLObjectBase* again = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    // An assert, since the next check means something only if the same object came back.
    ASSERT_EQ(again, object);
    EXPECT_EQ(again->FindCachedSlot(2, &cache), nullptr);
    ScriptValue* newCell = again->FindOrAllocSlot(2);
    EXPECT_EQ(again->FindCachedSlot(2, &cache), newCell);
    VLObjectBase* other = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    EXPECT_EQ(other->FindCachedSlot(2, &cache), nullptr);
    EXPECT_EQ(cache.cell, newCell);  // a miss leaves the cache as it was
}

}  // namespace
