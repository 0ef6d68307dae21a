/*
 * Keeps a table of motion-planning grids addressed by integer ids and searches them for paths. The
 * MotionGrid functions resolve an id through the table and hand the work to the CGrid found there.
 * Obstacles are written into the cell array as -1, and a search then uses the same array as
 * scratch space, marking reached cells with positive distances. FindPath floods outwards from the
 * start, BuildPath reads the marks to walk back from the goal, and FindPath wipes the marks before
 * returning. Searches also share one queue, so they must run one at a time.
 */
#include "Files/Motion/Motion_Grid.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Motion/CollisionQueries.h"
#include "Files/Motion/PlannedPath.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

namespace {

// Must stay negative: free cells are 0 and search marks are positive, so the sign alone tells the
// three states apart.
constexpr int32_t kForbidden = -1;
constexpr float kPlanSpeed = 100.0f;
// The most cells one grid may hold (a gigabyte of cells); beyond it the count would overflow.
constexpr int64_t kMostCells = int64_t(1) << 28;

// A null entry is a destroyed grid whose id may be handed out again. Entries are never shifted,
// because an id is simply an index into this vector.
std::vector<CGrid*>& Grids() {
    static std::vector<CGrid*> grids;
    return grids;
}

// The search queue shared by every grid: a ring of cell indices whose capacity, a power of two,
// only grows, so that searches allocate nothing once it is large enough.
class SearchQueue {
public:
    // Keeps the storage, so entries left over from a search that stopped early are dropped without
    // freeing memory.
    void Clear() { m_head = m_tail = m_count = 0; }
    bool Empty() const { return m_count == 0; }
    void Push(int32_t cell) {
        // Grows while one slot is still free, so the ring never fills completely. The first push
        // finds no storage at all and takes this way too, so the mask below never sees a size of
        // 0.
        if (m_count + 1 >= int32_t(m_items.size())) Grow();
        m_items[m_tail] = cell;
        // The mask wraps the index only because the capacity is a power of two: with 4096 slots,
        // 4095 + 1 becomes 0.
        m_tail = (m_tail + 1) & (int32_t(m_items.size()) - 1);
        ++m_count;
    }
    // The queue must not be empty; callers check Empty first, since nothing is tested here.
    int32_t Pop() {
        const int32_t cell = m_items[m_head];
        m_head = (m_head + 1) & (int32_t(m_items.size()) - 1);
        --m_count;
        return cell;
    }

private:
    void Grow() {
        const size_t capacity = m_items.empty() ? 4096 : m_items.size() * 2;
        std::vector<int32_t> items(capacity);
        // Unrolls the ring in queue order, so the oldest cell lands at index 0. A plain copy would
        // leave a wrapped queue split around the old end.
        for (int32_t i = 0; i < m_count; ++i) items[i] = m_items[(m_head + i) & (int32_t(m_items.size()) - 1)];
        m_items.swap(items);
        m_head = 0;
        m_tail = m_count;
    }
    std::vector<int32_t> m_items;
    int32_t m_head = 0, m_tail = 0, m_count = 0;
};

SearchQueue& Queue() {
    static SearchQueue queue;
    return queue;
}

// Neighbour offsets, in the order the search visits them and the path walks back.
struct Offset {
    int32_t dh, dv;
};
// Positive dv is down, because row numbers grow with y.
constexpr Offset kLeft{-1, 0}, kRight{1, 0}, kUp{0, -1}, kDown{0, 1};
constexpr Offset kLeftDown{-1, 1}, kLeftUp{-1, -1}, kRightDown{1, 1}, kRightUp{1, -1};

}  // namespace

CGrid::CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight)
    : left(left),
      top(top),
      cellWidth(cellWidth),
      cellHeight(cellHeight),
      columns(columns),
      rows(rows),
      cells(nullptr),
      cellCount(columns * rows) {
    // A grid without cells keeps a null array. The product above is 32-bit, so the counts must
    // already be limited, as MotionGrid_Create does.
    if (cellCount > 0) {
        cells = static_cast<int32_t*>(
            MemoryManager::Alloc(sizeof(int32_t) * size_t(cellCount), "Files/Motion/Motion_Grid", __LINE__, true));
    }
}

CGrid::~CGrid() { MemoryManager::Free(cells); }

// Outside counts as forbidden, so a caller can probe past the edges without checking first.
int32_t CGrid::GetCell(int32_t column, int32_t row) const {
    return Inside(column, row) ? cells[Index(column, row)] : kForbidden;
}

