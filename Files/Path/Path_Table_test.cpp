#include "Files/Path/Path_Table.h"

#include <gtest/gtest.h>

namespace {

TEST(PathTable, CountsPresentPathsBelowTheCount) {
    Path_Init();
    EXPECT_EQ(g_PathTable.count, 0);
    EXPECT_EQ(Path_CountPresent(), 0);

    // Five paths, two deleted, and slots past the count that hold garbage.
    CPath* slots[8];
    for (int i = 0; i < 8; ++i) slots[i] = reinterpret_cast<CPath*>(0x1000 + i);
    slots[1] = nullptr;
    slots[3] = nullptr;
    g_PathTable = {8, slots, nullptr, 5};
    EXPECT_EQ(Path_CountPresent(), 3);
    g_PathTable.count = 0;
    EXPECT_EQ(Path_CountPresent(), 0);
    Path_Init();
    Path_Init();
    EXPECT_EQ(g_PathTable.paths, nullptr);
    EXPECT_EQ(g_PathTable.capacity, 0);
}

}  // namespace
