// The ds_grid_ built-ins: the cell accessors and their bounds lines, and the frame of the built-ins
// that pass their arguments through to the grid.
#include "Files/DataStructures/DsBuiltinTesting.h"

namespace {

// Calls the grid built-ins by their script names and checks both their results and the console
// lines they print. Most cases start from Numbered, where cell (x, y) holds y * 3 + x, so expected
// values follow from the coordinates. N and S build number and string arguments, CallReal and
// CallText read the result as a number or text, and Printed counts matches in the output.
class GridBuiltinsTest : public DsBuiltinTest {
protected:
    // A 3 × 2 grid whose cells hold 0 … 5 in element order.
    double Numbered() {
        const double grid = CallReal("ds_grid_create", {N(3), N(2)});
        // i = 5 goes to column 5 % 3 = 2 and row 5 / 3 = 1, so the numbers run along each row.
        for (int i = 0; i < 6; ++i) Call("ds_grid_set", {N(grid), N(i % 3), N(i / 3), N(i)});
        return grid;
    }
};

TEST_F(GridBuiltinsTest, CellsOutsideTheGridPrintTheirLineAndChangeNothing) {
    const double grid = Numbered();
    ScriptValue read = Call("ds_grid_get", {N(grid), N(3), N(0)});
    EXPECT_TRUE(read.IsUndefined());
    // The expected text names grid 0, so no other grid may be created before this one.
    EXPECT_EQ(Printed("Grid 0, index out of bounds reading [3,0] - size is [3,2]\n"), 1u);

    for (const char* setter : {"ds_grid_set", "ds_grid_set_pre", "ds_grid_set_post"}) {
        ScriptValue result = Call(setter, {N(grid), N(-1), N(0), N(99)});
        EXPECT_TRUE(result.IsUndefined()) << setter;
    }
    EXPECT_EQ(Printed("Grid 0, index out of bounds writing [-1,0] - size is [3,2]\n"), 3u);
    // 0 + 1 + 2 + 3 + 4 + 5 = 15, which a stray write of 99 would change.
    EXPECT_EQ(CallReal("ds_grid_get_sum", {N(grid), N(0), N(0), N(2), N(1)}), 15);
    EXPECT_EQ(Printed("ERROR!!!"), 0u);  // no script error for a cell out of bounds

    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(2), N(1)}), 5);       // the last cell
    // Rounding down would turn -0.5 into -1 and miss the grid.
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(-0.5), N(1.9)}), 3);  // coordinates truncate
}

TEST_F(GridBuiltinsTest, PreAndPostSettersAnswerTheNewAndTheOldValue) {
    const double grid = CallReal("ds_grid_create", {N(1), N(1)});
    Call("ds_grid_set", {N(grid), N(0), N(0), S("a")});
    EXPECT_EQ(CallText("ds_grid_set_post", {N(grid), N(0), N(0), S("b")}), "a");
    EXPECT_EQ(CallText("ds_grid_get", {N(grid), N(0), N(0)}), "b");
    // The cell holds "b" at this point, so "c" can only be the new value.
    EXPECT_EQ(CallText("ds_grid_set_pre", {N(grid), N(0), N(0), S("c")}), "c");
    EXPECT_EQ(CallText("ds_grid_get", {N(grid), N(0), N(0)}), "c");
}

TEST_F(GridBuiltinsTest, SizeQueriesOfAMissingGridAnswerZero) {
    EXPECT_EQ(CallReal("ds_grid_width", {N(-1)}), 0);
    EXPECT_EQ(CallReal("ds_grid_height", {N(4)}), 0);
    EXPECT_EQ(Printed("Data structure with index does not exist."), 2u);
}

TEST_F(GridBuiltinsTest, CreateTakesWidthThenHeightAndResizeKeepsCells) {
    const double grid = Numbered();
    EXPECT_EQ(CallReal("ds_grid_width", {N(grid)}), 3);
    EXPECT_EQ(CallReal("ds_grid_height", {N(grid)}), 2);
    Call("ds_grid_resize", {N(grid), N(2), N(3)});
    // In element order this cell moves from place 4 to place 3 as the width shrinks, so resizing
    // has to keep cells by coordinate.
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(1), N(1)}), 4);
    // Row 2 did not exist before, and its cells start at 0.
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(1), N(2)}), 0);
}