void CGrid::SetCell(int32_t column, int32_t row, int32_t value) {
    if (Inside(column, row)) cells[Index(column, row)] = value;
}

void CGrid::ClearAll() {
    // Zero bytes are the free value 0, so this removes obstacles of every kind. An empty grid has
    // no array to clear.
    if (cells) std::memset(cells, 0, sizeof(int32_t) * size_t(cellCount));
}

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    // Integer division truncates toward zero, so a rectangle ending less than a cell left of the
    // grid still reaches column 0.
    const int32_t firstColumn = std::max(0, (std::min(x1, x2) - left) / cellWidth);
    // Only the outer ends are clamped, so a rectangle beyond the grid gives first > last and the
    // loops do nothing. With left 100 and width 16, an end at x = 84 gives column -1 and touches
    // no cell.
    const int32_t lastColumn = std::min(columns - 1, (std::max(x1, x2) - left) / cellWidth);
    const int32_t firstRow = std::max(0, (std::min(y1, y2) - top) / cellHeight);
    const int32_t lastRow = std::min(rows - 1, (std::max(y1, y2) - top) / cellHeight);
    for (int32_t h = firstColumn; h <= lastColumn; ++h) {
        for (int32_t v = firstRow; v <= lastRow; ++v) cells[Index(h, v)] = value;
    }
}

