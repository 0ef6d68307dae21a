/*
 * Checks the path table's operations and the loading of its chunk. Each test starts with an empty
 * table and no recorded error, because both are global. Chunks are described as text, turned into
 * a data file and loaded through the module's own record, so its chunk registration is tested
 * along with the parser.
 */
#include "Files/Path/Path_Main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Run/ChunkFileTesting.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Path/Path_Module.h"

namespace {

using ::testing::HasSubstr;

class PathTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Path_FreeAll();
        g_Headless = true;
        g_ErrorAborting = false;
        // Tests read reports back from here, so a message left by an earlier test must go.
        g_LastError.clear();
    }
    void TearDown() override {
        Path_FreeAll();
        GameFile_ResetReceivers();
    }

    // Builds a data file from chunk descriptions and runs the chunk pass over it.
    bool LoadFile(const std::string& chunks) { return m_chunks.Load(chunks, Path_Module); }

    ChunkFileLoader m_chunks;
};

TEST_F(PathTableTest, AddedPathsAreAppendedAndDeletedSlotsNeverReused) {
    EXPECT_EQ(Path_Add(), 0);
    const CPath* path = Path_Data(0);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->GetClosed());
    EXPECT_EQ(path->GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_EQ(path->GetPrecision(), 4);
    EXPECT_EQ(path->GetSampleCount(), 0);
    EXPECT_STREQ(Path_GetName(0), "__newpath0");

    EXPECT_TRUE(Path_Delete(0));
    EXPECT_FALSE(Path_Delete(0));
    EXPECT_EQ(Path_Add(), 1);
    EXPECT_EQ(Path_Data(0), nullptr);
    EXPECT_STREQ(Path_GetName(0), "<undefined>");
    EXPECT_STREQ(Path_GetName(7), "<undefined>");
    // The count includes the deleted slot 0; only the second number leaves it out.
    EXPECT_EQ(Path_Count(), 2);
    EXPECT_EQ(Path_CountPresent(), 1);
    EXPECT_FALSE(Path_Exists(-1));
}

TEST_F(PathTableTest, FindIsExactAndSkipsEmptySlots) {
    Path_Add();
    Path_Add();
    EXPECT_EQ(Path_Find("__newpath1"), 1);
    EXPECT_EQ(Path_Find("__NewPath1"), -1);
    EXPECT_EQ(Path_Find("__newpath"), -1);
    Path_Delete(1);
    EXPECT_EQ(Path_Find("__newpath1"), -1);
}

TEST_F(PathTableTest, TableGrowsByHalfAndDuplicatesFitExactly) {
    Path_Add();
    // Half as much again as 0 is still 0, so the first path falls back to 0 + 11 slots.
    EXPECT_EQ(g_PathTable.capacity, 11);
    for (int i = 1; i < 12; ++i) Path_Add();
    // The twelfth path no longer fits in 11 slots, and 11 * 3 / 2 is 16.
    EXPECT_EQ(g_PathTable.capacity, 16);
    Path_Data(3)->AddPoint(1, 2, 100);
    EXPECT_EQ(Path_Duplicate(3), 12);
    // The copy cuts the arrays from 16 slots to the 12 + 1 in use.
    EXPECT_EQ(g_PathTable.capacity, 13);
    EXPECT_STREQ(Path_GetName(12), "__newpath12");
    EXPECT_EQ(Path_Data(12)->GetPoint(0).y, 2);
    EXPECT_EQ(Path_Duplicate(40), -1);
    // The table is full again, so this append has to grow it first.
    EXPECT_EQ(Path_Add(), 13);
}

TEST_F(PathTableTest, AssignChecksBothEndsAndRefusesItself) {
    Path_Add();
    Path_Add();
    Path_Data(0)->AddPoint(5, 5, 100);
    EXPECT_FALSE(Path_Assign(1, 9));
    EXPECT_FALSE(Path_Assign(2, 0));
    // A missing source or target is refused silently; only assigning a path to itself is reported.
    EXPECT_TRUE(g_LastError.empty());
    EXPECT_FALSE(Path_Assign(0, 0));
    EXPECT_THAT(g_LastError, HasSubstr("ERROR: Can not assign a path to itself!"));

    // Assigning to the emptied slot must create a path there first.
    Path_Delete(1);
    EXPECT_TRUE(Path_Assign(1, 0));
    ASSERT_NE(Path_Data(1), nullptr);
    EXPECT_EQ(Path_Data(1)->GetCount(), 1);
}

TEST_F(PathTableTest, LoadsTheChunkWithItsHolesAndUnclampedPrecision) {
    ASSERT_TRUE(LoadFile(R"({"tag": "PATH", "paths": [
        {"name": "pathA", "kind": "smooth", "closed": false, "precision": 12,
         "points": [{"x": 0, "y": 0}, {"x": 64, "y": 0, "speed": 50}, {"x": 64, "y": 64}]},
        null,
        {"name": "pathB", "points": [{"x": 1, "y": 2}]}]})"));
    // The null entry keeps its slot, so pathB has index 2.
    EXPECT_EQ(Path_Count(), 3);
    EXPECT_EQ(Path_CountPresent(), 2);
    EXPECT_EQ(Path_Find("pathB"), 2);
    const CPath* a = Path_Data(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_FALSE(a->GetClosed());
    EXPECT_EQ(a->GetPrecision(), 12);
    EXPECT_EQ(a->GetPoint(1).speed, 50);
    EXPECT_TRUE(Path_Data(2)->GetClosed());
    // New paths go after the loaded slots.
    EXPECT_EQ(Path_Add(), 3);
}

TEST_F(PathTableTest, ADamagedChunkFailsTheLoadAndLeavesNoPaths) {
    // This path must be gone as well after the failed load. The record's 4,000,000 points would
    // take 48,000,000 bytes.
    Path_Add();
    // One path record (at file offset 24, just after the offset table) whose point count runs past
    // the end of the file.
    ASSERT_FALSE(LoadFile(R"({"tag": "PATH", "words": [1, 24, 0, 0, 0, 0, 4000000]})"));
    EXPECT_EQ(Path_Count(), 0);
    EXPECT_EQ(Path_CountPresent(), 0);
}

}  // namespace
