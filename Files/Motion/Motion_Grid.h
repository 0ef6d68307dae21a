#pragma once
// Motion-planning grids: a grid of free (0) and forbidden (-1) cells laid over the room, and a
// breadth-first search over it that yields a path through the centres of the cells between a start
// and a goal. Grids live in a table indexed by small ids; one search queue serves every grid.

#include <cstdint>

#include "Files/Object/Instance.h"

class PlannedPath;

class CGrid {
public:
    CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    // Cells covered by the instance's bounding box become forbidden: all of them, or (precise, or
    // a precise sprite without a separate mask) those whose rectangle the instance's mask touches.
    void AddInstance(CInstance* instance, bool precise);
    // Every cell of the rectangle (room coordinates, any corner order) becomes the value.
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    void ClearAll();
    // -1 outside the grid.
    int32_t GetCell(int32_t column, int32_t row) const;
    // Nothing outside the grid.
    void SetCell(int32_t column, int32_t row, int32_t value);
    // A path from the start to the goal through free cells; false (the path untouched) when either
    // point lies outside the grid or on a forbidden cell, or no way exists.
    bool FindPath(PlannedPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool allowDiagonal);
    // A filled rectangle per cell: red for forbidden, green for free.
    void Draw() const;

    int32_t left;
    int32_t top;
    int32_t cellWidth;
    int32_t cellHeight;
    int32_t columns;
    int32_t rows;
    int32_t* cells;  // cell (column h, row v) at v + h * rows
    int32_t cellCount;

private:
    int32_t Index(int32_t column, int32_t row) const { return row + column * rows; }
    bool Inside(int32_t column, int32_t row) const { return column >= 0 && column < columns && row >= 0 && row < rows; }
    void BuildPath(PlannedPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool allowDiagonal,
                   int32_t startCell, int32_t goalCell);
};

// The grid table. Every operation does nothing (or answers 0 or -1) for an id that names no grid.
// Create refuses cell sizes below 1, negative cell counts and grids too large to hold (-1).
int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                          int32_t cellHeight);
void MotionGrid_Destroy(int32_t id);
CGrid* MotionGrid_Get(int32_t id);
void MotionGrid_ClearAll(int32_t id);
void MotionGrid_AddCell(int32_t id, int32_t column, int32_t row);
void MotionGrid_ClearCell(int32_t id, int32_t column, int32_t row);
void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Each live instance of the target (self and other as given) forbids the cells it covers.
void MotionGrid_AddInstance(int32_t id, CInstance* self, CInstance* other, int32_t target, bool precise);
int32_t MotionGrid_GetCell(int32_t id, int32_t column, int32_t row);
bool MotionGrid_Path(int32_t id, PlannedPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                     bool allowDiagonal);
void MotionGrid_Draw(int32_t id);
// Copies the cells into a ds_grid of the same size; reports a bad index or a size mismatch.
void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid);
// Grids in use, for the debugger's statistics.
int32_t MotionGrid_Count();
// Shutdown: every grid deleted, the table emptied.
void MotionGrid_FreeAll();
