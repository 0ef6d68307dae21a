#pragma once
// CDS_Grid: the two-dimensional array of script values behind the ds_grid_ built-ins and the grid
// accessor that compiled scripts call. Cell (x, y) is element x + y × width.
//
// Areas: a rectangle's corners may come in any order and are cut to the grid; a disk covers the
// cells whose centre (whole coordinates) lies within r of (xm, ym), edge included. Every area
// operation scans columns in the outer loop (low x first) and rows in the inner loop.

#include <cstdint>

#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsValues.h"

// Operation codes of the cell, rectangle, disk and region operations.
enum DsGridOp : int32_t {
    DS_GRID_OP_SET = 1,
    DS_GRID_OP_ADD = 2,       // strings join, numbers add, a string and a number: the new value
    DS_GRID_OP_MULTIPLY = 3,  // numbers only
};

// Applies an operation code to one cell with a value.
void DsGrid_ApplyOp(int32_t op, ScriptValue* cell, const ScriptValue& value);

class CDS_Grid : public DsAllocated {
public:
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    // Every cell becomes the real 0 at the new size. Negative sizes, and more cells than the
    // runner allows, are refused with a console line (false, grid unchanged).
    bool SetSize(int32_t width, int32_t height);
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // The cell, or null outside the grid.
    ScriptValue* Cell(int32_t x, int32_t y) const;
    // Releases the cell and stores a copy; nothing outside the grid.
    void SetCell(int32_t x, int32_t y, const ScriptValue& value);

    void Assign(const CDS_Grid* source);
    void Clear(const ScriptValue& value);
    // Keeps the cells that lie in both sizes; new cells are the real 0.
    bool Resize(int32_t width, int32_t height);

    // gridIndex only names the grid in the out-of-bounds message.
    void ApplyCell(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const ScriptValue& value);
    void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value);
    void ApplyDisk(int32_t op, double xm, double ym, double r, const ScriptValue& value);
    // Applies the op to this grid's cells with the cells of a rectangle of source placed at
    // (xpos, ypos); the source may be this grid (the copy reads each cell before overwriting it).
    void ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t xpos, int32_t ypos);

    // Extremes: result becomes a copy of the best cell (ties keep the earlier); an empty area
    // leaves it untouched.
    void GetMax(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(ScriptValue* result, double xm, double ym, double r) const;
    void GetDiskMin(ScriptValue* result, double xm, double ym, double r) const;
    // The rectangle sum reads every cell as a number argument (a type error for what is not);
    // the disk sum and both means count real cells only.
    void GetSum(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMean(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskSum(ScriptValue* result, double xm, double ym, double r) const;
    void GetDiskMean(ScriptValue* result, double xm, double ym, double r) const;
    // The first cell of the area equal to the value: exists 1 or 0; its x or y, or -1.
    void ValueExists(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const ScriptValue& value) const;
    void ValueX(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value) const;
    void ValueY(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value) const;
    void ValueDiskExists(ScriptValue* result, double xm, double ym, double r, const ScriptValue& value) const;
    void ValueDiskX(ScriptValue* result, double xm, double ym, double r, const ScriptValue& value) const;
    void ValueDiskY(ScriptValue* result, double xm, double ym, double r, const ScriptValue& value) const;

    // 8 × width × height exchanges drawn from the game's random generator.
    void Shuffle();
    // Orders whole rows by their cell in the column; direction +1 ascending, -1 descending. Rows
    // whose keys compare equal keep their order. A column outside the grid: nothing.
    void Sort(int32_t column, int32_t direction);

    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** outText) const;
    void VisitObjects(DsObjectVisit visit, void* context) const;

    // For the text reader: takes over a width × height array of cells as it is.
    void AdoptCells(ScriptValue* cells, int32_t width, int32_t height);

private:
    struct Box {
        int32_t x0, x1, y0, y1;  // inclusive; empty when x0 > x1 or y0 > y1
    };
    Box RectBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    Box DiskBox(double xm, double ym, double r) const;
    template <typename F>
    void ForEachRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F&& f) const;
    template <typename F>
    void ForEachDisk(double xm, double ym, double r, F&& f) const;
    template <typename Walk>
    void Extreme(ScriptValue* result, Walk&& walk, bool maximum, const char* warning) const;
    template <typename Walk>
    void Find(ScriptValue* result, Walk&& walk, const ScriptValue& value, int what) const;

    ScriptValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// The accessor compiled scripts call. While the checks switch is on, a bad index is reported and
// a cell outside the grid printed; Get then gives undefined and Set does nothing. While it is off
// nothing is printed, and bad calls are still ignored rather than reaching past the cells.
void DsGrid_Get(ScriptValue* result, int32_t gridIndex, int32_t x, int32_t y);
void DsGrid_Set(int32_t gridIndex, int32_t x, int32_t y, const ScriptValue& value);
