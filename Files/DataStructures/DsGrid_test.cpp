/*
 * Checks the grid container both on local CDS_Grid objects and through the DsGrid_ functions that
 * take an index. Most tests fill a small grid, apply one operation and compare the whole grid as
 * one line of text from Rows, so a stray write to a neighbouring cell fails too. Number gives
 * cells values that reveal where they came from, which makes copies, resizes and shuffles
 * traceable. Tests of messages keep an OutputCapture alive around the calls and compare the text
 * it gathered, in two places with checks switched off to show that the calls turn silent.
 */
#include "Files/DataStructures/DsGrid.h"

#include <string>

#include "Files/DataStructures/DsTesting.h"
#include "Files/Support/Support_Random.h"

namespace {

using DsGridTest = DsTest;

// The grid's cells as text rows, for compact expectations: numbers as integers, strings quoted.
std::string Rows(const CDS_Grid& grid) {
    std::string out;
    for (int32_t y = 0; y < grid.Height(); ++y) {
        for (int32_t x = 0; x < grid.Width(); ++x) {
            const ScriptValue* c = grid.Cell(x, y);
            out += x ? " " : "";
            // The last branch reads the real field whatever the kind is, so expecting 7 for 3 plus
            // Int32(4) relies on the sum being stored as a real. The cast also drops fractions:
            // 2.5 would show as 2.
            if (c->IsString())
                out += "'" + TextOf(c) + "'";
            else if (c->IsUndefined())
                out += "u";
            else
                out += std::to_string(static_cast<long long>(c->real));
        }
        out += y + 1 < grid.Height() ? "|" : "";
    }
    return out;
}

// Cell (2,1) gets 12: tens for the row, units for the column. Values stay distinct only up to a
// width of 10, since (10,0) and (0,1) would both hold 10.
void Number(CDS_Grid& grid) {
    for (int32_t y = 0; y < grid.Height(); ++y)
        for (int32_t x = 0; x < grid.Width(); ++x) grid.SetCell(x, y, Real(10 * y + x));
}

TEST_F(DsGridTest, RegionsAndDisksCoverTheCellsTheyName) {
    CDS_Grid a(7, 7), b(7, 7);
    // The corners are given in reverse and must select the same 4 by 4 block as the ordered
    // corners in b.
    a.ApplyRegion(DS_GRID_OP_SET, 5, 5, 2, 2, Real(1));
    b.ApplyRegion(DS_GRID_OP_SET, 2, 2, 5, 5, Real(1));
    EXPECT_EQ(Rows(a), Rows(b));
    CDS_Grid untouched(3, 3);
    // A region wholly outside must be dropped, not pulled to the nearest edge; that would set
    // (2,2) here and (0,1) in the next call.
    untouched.ApplyRegion(DS_GRID_OP_SET, 5, 5, 9, 9, Real(1));
    untouched.ApplyRegion(DS_GRID_OP_SET, -5, 1, -1, 1, Real(1));
    EXPECT_EQ(Rows(untouched), "0 0 0|0 0 0|0 0 0");

    CDS_Grid disk(5, 5);
    disk.ApplyDisk(DS_GRID_OP_SET, 2, 3, 0, Real(1));
    disk.ApplyDisk(DS_GRID_OP_SET, 2.5, 3, 0, Real(2));  // no cell centre there
    EXPECT_EQ(Rows(disk), "0 0 0 0 0|0 0 0 0 0|0 0 0 0 0|0 0 1 0 0|0 0 0 0 0");
    // The four direct neighbours lie at distance exactly 1 and are changed; the diagonals, at
    // about 1.41, are not.
    disk.ApplyDisk(DS_GRID_OP_ADD, 1, 1, 1, Real(5));  // edge included
    EXPECT_EQ(Rows(disk), "0 5 0 0 0|5 5 5 0 0|0 5 0 0 0|0 0 1 0 0|0 0 0 0 0");
    disk.ApplyDisk(DS_GRID_OP_SET, 1e300, -1e300, 1e300, Real(9));  // absurd arguments stay in range
}

TEST_F(DsGridTest, OperationCodesByKind) {
    ScriptValue a = TestString("a"), b = TestString("b");
    // Adding joins two strings and sums two numbers, but with mixed kinds the new value replaces
    // the cell. Multiplying changes the cell only when both are numbers, and the code 9 leaves it
    // as it was.
    struct Case {
        ScriptValue cell;
        int32_t op;
        ScriptValue value;
        std::string expected;
    } cases[] = {
        {a, DS_GRID_OP_ADD, b, "'ab'"},
        {a, DS_GRID_OP_ADD, Real(2), "2"},
        {Real(3), DS_GRID_OP_ADD, b, "'b'"},
        {Real(3), DS_GRID_OP_ADD, ScriptValue::Int32(4), "7"},
        {Real(3), DS_GRID_OP_MULTIPLY, Real(4), "12"},
        {a, DS_GRID_OP_MULTIPLY, Real(4), "'a'"},
        {Real(3), DS_GRID_OP_MULTIPLY, b, "3"},
        {Real(3), 9, Real(4), "3"},
    };
    for (Case& c : cases) {
        CDS_Grid grid(1, 1);
        grid.SetCell(0, 0, c.cell);
        grid.ApplyRegion(c.op, 0, 0, 0, 0, c.value);
        EXPECT_EQ(Rows(grid), c.expected);
        ScriptValue_Free(&c.cell);
        ScriptValue_Free(&c.value);
    }
    // A join is not limited in length.
    std::string longText(3000, 'x');
    ScriptValue big = TestString(longText.c_str());
    CDS_Grid grid(1, 1);
    grid.SetCell(0, 0, big);
    grid.ApplyRegion(DS_GRID_OP_ADD, 0, 0, 0, 0, big);
    EXPECT_EQ(TextOf(grid.Cell(0, 0)).size(), 6000u);
    ScriptValue_Free(&big);
    ScriptValue_Free(&a);
    ScriptValue_Free(&b);
}

TEST_F(DsGridTest, SingleCellWritesOutsideAreReported) {
    CDS_Grid grid(3, 2);
    OutputCapture console;
    // The leading 4 only labels the message; this grid is a local object that was never stored
    // under an index.
    grid.ApplyCell(4, DS_GRID_OP_SET, 3, 0, Real(1));
    grid.ApplyCell(4, DS_GRID_OP_SET, -1, 0, Real(1));
    EXPECT_EQ(console.text,
              "Grid 4, index out of bounds writing [3,0] - size is [3,2]\n"
              "Grid 4, index out of bounds writing [-1,0] - size is [3,2]\n");
    grid.ApplyCell(4, DS_GRID_OP_ADD, 2, 1, Real(1));
    EXPECT_EQ(Rows(grid), "0 0 0|0 0 1");
}

TEST_F(DsGridTest, ExtremesSumsAndMeans) {
    CDS_Grid grid(3, 1);
    grid.SetCell(0, 0, Real(1));
    grid.SetCell(1, 0, Real(5));
    grid.SetCell(2, 0, Real(5));
    ScriptValue result;
    grid.GetMax(&result, 0, 0, 2, 0);
    EXPECT_EQ(result.real, 5.0);
    // The search yields a column, so the match at x 1 gives 1, while the absent 7 below gives -1.
    grid.ValueX(&result, 0, 0, 2, 0, Real(5));
    EXPECT_EQ(result.real, 1.0);  // the first 5 in scan order
    grid.ValueY(&result, 0, 0, 2, 0, Real(7));
    EXPECT_EQ(result.real, -1.0);
    grid.ValueExists(&result, 0, 0, 2, 0, Real(1));
    EXPECT_EQ(result.real, 1.0);

    // Numbers and a non-numeric string each compare above the other: the first one stays, and a
    // mix is reported once.
    ScriptValue word = TestString("word");
    CDS_Grid mixed(2, 1);
    mixed.SetCell(0, 0, Real(2));
    mixed.SetCell(1, 0, word);
    {
        OutputCapture console;
        mixed.GetMax(&result, 0, 0, 1, 0);
        EXPECT_EQ(result.real, 2.0);
        // Radius 1 around (0,0) reaches both cells, so the disk meets the same mix and adds a
        // second, identical warning.
        mixed.GetDiskMax(&result, 0, 0, 1);
        EXPECT_EQ(console.text,
                  "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"
                  "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    }
    mixed.SetCell(0, 0, word);
    mixed.SetCell(1, 0, Real(2));
    {
        OutputCapture console;
        DsChecks_Set(false);
        mixed.GetMax(&result, 0, 0, 1, 0);
        EXPECT_EQ(TextOf(&result), "word");
        mixed.GetMin(&result, 0, 0, 1, 0);
        EXPECT_EQ(result.real, 2.0);  // the string compares above 2, so 2 is lower
        EXPECT_EQ(console.text, "");  // no warning without checks
    }

    ScriptValue three = TestString("3");
    CDS_Grid sums(3, 1);
    sums.SetCell(0, 0, Real(1));
    sums.SetCell(1, 0, Real(2));
    sums.SetCell(2, 0, three);
    // The string counts neither in the total nor in the divisor: (1 + 2) / 2 is 1.5.
    sums.GetMean(&result, 0, 0, 2, 0);
    EXPECT_EQ(result.real, 1.5);  // real cells only
    sums.GetSum(&result, 0, 0, 2, 0);
    EXPECT_EQ(result.real, 6.0);  // numeric strings read as numbers
    // The disk covers all three cells, yet the result is 1 + 2: unlike the region sum, the disk
    // sum leaves out the string "3".
    sums.GetDiskSum(&result, 1, 0, 1);
    EXPECT_EQ(result.real, 3.0);
    CDS_Grid empty(0, 0);
    // With no cell to average, the mean is 0 and not the result of a division by zero.
    empty.GetDiskMean(&result, 0, 0, 5);
    EXPECT_EQ(result.real, 0.0);
    ScriptValue_Free(&result);
    ScriptValue_Free(&word);
    ScriptValue_Free(&three);
}

TEST_F(DsGridTest, SumOfACellThatIsNoNumberIsATypeError) {
    CDS_Grid grid(1, 1);
    grid.SetCell(0, 0, ScriptValue());
    ScriptValue result;
    EXPECT_FATAL(grid.GetSum(&result, 0, 0, 0, 0), "expecting a Number (VLGR)");
}

TEST_F(DsGridTest, RegionCopiesOntoThemselvesShiftWithoutRepeating) {
    CDS_Grid grid(5, 2);
    Number(grid);
    // Source and target overlap. Copying left to right in place would reread cells already written
    // and give 0 0 0 0 4.
    grid.ApplyGridRegion(DS_GRID_OP_SET, &grid, 0, 0, 2, 0, 1, 0);
    EXPECT_EQ(Rows(grid), "0 0 1 2 4|10 11 12 13 14");
    Number(grid);
    // The leftward shift has the opposite hazard: a right-to-left copy would spread the 4, so one
    // fixed direction cannot serve both cases.
    grid.ApplyGridRegion(DS_GRID_OP_SET, &grid, 2, 0, 4, 1, 1, 0);  // to the left
    EXPECT_EQ(Rows(grid), "0 2 3 4 4|10 12 13 14 14");
    Number(grid);
    grid.ApplyGridRegion(DS_GRID_OP_SET, &grid, 0, 0, 1, 0, 3, 1);  // down and right
    EXPECT_EQ(Rows(grid), "0 1 2 3 4|10 11 12 0 1");

    // A single cell placed at the last column writes exactly that cell; negative placements cut
    // the source instead.
    CDS_Grid wide(10, 5), source(2, 2);
    Number(source);
    wide.ApplyGridRegion(DS_GRID_OP_SET, &source, 1, 1, 1, 1, 9, 0);
    // Only the source cell (1,1), holding 11, lands inside, at (0,0).
    wide.ApplyGridRegion(DS_GRID_OP_ADD, &source, 0, 0, 1, 1, -1, -1);
    EXPECT_EQ(Rows(wide),
              "11 0 0 0 0 0 0 0 0 11|0 0 0 0 0 0 0 0 0 0|0 0 0 0 0 0 0 0 0 0|"
              "0 0 0 0 0 0 0 0 0 0|0 0 0 0 0 0 0 0 0 0");
    wide.ApplyGridRegion(DS_GRID_OP_SET, &source, 0, 0, 1, 1, INT32_MIN, INT32_MAX);  // nothing, no overflow
}

TEST_F(DsGridTest, ResizeKeepsTheCommonCellsAndSizesAreChecked) {
    CDS_Grid grid(3, 2);
    Number(grid);
    // Cells keep their coordinates: 10 stays at (0,1) though the width changed, column 2 is lost
    // and the new row is zero.
    EXPECT_TRUE(grid.Resize(2, 3));
    EXPECT_EQ(Rows(grid), "0 1|10 11|0 0");

    OutputCapture console;
    EXPECT_FALSE(grid.Resize(-1, 3));
    // This asks for 2^40 cells, a count that does not fit in 32 bits. Both refusals must leave the
    // old size and contents in place.
    EXPECT_FALSE(grid.SetSize(1 << 20, 1 << 20));
    EXPECT_EQ(Rows(grid), "0 1|10 11|0 0");
    EXPECT_NE(console.text.find("refused"), std::string::npos);
    // A refused size still yields a usable index, naming a grid of width 0.
    const int32_t index = DsGrid_Create(-4, 2);
    EXPECT_EQ(DsGrid_Find(index)->Width(), 0);
}

TEST_F(DsGridTest, SortMovesWholeRowsAndShuffleKeepsTheCells) {
    CDS_Grid grid(2, 4);
    const double keys[] = {3, 1, 2, 1};
    for (int32_t y = 0; y < 4; ++y) {
        grid.SetCell(0, y, Real(keys[y]));
        grid.SetCell(1, y, Real(y));
    }
    // Column 1 holds each row's original position. The rows with key 1 stay in the order 1, 3 in
    // both directions, so the sort is stable and descending is not ascending reversed.
    grid.Sort(0, 1);
    EXPECT_EQ(Rows(grid), "1 1|1 3|2 2|3 0");
    grid.Sort(0, -1);
    EXPECT_EQ(Rows(grid), "3 0|2 2|1 1|1 3");
    const std::string before = Rows(grid);
    grid.Sort(-1, 1);
    grid.Sort(2, 1);
    EXPECT_EQ(Rows(grid), before);

    // The fixed seed makes the shuffle repeatable, so the check that the order changed cannot fail
    // by chance.
    Random_SetSeed(3);
    CDS_Grid shuffled(4, 4);
    Number(shuffled);
    shuffled.Shuffle();
    std::vector<double> cells;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) cells.push_back(shuffled.Cell(x, y)->real);
    EXPECT_NE(Rows(shuffled), "0 1 2 3|10 11 12 13|20 21 22 23|30 31 32 33");
    // Sorting removes the order, leaving a comparison that shows no cell was lost or duplicated.
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<double>{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}));
}