void CGrid::AddInstance(CInstance* instance, bool precise) {
    // The cell range comes from the bounding box, so a stale one would block the cells where the
    // instance used to be.
    if (instance->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(instance, true);
    const int32_t firstColumn = std::max(0, (instance->bboxLeft - left) / cellWidth);
    const int32_t lastColumn = std::min(columns - 1, (instance->bboxRight - left) / cellWidth);
    const int32_t firstRow = std::max(0, (instance->bboxTop - top) / cellHeight);
    const int32_t lastRow = std::min(rows - 1, (instance->bboxBottom - top) / cellHeight);
    const CSprite* sprite = Sprite_Data(instance->spriteIndex);
    // A separate mask replaces the sprite's own shape, so the sprite's precise flag counts only
    // without one.
    const bool preciseSprite = instance->maskIndex < 0 && sprite && sprite->precise;
    for (int32_t h = firstColumn; h <= lastColumn; ++h) {
        for (int32_t v = firstRow; v <= lastRow; ++v) {
            int32_t& cell = cells[Index(h, v)];
            // Already blocked cells need no collision test, since the outcome could not change.
            if (cell == kForbidden) continue;
            if (!preciseSprite && !precise) {
                cell = kForbidden;
                continue;
            }
            const float x1 = float(left + h * cellWidth), y1 = float(top + v * cellHeight);
            // The far corner is the cell's last pixel, so neighbours share none: with left 0 and
            // width 10, column 1 tests x from 10 to 19.
            const float x2 = float(left + (h + 1) * cellWidth - 1), y2 = float(top + (v + 1) * cellHeight - 1);
            if (Instance_CollisionRectangle(instance, x1, y1, x2, y2, true)) cell = kForbidden;
        }
    }
}

// Breadth-first search that stores its distances in the cells themselves. It relies on free cells
// being exactly 0 on entry, and any positive value is gone when it returns.
bool CGrid::FindPath(PlannedPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                     bool allowDiagonal) {
    if (!path) return false;
    // Must run before the divisions below, which truncate toward zero and would put a point one
    // pixel left of the grid into column 0. The sums are 64-bit so that a far right or bottom edge
    // cannot overflow. In a grid with no columns or rows every point is outside, so the null array
    // is never read.
    auto outside = [&](int32_t x, int32_t y) {
        return x < left || int64_t(x) >= int64_t(left) + int64_t(columns) * cellWidth || y < top ||
               int64_t(y) >= int64_t(top) + int64_t(rows) * cellHeight;
    };
    if (outside(xStart, yStart) || outside(xGoal, yGoal)) return false;
    const int32_t startCell = Index((xStart - left) / cellWidth, (yStart - top) / cellHeight);
    const int32_t goalCell = Index((xGoal - left) / cellWidth, (yGoal - top) / cellHeight);
    if (cells[startCell] == kForbidden || cells[goalCell] == kForbidden) return false;

    SearchQueue& queue = Queue();
    queue.Clear();
    // Distances start at 1 because 0 means free; a start marked 0 would be visited again.
    cells[startCell] = 1;
    queue.Push(startCell);
    bool found = false;
    while (!queue.Empty()) {
        const int32_t cell = queue.Pop();
        if (cell == goalCell) {
            // The path has to be built here, while the distance marks it follows are still in the
            // cells.
            BuildPath(path, xStart, yStart, xGoal, yGoal, allowDiagonal, startCell, goalCell);
            found = true;
            break;
        }
        // Undoes Index: with 3 rows, cell 7 is column 2, row 1.
        const int32_t h = cell / rows, v = cell % rows;
        const int32_t distance = cells[cell] + 1;
        auto open = [&](Offset o) { return Inside(h + o.dh, v + o.dv) && cells[Index(h + o.dh, v + o.dv)] == 0; };
        // All eight neighbours are examined before any is visited. Visiting marks a cell, after
        // which it no longer counts as open, and the corner tests below would then refuse every
        // diagonal.
        const bool toLeft = open(kLeft), toRight = open(kRight), toUp = open(kUp), toDown = open(kDown);
        const bool toLeftDown = open(kLeftDown), toLeftUp = open(kLeftUp), toRightDown = open(kRightDown),
                   toRightUp = open(kRightUp);
        auto visit = [&](Offset o) {
            const int32_t next = Index(h + o.dh, v + o.dv);
            // Marking on entry to the queue, not on removal, lets each cell be queued only once.
            cells[next] = distance;
            queue.Push(next);
        };
        if (toLeft) visit(kLeft);
        if (toRight) visit(kRight);
        if (toUp) visit(kUp);
        if (toDown) visit(kDown);
        if (allowDiagonal) {
            // Never across a corner: both orthogonal neighbours must be open too.
            if (toLeftDown && toDown && toLeft) visit(kLeftDown);
            if (toLeftUp && toUp && toLeft) visit(kLeftUp);
            if (toRightDown && toDown && toRight) visit(kRightDown);
            if (toRightUp && toUp && toRight) visit(kRightUp);
        }
    }
    // Runs after success and failure alike, since leftover marks would look like obstacles to the
    // next search. Forbidden cells are negative and survive.
    for (int32_t i = 0; i < cellCount; ++i) {
        if (cells[i] > 0) cells[i] = 0;
    }
    return found;
}

void CGrid::BuildPath(PlannedPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                      bool allowDiagonal, int32_t startCell, int32_t goalCell) {
    // Reached only once the goal is found, which is why a failed search leaves the caller's path
    // as it was.
    PlannedPath_Start(path);
    // The ends use the exact coordinates asked for, not cell centres. Points are gathered from
    // goal to start and reversed at the end.
    path->AddPoint(float(xGoal), float(yGoal), kPlanSpeed);
    // The first neighbour that fits wins, so this order picks among equally short ways and prefers
    // straight steps. The diagonals must stay last, because without them only the first four
    // entries are used.
    static constexpr Offset kWalkOrder[] = {kLeft, kRight, kUp, kDown, kLeftDown, kRightDown, kLeftUp, kRightUp};
    const int32_t directions = allowDiagonal ? 8 : 4;
    int32_t cell = goalCell;
    while (cell != startCell) {
        const int32_t h = cell / rows, v = cell % rows;
        int32_t next = -1;
        for (int32_t i = 0; i < directions && next < 0; ++i) {
            const Offset o = kWalkOrder[i];
            // Outside the start cell the mark is at least 2, so the value sought is at least 1 and
            // can match neither a free nor a forbidden cell.
            if (Inside(h + o.dh, v + o.dv) && cells[Index(h + o.dh, v + o.dv)] == cells[cell] - 1) {
                next = Index(h + o.dh, v + o.dv);
            }
        }
        if (next < 0) break;  // cannot happen: every reached cell has a predecessor
        cell = next;
        // The start cell's centre is left out because the exact start point is added after the
        // loop. When start and goal share a cell the loop never runs and the path has two points.
        if (cell != startCell) {
            const int32_t ch = cell / rows, cv = cell % rows;
            path->AddPoint(float(left + ch * cellWidth + cellWidth / 2), float(top + cv * cellHeight + cellHeight / 2),
                           kPlanSpeed);
        }
    }
    path->AddPoint(float(xStart), float(yStart), kPlanSpeed);
    path->Reverse();
}

void CGrid::Draw() const {
    for (int32_t h = 0; h < columns; ++h) {
        for (int32_t v = 0; v < rows; ++v) {
            const uint32_t colour = cells[Index(h, v)] == kForbidden ? 255u : 0x8000u;
            Draw_RectangleColour(float(left + h * cellWidth), float(top + v * cellHeight),
                                 float(left + (h + 1) * cellWidth), float(top + (v + 1) * cellHeight), colour, colour,
                                 colour, colour, false);
        }
    }
}

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                          int32_t cellHeight) {
    // The grid divides by its cell sizes and allocates columns × rows cells.
    if (cellWidth < 1 || cellHeight < 1) {
        Error_Report("mp_grid_create :: cell width and height must be at least 1", false);
        return -1;
    }
    // The product is taken in 64 bits before the constructor multiplies in 32. Zero columns or
    // rows pass and give a grid without cells.
    if (columns < 0 || rows < 0 || int64_t(columns) * rows > kMostCells) {
        Error_Report("mp_grid_create :: the number of cells must be between 0 and 268435456", false);
        return -1;
    }
    auto* grid = new CGrid(left, top, columns, rows, cellWidth, cellHeight);
    std::vector<CGrid*>& grids = Grids();
    // The lowest free id is reused, so an id kept after its grid was destroyed may later name a
    // different grid.
    for (size_t i = 0; i < grids.size(); ++i) {
        if (!grids[i]) {
            grids[i] = grid;
            return int32_t(i);
        }
    }
    grids.push_back(grid);
    return int32_t(grids.size() - 1);
}