TEST_F(GridBuiltinsTest, SortOrdersWholeRowsByAColumn) {
    const double grid = Numbered();
    // Column 0 holds 0 and 3, so descending order brings the row 3, 4, 5 to the top.
    Call("ds_grid_sort", {N(grid), N(0), N(0)});  // descending
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(0), N(0)}), 3);
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(2), N(0)}), 5);
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(2), N(1)}), 2);
}

TEST_F(GridBuiltinsTest, GridToGridOperationsReportOnceForEitherMissingGrid) {
    const double grid = Numbered();
    // Index 7 is missing first as the source, then as the destination; one report each makes 2.
    Call("ds_grid_copy", {N(grid), N(7)});
    Call("ds_grid_add_grid_region", {N(7), N(grid), N(0), N(0), N(1), N(1), N(0), N(0)});
    EXPECT_EQ(Printed("Data structure with index does not exist."), 2u);

    // A grid onto itself, shifted one column right.
    Call("ds_grid_set_grid_region", {N(grid), N(grid), N(0), N(0), N(1), N(0), N(1), N(0)});
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(1), N(0)}), 0);
    // Row 0 goes from 0, 1, 2 to 0, 0, 1. Copying left to right in place would overwrite the 1
    // before it was read and leave 0 here.
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(2), N(0)}), 1);

    const double copy = CallReal("ds_grid_create", {N(1), N(1)});
    Call("ds_grid_copy", {N(copy), N(grid)});
    // The 1 by 1 destination takes over the source's size.
    EXPECT_EQ(CallReal("ds_grid_width", {N(copy)}), 3);
    EXPECT_EQ(CallReal("ds_grid_get", {N(copy), N(2), N(1)}), 5);
}

TEST_F(GridBuiltinsTest, AreaBuiltinsPassTheirModeAndArea) {
    const double grid = Numbered();
    Call("ds_grid_add_region", {N(grid), N(2), N(1), N(1), N(0), N(10)});  // corners in any order
    // Corners (2, 1) and (1, 0) enclose 2 by 2 cells, and 4 times 10 adds 40.
    EXPECT_EQ(CallReal("ds_grid_get_sum", {N(grid), N(0), N(0), N(2), N(1)}), 15 + 40);
    Call("ds_grid_multiply_disk", {N(grid), N(0), N(0), N(0), N(3)});  // the one cell (0, 0)
    Call("ds_grid_add", {N(grid), N(0), N(0), N(1)});
    // 0 times 3 is 0, and adding 1 gives 1.
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(0), N(0)}), 1);
    EXPECT_EQ(CallReal("ds_grid_get_max", {N(grid), N(0), N(0), N(2), N(1)}), 15);
    // Cell (1, 1) held 4 and gained 10.
    EXPECT_EQ(CallReal("ds_grid_value_x", {N(grid), N(0), N(0), N(2), N(1), N(14)}), 1);
    // A value that is not found answers -1.
    EXPECT_EQ(CallReal("ds_grid_value_y", {N(grid), N(0), N(0), N(2), N(1), N(99)}), -1);
    EXPECT_EQ(CallReal("ds_grid_value_disk_exists", {N(grid), N(2), N(1), N(0.5), N(15)}), 1);
}

TEST_F(GridBuiltinsTest, WriteAndReadRoundTheGridThroughText) {
    const double grid = Numbered();
    const std::string text = CallText("ds_grid_write", {N(grid)});
    const double other = CallReal("ds_grid_create", {N(1), N(1)});
    Call("ds_grid_read", {N(other), S(text.c_str())});
    // The grid started as 1 by 1, so the width must have come from the text.
    EXPECT_EQ(CallReal("ds_grid_width", {N(other)}), 3);
    EXPECT_EQ(CallReal("ds_grid_get", {N(other), N(1), N(1)}), 4);
}

}  // namespace
