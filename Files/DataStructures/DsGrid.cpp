/*
 * Keeps a width × height table of script values and offers bounds-checked cell access, arithmetic
 * over areas, statistics, searches, shuffling and row sorting. Area calls other than
 * ApplyGridRegion cut their coordinates to a Box, walk it with ForEachRect or ForEachDisk and hand
 * each cell to a callback that returns false to stop. Extreme and Find take the walk itself as a
 * parameter, so one body serves both shapes. The methods share m_cells, m_width and m_height,
 * which must change together: the sizes decide where a cell lies and how many values are freed.
 * The functions at the end reach a grid by its index on behalf of compiled scripts.
 */
#include "Files/DataStructures/DsGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"

namespace {
// 2^26 cells (1 GiB of values): larger sizes from a script or a saved text are refused instead of
// overflowing width × height.
constexpr int64_t kMaxGridCells = int64_t{1} << 26;

bool IsStringWord(const ScriptValue& v) { return v.kind == VALUE_STRING; }

// Reals are read directly; other kinds go through the general conversion.
double NumberOf(const ScriptValue& v) { return v.kind == VALUE_REAL ? v.real : ScriptValue_ToReal(v); }

void SetReal(ScriptValue* result, double value) { *result = ScriptValue::Real(value); }

ScriptValue* NewCells(int64_t count) {
    return static_cast<ScriptValue*>(Mem_Alloc(static_cast<size_t>(count) * sizeof(ScriptValue)));
}
}  // namespace

// An unknown code leaves the cell as it is. Adding 5 to a cell holding "a" stores 5, while
// multiplying that cell by 5 leaves "a". A numeric add or multiply stores a real, whatever number
// kinds went in.
void DsGrid_ApplyOp(int32_t op, ScriptValue* cell, const ScriptValue& value) {
    switch (op) {
        case DS_GRID_OP_SET: *cell = value; break;
        case DS_GRID_OP_ADD:
            if (IsStringWord(*cell) && IsStringWord(value)) {
                const char* a = ScriptValue_GetCString(cell);
                const char* b = ScriptValue_GetCString(&value);
                // The joined text gets a buffer of its own before the cell is written, so both
                // inputs are still intact while they are read, even when value is the cell itself.
                // A null text counts as empty.
                char* joined = String_Concat(a ? a : "", b ? b : "");
                ScriptValue_SetString(cell, joined);
                Mem_Free(joined);
            } else if (IsStringWord(*cell) || IsStringWord(value)) {
                *cell = value;
            } else {
                SetReal(cell, NumberOf(*cell) + NumberOf(value));
            }
            break;
        case DS_GRID_OP_MULTIPLY:
            if (IsStringWord(*cell) || IsStringWord(value)) break;
            SetReal(cell, NumberOf(*cell) * NumberOf(value));
            break;
        default: break;
    }
}

// SetSize frees the current cells first, so it relies on the members starting as null, 0 and 0. If
// the size is refused, the grid stays 0 × 0.
CDS_Grid::CDS_Grid(int32_t width, int32_t height) { SetSize(width, height); }

// Size 0 × 0 passes the limit check, frees the cells and allocates nothing.
CDS_Grid::~CDS_Grid() { SetSize(0, 0); }

bool CDS_Grid::SetSize(int32_t width, int32_t height) {
    // Widened before multiplying: the product of two 32-bit sizes fits in 64 bits, so the limit
    // test sees the true count.
    const int64_t cells = int64_t{width} * height;
    // The signs need their own test, because -2 × -3 gives a plausible 6. 8192 × 8192 is exactly
    // 2^26 and passes; 8193 × 8192 is refused. The test stands before the release, so a refusal
    // costs no cells.
    if (width < 0 || height < 0 || cells > kMaxGridCells) {
        OutputConsole->Output("Grid size %d x %d refused: sizes must be 0 or more and at most %lld cells\n", width,
                              height, static_cast<long long>(kMaxGridCells));
        return false;
    }
    DsValues_Free(m_cells, m_width * m_height);
    // A size such as 5 × 0 is accepted and keeps its width with a null array. Loops over the cells
    // then run zero times.
    m_cells = cells > 0 ? NewCells(cells) : nullptr;
    m_width = width;
    m_height = height;
    return true;
}

