// Motion-planning grids: cells, the path search and the grid built-ins.

#include "Files/Motion/Motion_Grid.h"

#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/Motion/Function_Motion.h"
#include "Files/Motion/PlannedPath.h"
#include "Files/Collision/CollisionTreeTesting.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

namespace {

// A path that records what the planner wrote.
class RecordedPath : public PlannedPath {
public:
    void Clear() override { points.clear(); }
    void SetKind(int k) override { kind = k; }
    void SetClosed(bool c) override { closed = c; }
    // The speed is dropped, so these tests check positions only.
    void AddPoint(float x, float y, float) override { points.push_back({x, y}); }
    float GetLength() const override { return 0; }
    void Reverse() override { std::reverse(points.begin(), points.end()); }
    std::vector<std::pair<float, float>> points;
    // Both initial values differ from what the path test expects, so that test passes only if the
    // planner really sets them.
    int kind = -1;
    bool closed = true;
};

using Points = std::vector<std::pair<float, float>>;

class MotionGridTest : public CollisionWorld {
protected:
    void SetUp() override {
        CollisionWorld::SetUp();
        // Emptying the grid table first makes ids start at 0, which the tests with literal ids
        // depend on.
        MotionGrid_FreeAll();
        Ds_FreeAll();
        Path_Free();
        Function_AddTable(MotionPlanning_Builtins);
    }
    void TearDown() override {
        Function_FreeAll();
        MotionGrid_FreeAll();
        Ds_FreeAll();
        Path_Free();
        CollisionWorld::TearDown();
    }
    // Runs a built-in by its registered name, with every argument passed as a real and no self or
    // other instance. The result is read back as a number.
    double Call(const char* name, std::initializer_list<double> arguments) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<ScriptValue> args;
        for (double a : arguments) args.push_back(ScriptValue::Real(a));
        ScriptValue result;
        Function_Record(index)->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result.real;
    }
    // Every cell's value, column by column.
    static std::vector<int32_t> Cells(int32_t id) {
        // The id must name an existing grid. The copy follows the memory order, so with 2 rows,
        // index 5 is column 2, row 1.
        CGrid* grid = MotionGrid_Get(id);
        return {grid->cells, grid->cells + grid->cellCount};
    }
};

TEST_F(MotionGridTest, PathRunsFromTheStartThroughCellCentresToTheGoal) {
    // Unequal cell sizes and an origin away from 0 would expose swapped axes or a forgotten
    // offset.
    const int32_t id = MotionGrid_Create(100, 50, 4, 3, 10, 20);  // cells 10 × 20
    RecordedPath path;
    // The marks run from 1 in cell (0, 0) to 4 in cell (2, 1). Cell (0, 1) has its centre at x =
    // 100 + 5 and y = 50 + 20 + 10, which gives (105, 80).
    ASSERT_TRUE(MotionGrid_Path(id, &path, 102, 53, 125, 71, false));  // cell (0, 0) to cell (2, 1)
    // Walked back from the goal preferring left, right, up, down: (1, 1), then (0, 1).
    EXPECT_EQ(path.points, (Points{{102, 53}, {105, 80}, {115, 80}, {125, 71}}));
    EXPECT_EQ(path.kind, 0);
    EXPECT_FALSE(path.closed);
    for (int32_t cell : Cells(id)) EXPECT_EQ(cell, 0);  // the search marks are gone

    // Start and goal in one cell: the two points only.
    ASSERT_TRUE(MotionGrid_Path(id, &path, 101, 51, 108, 60, true));
    EXPECT_EQ(path.points, (Points{{101, 51}, {108, 60}}));
}