CGrid* MotionGrid_Get(int32_t id) {
    std::vector<CGrid*>& grids = Grids();
    return id >= 0 && size_t(id) < grids.size() ? grids[size_t(id)] : nullptr;
}

void MotionGrid_Destroy(int32_t id) {
    if (CGrid* grid = MotionGrid_Get(id)) {
        delete grid;
        // The slot is emptied rather than erased, so the ids of the other grids stay valid.
        Grids()[size_t(id)] = nullptr;
    }
}

void MotionGrid_ClearAll(int32_t id) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->ClearAll();
}

void MotionGrid_AddCell(int32_t id, int32_t column, int32_t row) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->SetCell(column, row, kForbidden);
}

void MotionGrid_ClearCell(int32_t id, int32_t column, int32_t row) {
    // Cells do not count how often they were blocked, so one clear frees a cell that several
    // obstacles cover.
    if (CGrid* grid = MotionGrid_Get(id)) grid->SetCell(column, row, 0);
}

void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->SetRectangle(x1, y1, x2, y2, kForbidden);
}

void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->SetRectangle(x1, y1, x2, y2, 0);
}

void MotionGrid_AddInstance(int32_t id, CInstance* self, CInstance* other, int32_t target, bool precise) {
    CGrid* grid = MotionGrid_Get(id);
    if (!grid) return;
    Instance_ForEachTarget(target, self, other, [&](CInstance* instance) {
        if (instance->IsLive()) grid->AddInstance(instance, precise);
    });
}

int32_t MotionGrid_GetCell(int32_t id, int32_t column, int32_t row) {
    CGrid* grid = MotionGrid_Get(id);
    // An unknown id reads the same as a forbidden cell or a position outside the grid.
    return grid ? grid->GetCell(column, row) : kForbidden;
}

bool MotionGrid_Path(int32_t id, PlannedPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                     bool allowDiagonal) {
    CGrid* grid = MotionGrid_Get(id);
    return grid && grid->FindPath(path, xStart, yStart, xGoal, yGoal, allowDiagonal);
}

void MotionGrid_Draw(int32_t id) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->Draw();
}

void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid) {
    CGrid* grid = MotionGrid_Get(id);
    int32_t poolCount = 0;
    CDS_Grid** pool = DsGrid_GetPool(&poolCount);
    // The index is checked against the pool size before it is used, and a null slot is treated
    // like a bad index.
    CDS_Grid* destination = dsGrid >= 0 && dsGrid < poolCount && pool ? pool[dsGrid] : nullptr;
    if (!grid || !destination) {
        Error_Report("Invalid source or destination grid", false);
        return;
    }
    // Width and height are compared separately, before anything is written, so a mismatch leaves
    // the destination unchanged.
    if (destination->Width() != grid->columns || destination->Height() != grid->rows) {
        Error_Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    for (int32_t v = 0; v < grid->rows; ++v) {
        for (int32_t h = 0; h < grid->columns; ++h) destination->SetCell(h, v, ScriptValue::Real(grid->GetCell(h, v)));
    }
}

int32_t MotionGrid_Count() {
    int32_t count = 0;
    // Emptied slots stay in the table, so its size alone would count destroyed grids too.
    for (CGrid* grid : Grids()) count += grid != nullptr;
    return count;
}

void MotionGrid_FreeAll() {
    // Deleting a null slot does nothing. Once the table is cleared, ids start again from 0.
    for (CGrid* grid : Grids()) delete grid;
    Grids().clear();
}