// Ownership of the array passes to the grid, which later releases it with DsValues_Free or, after
// a sort, Mem_Free. It must therefore come from the matching allocator and hold exactly width ×
// height values; neither the sizes nor the limit is checked here.
void CDS_Grid::AdoptCells(ScriptValue* cells, int32_t width, int32_t height) {
    DsValues_Free(m_cells, m_width * m_height);
    m_cells = cells;
    m_width = width;
    m_height = height;
}

ScriptValue* CDS_Grid::Cell(int32_t x, int32_t y) const {
    // The unsigned casts fold two tests into one: -1 becomes 4294967295, which is at or above any
    // width, so negative coordinates fail along with those that are too large.
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(m_width) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(m_height)) {
        return nullptr;
    }
    return &m_cells[x + static_cast<int64_t>(y) * m_width];
}

void CDS_Grid::SetCell(int32_t x, int32_t y, const ScriptValue& value) {
    if (ScriptValue* cell = Cell(x, y)) *cell = value;
}

void CDS_Grid::Assign(const CDS_Grid* source) {
    // Assigning a grid to itself must stop here, since SetSize would free the very cells about to
    // be copied.
    if (!source || source == this) return;
    SetSize(source->m_width, source->m_height);
    const int64_t cells = int64_t{m_width} * m_height;
    for (int64_t i = 0; i < cells; ++i) m_cells[i] = source->m_cells[i];
}

void CDS_Grid::Clear(const ScriptValue& value) {
    const int64_t cells = int64_t{m_width} * m_height;
    // Copy first: the value may be one of the cells.
    ScriptValue held = value;
    for (int64_t i = 0; i < cells; ++i) m_cells[i] = held;
}

// Builds the new array beside the old one, copies the shared corner, then frees the old cells. On
// refusal the old array and sizes are put back.
bool CDS_Grid::Resize(int32_t width, int32_t height) {
    ScriptValue* oldCells = m_cells;
    const int32_t oldWidth = m_width, oldHeight = m_height;
    // Detaching the array keeps SetSize from freeing it; the sizes must go to 0 with it, or
    // SetSize would free values through a null array.
    m_cells = nullptr;
    m_width = m_height = 0;
    if (!SetSize(width, height)) {
        m_cells = oldCells;
        m_width = oldWidth;
        m_height = oldHeight;
        return false;
    }
    for (int32_t y = 0; y < std::min(height, oldHeight); ++y) {
        for (int32_t x = 0; x < std::min(width, oldWidth); ++x) {
            // Cells are copied one by one because the row stride changes: going from width 3 to
            // width 5, cell (1, 2) moves from element 7 to element 11.
            m_cells[x + static_cast<int64_t>(y) * width] = oldCells[x + static_cast<int64_t>(y) * oldWidth];
        }
    }
    DsValues_Free(oldCells, oldWidth * oldHeight);
    return true;
}

// ---- areas ------------------------------------------------------------------------------------

CDS_Grid::Box CDS_Grid::RectBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    // On a grid 4 wide, x from 6 to -2 becomes 0 to 3. A rectangle wholly outside, x from 5 to 6,
    // becomes 5 to 3, which is empty, and a grid of width 0 gives a last column of -1, also empty.
    return {std::max(0, std::min(x1, x2)), std::min(m_width - 1, std::max(x1, x2)), std::max(0, std::min(y1, y2)),
            std::min(m_height - 1, std::max(y1, y2))};
}