TEST_F(MotionGridTest, DiagonalsNeverCutACorner) {
    const int32_t id = MotionGrid_Create(0, 0, 3, 3, 10, 10);
    MotionGrid_AddCell(id, 1, 0);  // beside the diagonal step from (0, 0) to (1, 1)
    RecordedPath path;
    // The first step can only go down to (0, 1), because the diagonal needs (1, 0) open. From
    // there the search reaches (1, 2) diagonally and then the goal, giving (5, 5), (5, 15), (15,
    // 25), (25, 25).
    ASSERT_TRUE(MotionGrid_Path(id, &path, 5, 5, 25, 25, true));
    for (size_t i = 1; i + 1 < path.points.size(); ++i) {
        EXPECT_NE(path.points[i], (std::pair<float, float>{15, 5})) << "through the forbidden cell";
    }
    EXPECT_EQ(path.points.front(), (std::pair<float, float>{5, 5}));
    EXPECT_EQ(path.points.back(), (std::pair<float, float>{25, 25}));
    EXPECT_EQ(path.points.size(), 4u);  // start, (0, 1), (1, 2) or (1, 1), goal

    // A wall with one gap: without diagonals the way goes round.
    const int32_t walled = MotionGrid_Create(0, 0, 5, 1, 10, 10);
    MotionGrid_AddCell(walled, 2, 0);
    // With a single row, the forbidden column 2 cuts off columns 3 and 4. The queue runs empty,
    // and allowing diagonals opens no other way.
    EXPECT_FALSE(MotionGrid_Path(walled, &path, 5, 5, 45, 5, true));
}

TEST_F(MotionGridTest, RefusedSearchesLeaveThePathAlone) {
    const int32_t id = MotionGrid_Create(0, 0, 4, 4, 8, 8);
    MotionGrid_AddCell(id, 0, 0);
    RecordedPath path;
    // A marker point that must survive every refused search below.
    path.points = {{1, 2}};
    EXPECT_FALSE(MotionGrid_Path(id, &path, 3, 3, 20, 20, false));    // start forbidden
    // Four columns of 8 end at 32, so x = 31 would be the last one inside.
    EXPECT_FALSE(MotionGrid_Path(id, &path, 20, 20, 32, 20, false));  // goal outside (right edge excluded)
    // Dividing -1 by 8 gives row 0, so only the bounds check keeps this goal out.
    EXPECT_FALSE(MotionGrid_Path(id, &path, 20, 20, 20, -1, false));
    EXPECT_FALSE(MotionGrid_Path(7, &path, 20, 20, 21, 21, false));  // no such grid
    EXPECT_EQ(path.points, (Points{{1, 2}}));
}

TEST_F(MotionGridTest, CellsAndRectangles) {
    EXPECT_EQ(Call("mp_grid_create", {0, 0, 10, 5, 16, 16}), 0);
    EXPECT_EQ(Call("mp_grid_create", {0, 0, 2, 2, 4, 4}), 1);
    Call("mp_grid_destroy", {0});
    EXPECT_EQ(Call("mp_grid_create", {100, 0, 4, 2, 16, 16}), 0);  // the free slot again
    EXPECT_EQ(MotionGrid_Count(), 2);

    // Column -1, column 4 of 4 and an unknown grid all read as -1, while a new cell reads 0.
    EXPECT_EQ(Call("mp_grid_get_cell", {0, -1, 0}), -1);
    EXPECT_EQ(Call("mp_grid_get_cell", {0, 4, 0}), -1);
    EXPECT_EQ(Call("mp_grid_get_cell", {9, 0, 0}), -1);
    EXPECT_EQ(Call("mp_grid_get_cell", {0, 0, 0}), 0);

    // Ending less than a cell left of the grid still reaches column 0 (truncation toward zero).
    Call("mp_grid_add_rectangle", {0, 0, 0, 90, 20});
    // The left end, -100 / 16, is clamped to column 0 and the right end, -10 / 16, truncates to 0.
    // In y, 0 to 20 covers rows 0 and 1.
    EXPECT_EQ(Cells(0), (std::vector<int32_t>{-1, -1, 0, 0, 0, 0, 0, 0}));
    Call("mp_grid_add_rectangle", {0, 140, 17, 131, 10});  // corners in any order: columns 1, 2, rows 0, 1
    // Relative to the grid, x runs from 31 to 40, and dividing by 16 gives columns 1 and 2.
    EXPECT_EQ(Cells(0), (std::vector<int32_t>{-1, -1, -1, -1, -1, -1, 0, 0}));
    Call("mp_grid_clear_cell", {0, 1, 0});
    // Both corners are the same point, which still covers the one cell holding it.
    Call("mp_grid_clear_rectangle", {0, 100, 0, 100, 0});
    EXPECT_EQ(Cells(0), (std::vector<int32_t>{0, -1, 0, -1, -1, -1, 0, 0}));
    Call("mp_grid_add_cell", {0, 3, 1});
    Call("mp_grid_add_cell", {0, 4, 1});  // outside: nothing
    EXPECT_EQ(Cells(0), (std::vector<int32_t>{0, -1, 0, -1, -1, -1, 0, -1}));
    Call("mp_grid_clear_all", {0});
    EXPECT_EQ(Cells(0), std::vector<int32_t>(8, 0));
}