TEST_F(DsGridTest, CompiledAccessorChecksOnlyWhileChecksAreOn) {
    const int32_t index = DsGrid_Create(3, 2);
    DsGrid_Set(index, 1, 1, Real(4));
    ScriptValue result;
    DsGrid_Get(&result, index, 1, 1);
    EXPECT_EQ(result.real, 4.0);
    {
        OutputCapture console;
        // A failed read must overwrite the 4 left in result with undefined, so no stale value
        // passes for a cell.
        DsGrid_Get(&result, index, 3, 0);
        EXPECT_TRUE(result.IsUndefined());
        DsGrid_Set(index, 0, -1, Real(1));
        EXPECT_EQ(console.text, "Grid " + std::to_string(index) +
                                    ", index out of bounds reading [3,0] - size is [3,2]\n"
                                    "Grid " +
                                    std::to_string(index) + ", index out of bounds writing [0,-1] - size is [3,2]\n");
    }
    {
        OutputCapture console;
        DsChecks_Set(false);
        DsGrid_Get(&result, index, 1, 1);
        EXPECT_EQ(result.real, 4.0);
        DsGrid_Get(&result, index, 30, 0);  // still ignored, never past the cells
        DsGrid_Set(index + 100, 0, 0, Real(1));
        EXPECT_EQ(console.text, "");
    }
}

}  // namespace