// Gives the square around the disk, not the disk itself; ForEachDisk tests each cell. On a grid 10
// wide, xm 4.5 with r 2 gives columns 2 to 7, of which 2 and 7 are then dropped, lying 2.5 away.
CDS_Grid::Box CDS_Grid::DiskBox(double xm, double ym, double r) const {
    // Clamped in doubles before truncation, so that huge or non-finite arguments stay in range.
    auto clampLow = [](double v) { return v > 0.0 ? v : 0.0; };
    // Comparisons with NaN are false, so a NaN bound becomes 0 on the low side and the last index
    // on the high side. The casts below thus receive values within the grid.
    auto clampHigh = [](double v, int32_t last) { return v < last ? v : static_cast<double>(last); };
    const double x0 = clampLow(std::floor(xm - r)), x1 = clampHigh(std::ceil(xm + r), m_width - 1);
    const double y0 = clampLow(std::floor(ym - r)), y1 = clampHigh(std::ceil(ym + r), m_height - 1);
    // Bounds that cross, as for a disk beyond the right edge, return a fixed empty box before any
    // cast, so a huge x0 is never converted to int32_t.
    if (!(x0 <= x1) || !(y0 <= y1)) return {0, -1, 0, -1};
    return {static_cast<int32_t>(x0), static_cast<int32_t>(x1), static_cast<int32_t>(y0), static_cast<int32_t>(y1)};
}

template <typename F>
void CDS_Grid::ForEachRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F&& f) const {
    const Box box = RectBox(x1, y1, x2, y2);
    for (int32_t x = box.x0; x <= box.x1; ++x) {
        for (int32_t y = box.y0; y <= box.y1; ++y) {
            // Returning here leaves both loops, so a search ends at its first match.
            if (!f(x, y, m_cells[x + static_cast<int64_t>(y) * m_width])) return;
        }
    }
}

template <typename F>
void CDS_Grid::ForEachDisk(double xm, double ym, double r, F&& f) const {
    const Box box = DiskBox(xm, ym, r);
    for (int32_t x = box.x0; x <= box.x1; ++x) {
        for (int32_t y = box.y0; y <= box.y1; ++y) {
            const double dx = x - xm, dy = y - ym;
            // Compares squares, which avoids a root. Written as a negated >= so that a NaN
            // distance skips the cell. With centre (2, 2) and r 1, the centre and its four direct
            // neighbours pass, while (3, 3) has 2 > 1 and does not.
            if (!(r * r >= dx * dx + dy * dy)) continue;
            if (!f(x, y, m_cells[x + static_cast<int64_t>(y) * m_width])) return;
        }
    }
}

void CDS_Grid::ApplyCell(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const ScriptValue& value) {
    ScriptValue* cell = (x >= 0 && y >= 0) ? Cell(x, y) : nullptr;
    if (!cell) {
        OutputConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridIndex, x, y,
                              m_width, m_height);
        return;
    }
    // No copy of the value is held here, unlike in the area versions: only one cell is written, so
    // value cannot change between steps.
    DsGrid_ApplyOp(op, cell, value);
}

void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value) {
    ScriptValue held = value;  // the value may be one of the cells
    ForEachRect(x1, y1, x2, y2, [&](int32_t, int32_t, ScriptValue& cell) {
        DsGrid_ApplyOp(op, &cell, held);
        return true;
    });
}

void CDS_Grid::ApplyDisk(int32_t op, double xm, double ym, double r, const ScriptValue& value) {
    // Held for the same reason as in ApplyRegion: were value a cell inside the disk, an add would
    // change it halfway through the walk.
    ScriptValue held = value;
    ForEachDisk(xm, ym, r, [&](int32_t, int32_t, ScriptValue& cell) {
        DsGrid_ApplyOp(op, &cell, held);
        return true;
    });
}