TEST_F(MotionGridTest, CellSizesBelowOneAreRefused) {
    for (auto sizes : {std::pair{0, 16}, std::pair{16, 0}, std::pair{-3, 8}}) {
        EXPECT_EQ(Call("mp_grid_create", {0, 0, 4, 4, double(sizes.first), double(sizes.second)}), -1);
    }
    EXPECT_EQ(Call("mp_grid_create", {0, 0, -4, 4, 8, 8}), -1);
    // The 2^40 cells asked for here do not fit in 32 bits, so the limit must be tested on a 64-bit
    // product.
    EXPECT_EQ(Call("mp_grid_create", {0, 0, 1 << 20, 1 << 20, 8, 8}), -1);
    EXPECT_NE(console.text.find("mp_grid_create"), std::string::npos);
    // A refused create must not take up a slot in the table.
    EXPECT_EQ(MotionGrid_Count(), 0);
}

TEST_F(MotionGridTest, InstancesForbidTheCellsTheyCover) {
    const int box = BoxSprite(12, 12);
    BoxObject(0, box);
    Complete();
    PlaceAt(0, 14, 2);  // box x 14 .. 25, y 2 .. 13
    const int32_t id = MotionGrid_Create(0, 0, 4, 2, 10, 10);
    // Whole cells are blocked even where the box covers them only in part: it starts at x = 14,
    // yet column 1 spans 10 to 19.
    Call("mp_grid_add_instances", {double(id), 0, 0});
    // Columns 1 and 2, rows 0 and 1.
    EXPECT_EQ(Cells(id), (std::vector<int32_t>{0, 0, -1, -1, -1, -1, 0, 0}));
}

TEST_F(MotionGridTest, CopyingIntoADsGridChecksTheSizes) {
    const int32_t id = MotionGrid_Create(0, 0, 10, 5, 8, 8);
    MotionGrid_AddCell(id, 9, 4);
    // It has the same 50 cells with the sides swapped, so comparing only the totals would let it
    // through.
    const int32_t wrong = DsGrid_Create(5, 10);
    Call("mp_grid_to_ds_grid", {double(id), double(wrong)});
    EXPECT_NE(console.text.find("Error, grid sizes do not match (mp_grid_to_ds_grid) "), std::string::npos);
    // The far corner still has the same kind as the first cell, a sign that the refused copy did
    // not write to just one of them.
    EXPECT_EQ(DsGrid_Find(wrong)->Cell(4, 9)->kind & 0xFFFFFF, DsGrid_Find(wrong)->Cell(0, 0)->kind & 0xFFFFFF);

    const int32_t right = DsGrid_Create(10, 5);
    Call("mp_grid_to_ds_grid", {double(id), double(right)});
    // Column 9, row 4 must arrive at the same position, which shows that the axes are not
    // exchanged.
    EXPECT_EQ(DsGrid_Find(right)->Cell(9, 4)->real, -1);
    EXPECT_EQ(DsGrid_Find(right)->Cell(0, 0)->real, 0);

    console.text.clear();
    Call("mp_grid_to_ds_grid", {double(id), 99});
    EXPECT_NE(console.text.find("Invalid source or destination grid"), std::string::npos);
}

TEST_F(MotionGridTest, GridPathWritesIntoATablePath) {
    const int32_t path = Path_Add();
    const int32_t id = MotionGrid_Create(0, 0, 3, 2, 10, 10);
    EXPECT_EQ(Call("mp_grid_path", {double(id), double(path), 5, 5, 25, 15, 0}), 1);
    const CPath* made = Path_Data(path);
    // Three steps lead from cell (0, 0) to (2, 1), so two cell centres lie between the exact start
    // and goal.
    ASSERT_EQ(made->GetCount(), 4);
    EXPECT_EQ(made->GetPoint(0).x, 5);
    EXPECT_EQ(made->GetPoint(3).y, 15);
    EXPECT_EQ(Call("mp_grid_path", {double(id), 42, 5, 5, 25, 15, 0}), 0);  // no such path
}

}  // namespace