// Cuts the source rectangle to the source grid, then trims it again so that its target fits in
// this grid. Both trims keep the pairing: source cell (xs, ys) always lands on (xp, yp).
void CDS_Grid::ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t xpos, int32_t ypos) {
    if (!source) return;
    // 64-bit throughout: script coordinates far out of range must not overflow.
    int64_t xs = std::max<int64_t>(0, std::min(x1, x2)), xe = std::min<int64_t>(source->m_width - 1, std::max(x1, x2));
    int64_t ys = std::max<int64_t>(0, std::min(y1, y2)), ye = std::min<int64_t>(source->m_height - 1, std::max(y1, y2));
    int64_t xp = xpos, yp = ypos;
    if (xp < 0) {
        // A target left of the grid drops the same number of source columns: columns 0 to 4 placed
        // at -2 become columns 2 to 4 placed at 0.
        xs -= xp;
        xp = 0;
    }
    if (yp < 0) {
        ys -= yp;
        yp = 0;
    }
    // The far side is trimmed likewise: columns 0 to 4 placed at 8 in a grid 10 wide end at 9 - 8
    // + 0 = 1, filling columns 8 and 9.
    if (xe - xs + xp > m_width - 1) xe = m_width - 1 - xp + xs;
    if (ye - ys + yp > m_height - 1) ye = m_height - 1 - yp + ys;
    if (xs > xe || ys > ye) return;
    // Walk away from the destination so that a region copied within one grid reads every source
    // cell before it is overwritten.
    const bool xDown = xs < xp, yDown = ys < yp;
    // Moving columns 0 to 2 one to the right runs 2 to 3, 1 to 2, then 0 to 1. The row direction
    // matters only when the columns do not shift, since otherwise a column is never read and
    // written in the same pass.
    for (int64_t i = 0; i <= xe - xs; ++i) {
        const int64_t x = xDown ? xe - i : xs + i;
        for (int64_t j = 0; j <= ye - ys; ++j) {
            const int64_t y = yDown ? ye - j : ys + j;
            const int64_t dx = xp + x - xs, dy = yp + y - ys;
            if (x >= source->m_width || y >= source->m_height || dx >= m_width || dy >= m_height) continue;
            DsGrid_ApplyOp(op, &m_cells[dx + dy * m_width], source->m_cells[x + y * source->m_width]);
        }
    }
}

// ---- statistics and searches ------------------------------------------------------------------

template <typename Walk>
void CDS_Grid::Extreme(ScriptValue* result, Walk&& walk, bool maximum, const char* warning) const {
    const ScriptValue* best = nullptr;
    bool mixed = false;
    const bool checks = DsChecks_On();
    walk([&](int32_t, int32_t, const ScriptValue& cell) {
        if (!best) {
            best = &cell;
            return true;
        }
        // Comparing with the current best is enough to notice any mix: best can change between
        // string and non-string only at a step that sets this flag.
        if (checks && IsStringWord(*best) != IsStringWord(cell)) mixed = true;
        const int c = Ds_Compare(*best, cell);
        // Strict comparison, so an equal later cell does not replace the best: of 4, 7, 7 the
        // first 7 is kept.
        if (maximum ? c < 0 : c > 0) best = &cell;
        return true;
    });
    if (!best) return;
    if (mixed) OutputConsole->Output("%s", warning);
    *result = *best;
}

namespace {
const char* const kMaxWarning = "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n";
const char* const kMinWarning = "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n";
const char* const kDiskMinWarning =
    "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n";
}  // namespace

void CDS_Grid::GetMax(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Extreme(
        result, [&](auto&& f) { ForEachRect(x1, y1, x2, y2, f); }, true, kMaxWarning);
}

void CDS_Grid::GetMin(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Extreme(
        result, [&](auto&& f) { ForEachRect(x1, y1, x2, y2, f); }, false, kMinWarning);
}

void CDS_Grid::GetDiskMax(ScriptValue* result, double xm, double ym, double r) const {
    Extreme(
        result, [&](auto&& f) { ForEachDisk(xm, ym, r, f); }, true, kMaxWarning);
}

void CDS_Grid::GetDiskMin(ScriptValue* result, double xm, double ym, double r) const {
    Extreme(
        result, [&](auto&& f) { ForEachDisk(xm, ym, r, f); }, false, kDiskMinWarning);
}

void CDS_Grid::GetSum(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double sum = 0.0;
    ForEachRect(x1, y1, x2, y2, [&](int32_t, int32_t, const ScriptValue& cell) {
        sum += VLGetReal(&cell, 0);
        return true;
    });
    SetReal(result, sum);
}

void CDS_Grid::GetDiskSum(ScriptValue* result, double xm, double ym, double r) const {
    double sum = 0.0;
    ForEachDisk(xm, ym, r, [&](int32_t, int32_t, const ScriptValue& cell) {
        if (cell.kind == VALUE_REAL) sum += cell.real;
        return true;
    });
    SetReal(result, sum);
}

namespace {
// Running total for both means, usable directly as a walk callback. Cells of 2, 4 and a string
// give 6 / 2 = 3, as the string enters neither sum nor count.
struct MeanSum {
    double sum = 0.0;
    int64_t count = 0;
    bool operator()(int32_t, int32_t, const ScriptValue& cell) {
        if (cell.kind == VALUE_REAL) {
            sum += cell.real;
            ++count;
        }
        return true;
    }
    // An area without real cells has a mean of 0 rather than a division by zero.
    double Mean() const { return count ? sum / static_cast<double>(count) : 0.0; }
};
}  // namespace

void CDS_Grid::GetMean(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    MeanSum mean;
    // mean is passed as an lvalue, so F binds by reference and the walk adds to this object; a
    // callback taken by value would leave it at 0.
    ForEachRect(x1, y1, x2, y2, mean);
    SetReal(result, mean.Mean());
}

void CDS_Grid::GetDiskMean(ScriptValue* result, double xm, double ym, double r) const {
    MeanSum mean;
    ForEachDisk(xm, ym, r, mean);
    SetReal(result, mean.Mean());
}

// Stops at the first equal cell in scan order, lower columns first: with matches at (2, 0) and (1,
// 3), it finds (1, 3).
template <typename Walk>
void CDS_Grid::Find(ScriptValue* result, Walk&& walk, const ScriptValue& value, int what) const {
    // Real coordinates are never negative, so -1 marks no match and foundX alone can tell whether
    // there was one.
    int32_t foundX = -1, foundY = -1;
    walk([&](int32_t x, int32_t y, const ScriptValue& cell) {
        if (Ds_Compare(cell, value) != 0) return true;
        foundX = x;
        foundY = y;
        return false;
    });
    switch (what) {
        case 0: SetReal(result, foundX >= 0 ? 1.0 : 0.0); break;
        case 1: SetReal(result, foundX); break;
        default: SetReal(result, foundY); break;
    }
}

void CDS_Grid::ValueExists(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const ScriptValue& value) const {
    Find(
        result, [&](auto&& f) { ForEachRect(x1, y1, x2, y2, f); }, value, 0);
}
// ValueX and ValueY each run their own search. Their answers describe the same cell only if the
// grid and the value stay unchanged between the two calls.
void CDS_Grid::ValueX(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const ScriptValue& value) const {
    Find(
        result, [&](auto&& f) { ForEachRect(x1, y1, x2, y2, f); }, value, 1);
}
void CDS_Grid::ValueY(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const ScriptValue& value) const {
    Find(
        result, [&](auto&& f) { ForEachRect(x1, y1, x2, y2, f); }, value, 2);
}
void CDS_Grid::ValueDiskExists(ScriptValue* result, double xm, double ym, double r, const ScriptValue& value) const {
    Find(
        result, [&](auto&& f) { ForEachDisk(xm, ym, r, f); }, value, 0);
}
void CDS_Grid::ValueDiskX(ScriptValue* result, double xm, double ym, double r, const ScriptValue& value) const {
    Find(
        result, [&](auto&& f) { ForEachDisk(xm, ym, r, f); }, value, 1);
}
void CDS_Grid::ValueDiskY(ScriptValue* result, double xm, double ym, double r, const ScriptValue& value) const {
    Find(
        result, [&](auto&& f) { ForEachDisk(xm, ym, r, f); }, value, 2);
}

// ---- reordering -------------------------------------------------------------------------------

void CDS_Grid::Shuffle() {
    const int64_t steps = int64_t{8} * m_width * m_height;
    for (int64_t step = 0; step < steps; ++step) {
        // Each step draws four numbers even when no exchange follows, so the generator advances by
        // a fixed amount for a given size: a 3 × 2 grid takes 48 steps and 192 draws. Changing the
        // order of draws would change the result for a given seed.
        const int32_t x1 = static_cast<int32_t>(Random_IRandom(m_width));
        const int32_t x2 = static_cast<int32_t>(Random_IRandom(m_width));
        const int32_t y1 = static_cast<int32_t>(Random_IRandom(m_height));
        const int32_t y2 = static_cast<int32_t>(Random_IRandom(m_height));
        if (x1 != x2 || y1 != y2) DsValues_Swap(Cell(x1, y1), Cell(x2, y2));
    }
}

void CDS_Grid::Sort(int32_t column, int32_t direction) {
    // Fewer than two rows are already in order.
    if (column < 0 || column >= m_width || m_height < 2) return;
    // A merge sort: the comparison mixes kinds and is no strict ordering, which a library sort
    // may not be given; a merge stays within bounds whatever it answers.
    std::vector<int32_t> rows(m_height), scratch(m_height);
    // Row numbers are sorted first and the cells move only once, at the end. Keys 3, 1, 2
    // ascending turn rows 0, 1, 2 into 1, 0, 2 and then 1, 2, 0.
    for (int32_t i = 0; i < m_height; ++i) rows[i] = i;
    // True only when a must come strictly after b. The merge takes the left row otherwise, which
    // keeps equal keys in order.
    auto after = [&](int32_t a, int32_t b) { return Ds_Compare(*Cell(column, a), *Cell(column, b)) * direction > 0; };
    for (int32_t width = 1; width < m_height; width *= 2) {
        for (int32_t lo = 0; lo < m_height; lo += 2 * width) {
            // Both ends are cut to the height. A last run without a partner gets mid equal to hi
            // and is just copied, so scratch is complete before the swap.
            const int32_t mid = std::min(lo + width, m_height), hi = std::min(lo + 2 * width, m_height);
            int32_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) scratch[k++] = after(rows[i], rows[j]) ? rows[j++] : rows[i++];
            while (i < mid) scratch[k++] = rows[i++];
            while (j < hi) scratch[k++] = rows[j++];
        }
        rows.swap(scratch);
    }
    // Whole rows move as raw cells: no value is copied or released.
    ScriptValue* sorted = NewCells(int64_t{m_width} * m_height);
    for (int32_t i = 0; i < m_height; ++i) {
        DsValues_Move(&sorted[static_cast<int64_t>(i) * m_width], &m_cells[static_cast<int64_t>(rows[i]) * m_width],
                      m_width);
    }
    // Frees the block alone: the values now belong to sorted, and DsValues_Free would release them
    // a second time.
    Mem_Free(m_cells);
    m_cells = sorted;
}

// Passes on each object or accessor reference held in a cell, row by row. An object stored in
// several cells is visited once for each, and null references are skipped.
void CDS_Grid::VisitObjects(DsObjectVisit visit, void* context) const {
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            const ScriptValue& v = m_cells[x + static_cast<int64_t>(y) * m_width];
            if ((v.Kind() == VALUE_OBJECT || v.Kind() == VALUE_ACCESSOR) && v.obj) visit(v.obj, context);
        }
    }
}

// ---- the compiled accessor --------------------------------------------------------------------

namespace {
// The grid and cell of an accessor call, or null (reported while checks are on).
ScriptValue* AccessorCell(int32_t gridIndex, int32_t x, int32_t y, const char* verb) {
    CDS_Grid* grid = DsGrid_Find(gridIndex);
    if (!grid) {
        if (DsChecks_On()) Error_Report("Data structure with index does not exist.", false);
        return nullptr;
    }
    ScriptValue* cell = grid->Cell(x, y);
    // Cell has already checked the bounds; the switch decides only whether the refusal is printed.
    if (!cell && DsChecks_On()) {
        OutputConsole->Output("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", gridIndex, verb, x, y,
                              grid->Width(), grid->Height());
    }
    return cell;
}
}  // namespace

void DsGrid_Get(ScriptValue* result, int32_t gridIndex, int32_t x, int32_t y) {
    if (ScriptValue* cell = AccessorCell(gridIndex, x, y, "reading")) {
        *result = *cell;
    } else {
        // A failed read overwrites result too, so no earlier value is left in it to be mistaken
        // for the cell's.
        ScriptValue_Clear(result);
    }
}

void DsGrid_Set(int32_t gridIndex, int32_t x, int32_t y, const ScriptValue& value) {
    if (ScriptValue* cell = AccessorCell(gridIndex, x, y, "writing")) *cell = value;
}
