// The ds_grid_ built-ins over CDS_Grid. Every argument is fetched before the grid is looked up;
// grids run on the main thread and take no lock. The cell accessors work on the cell themselves
// and come in a checked and an unchecked form (release mode).
#include "Files/DataStructures/DsGrid.h"

#include "Files/Base/Console.h"
#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/DataStructures/Function_DsFrame.h"
#include "Files/Code/BuiltinResult.h"

namespace {

// Turns script calls on grids into CDS_Grid operations. A call arrives through kDsGridBuiltins;
// the body reads its numbers from args, finds the grid by index in g_DsGrids and hands the work to
// a grid method or writes the cell itself. A failed FindGrid or FindPair has already reported, so
// the bodies then simply skip their work. Templates stamp out one body per operation number or
// member pointer, so each family keeps a single argument layout. Bodies that copy args[n] straight
// through keep the kind of the script's value.
CDS_Grid* FindGrid(int32_t index) { return Ds_FindOrReport(g_DsGrids, index); }

// The two grids of a grid-to-grid operation; one report whichever is missing.
bool FindPair(int32_t destinationIndex, int32_t sourceIndex, CDS_Grid** destination, CDS_Grid** source) {
    *destination = g_DsGrids.Find(destinationIndex);
    *source = g_DsGrids.Find(sourceIndex);
    // Both output pointers are written even when the answer is false, and either may then be null,
    // so callers use them only after true.
    if (*destination && *source) return true;
    Ds_ReportMissing();
    return false;
}

// Width, then height, as the table lists them; the height is read first.
DS_BUILTIN(F_DsGridCreate) {
    const int32_t height = VLGetInt32(args, 1);
    const int32_t width = VLGetInt32(args, 0);
    // For ds_grid_create(3, 2) this passes width 3 and height 2, and the new grid's index becomes
    // the result.
    Result_SetReal(result, DsGrid_Create(width, height));
}

DS_BUILTIN(F_DsGridDestroy) {
    // DsGrid_Destroy does its own lookup, and its false return becomes the usual missing-structure
    // report.
    if (!DsGrid_Destroy(VLGetInt32(args, 0))) Ds_ReportMissing();
}

DS_BUILTIN(F_DsGridCopy) {
    const int32_t destinationIndex = VLGetInt32(args, 0);
    const int32_t sourceIndex = VLGetInt32(args, 1);
    CDS_Grid *destination, *source;
    // With either grid missing Assign is not reached, so an existing destination keeps its size
    // and cells.
    if (FindPair(destinationIndex, sourceIndex, &destination, &source)) destination->Assign(source);
}

DS_BUILTIN(F_DsGridResize) {
    const int32_t index = VLGetInt32(args, 0);
    const int32_t width = VLGetInt32(args, 1);
    const int32_t height = VLGetInt32(args, 2);
    if (CDS_Grid* grid = FindGrid(index)) grid->Resize(width, height);
}

DS_BUILTIN(F_DsGridWidth) {
    // Set before the lookup so that a missing grid answers 0 instead of leaving the result unset.
    Result_SetReal(result, 0.0);
    if (CDS_Grid* grid = FindGrid(VLGetInt32(args, 0))) Result_SetReal(result, grid->Width());
}

DS_BUILTIN(F_DsGridHeight) {
    Result_SetReal(result, 0.0);
    if (CDS_Grid* grid = FindGrid(VLGetInt32(args, 0))) Result_SetReal(result, grid->Height());
}

DS_BUILTIN(F_DsGridClear) {
    // The fill value goes in as a ScriptValue, so a string is not forced into a number here.
    if (CDS_Grid* grid = FindGrid(VLGetInt32(args, 0))) grid->Clear(args[1]);
}

// ---- cell accessors ---------------------------------------------------------------------------

struct CellAddress {
    // The index travels with the coordinates because the bounds line prints it and ApplyCell takes
    // it.
    int32_t index, x, y;
};

CellAddress FetchCell(ScriptValue* args) {
    const int32_t index = VLGetInt32(args, 0);
    const int32_t x = VLGetInt32(args, 1);
    const int32_t y = VLGetInt32(args, 2);
    // Conversion to int32_t drops the fraction toward zero: x = -0.5 becomes 0 and y = 1.9 becomes
    // 1, so that call names cell (0, 1).
    return {index, x, y};
}

// The cell of a checked accessor, or null after the missing-grid report or the bounds line.
ScriptValue* CheckedCell(const CellAddress& at, const char* verb) {
    CDS_Grid* grid = FindGrid(at.index);
    if (!grid) return nullptr;
    // The grid does the range test: in a 3 by 2 grid (2, 1) is the last cell, while (3, 0) and
    // (-1, 0) give null.
    ScriptValue* cell = grid->Cell(at.x, at.y);
    if (!cell) {
        // This is a console line and not a script error, so the script carries on after a bad
        // coordinate.
        OutputConsole->Output("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", at.index, verb, at.x, at.y,
                              grid->Width(), grid->Height());
    }
    // Points at the stored cell itself, so writing through it changes the grid; callers use it at
    // once and do not keep it.
    return cell;
}

// The cell of an unchecked accessor: no message, but a call naming no cell still touches nothing.
ScriptValue* UncheckedCell(const CellAddress& at) {
    CDS_Grid* grid = g_DsGrids.Find(at.index);
    return grid ? grid->Cell(at.x, at.y) : nullptr;
}

DS_BUILTIN(F_DsGridSetPre) {
    if (ScriptValue* cell = CheckedCell(FetchCell(args), "writing")) {
        *cell = args[3];
        // Assigned only when the cell exists; otherwise the result stays as it came in.
        result = args[3];
    }
}

// The result is the cell's old value, taken before the cell is written.
DS_BUILTIN(F_DsGridSetPost) {
    if (ScriptValue* cell = CheckedCell(FetchCell(args), "writing")) {
        // With "a" stored and "b" passed, the result becomes "a" and the cell "b"; in the other
        // order both would be "b".
        result = *cell;
        *cell = args[3];
    }
}

// ---- operations over cells, rectangles, disks and other grids ---------------------------------

template <int32_t Op>
DS_BUILTIN(F_DsGridApplyCell) {
    const CellAddress at = FetchCell(args);
    // No cell pointer is taken here: the coordinates go to the grid as fetched, and this body
    // prints no bounds line.
    if (CDS_Grid* grid = FindGrid(at.index)) grid->ApplyCell(at.index, Op, at.x, at.y, args[3]);
}

// Two opposite corners, kept in the order the script gave them. Nothing here sorts them, so the
// grid methods must accept x1 above x2 or y1 above y2.
struct Rect {
    int32_t x1, y1, x2, y2;
};

// first is the position of x1 in args: 1 after a single grid index, 2 after a destination and
// source pair. The three arguments after it are read too.
Rect FetchRect(ScriptValue* args, int first) {
    const int32_t x1 = VLGetInt32(args, first);
    const int32_t y1 = VLGetInt32(args, first + 1);
    const int32_t x2 = VLGetInt32(args, first + 2);
    const int32_t y2 = VLGetInt32(args, first + 3);
    return {x1, y1, x2, y2};
}

// Centre and radius stay doubles, unlike the corners of Rect, so a radius such as 0.5 keeps its
// fraction.
struct Disk {
    double xm, ym, r;
};

// The positions are fixed at 1 to 3 because the disk built-ins take just one grid index in front.
Disk FetchDisk(ScriptValue* args) {
    const double xm = VLGetReal(args, 1);
    const double ym = VLGetReal(args, 2);
    const double r = VLGetReal(args, 3);
    return {xm, ym, r};
}

// The index is argument 0 and the corners are 1 to 4, so the value is args[5] and the table rows
// ask for 6 arguments.
template <int32_t Op>
DS_BUILTIN(F_DsGridApplyRegion) {
    const int32_t index = VLGetInt32(args, 0);
    const Rect rect = FetchRect(args, 1);
    if (CDS_Grid* grid = FindGrid(index)) grid->ApplyRegion(Op, rect.x1, rect.y1, rect.x2, rect.y2, args[5]);
}

// A disk takes three numbers where a rectangle takes four, which moves the value down to args[4].
template <int32_t Op>
DS_BUILTIN(F_DsGridApplyDisk) {
    const int32_t index = VLGetInt32(args, 0);
    const Disk disk = FetchDisk(args);
    if (CDS_Grid* grid = FindGrid(index)) grid->ApplyDisk(Op, disk.xm, disk.ym, disk.r, args[4]);
}

// The same grid may be both source and destination.
template <int32_t Op>
DS_BUILTIN(F_DsGridApplyGridRegion) {
    const int32_t destinationIndex = VLGetInt32(args, 0);
    const int32_t sourceIndex = VLGetInt32(args, 1);
    const Rect rect = FetchRect(args, 2);
    const int32_t xpos = VLGetInt32(args, 6);
    const int32_t ypos = VLGetInt32(args, 7);
    CDS_Grid *destination, *source;
    if (FindPair(destinationIndex, sourceIndex, &destination, &source)) {
        // The rectangle is measured in the source, and xpos, ypos say where it lands in the
        // destination: corners (0, 0) and (1, 0) placed at (1, 0) fill cells (1, 0) and (2, 0).
        destination->ApplyGridRegion(Op, source, rect.x1, rect.y1, rect.x2, rect.y2, xpos, ypos);
    }
}

// ---- statistics and searches: the grid writes the result --------------------------------------

using RectStat = void (CDS_Grid::*)(ScriptValue*, int32_t, int32_t, int32_t, int32_t) const;
using DiskStat = void (CDS_Grid::*)(ScriptValue*, double, double, double) const;
using RectSearch = void (CDS_Grid::*)(ScriptValue*, int32_t, int32_t, int32_t, int32_t, const ScriptValue&) const;
using DiskSearch = void (CDS_Grid::*)(ScriptValue*, double, double, double, const ScriptValue&) const;

// Stat is fixed at compile time, so each instantiation is an ordinary function that fits a table
// row. The method must match RectStat exactly, const included.
template <RectStat Stat>
DS_BUILTIN(F_DsGridRectStat) {
    const int32_t index = VLGetInt32(args, 0);
    const Rect rect = FetchRect(args, 1);
    // The parentheses around grid->*Stat are required, since a call binds tighter than the ->*
    // operator. A missing grid leaves the result untouched, unlike the size queries.
    if (CDS_Grid* grid = FindGrid(index)) (grid->*Stat)(&result, rect.x1, rect.y1, rect.x2, rect.y2);
}

template <DiskStat Stat>
DS_BUILTIN(F_DsGridDiskStat) {
    const int32_t index = VLGetInt32(args, 0);
    const Disk disk = FetchDisk(args);
    if (CDS_Grid* grid = FindGrid(index)) (grid->*Stat)(&result, disk.xm, disk.ym, disk.r);
}

template <RectSearch Search>
DS_BUILTIN(F_DsGridRectSearch) {
    const int32_t index = VLGetInt32(args, 0);
    const Rect rect = FetchRect(args, 1);
    // The value sought is passed unconverted, so the grid can compare by kind; it sits after the
    // four corners.
    if (CDS_Grid* grid = FindGrid(index)) (grid->*Search)(&result, rect.x1, rect.y1, rect.x2, rect.y2, args[5]);
}

template <DiskSearch Search>
DS_BUILTIN(F_DsGridDiskSearch) {
    const int32_t index = VLGetInt32(args, 0);
    const Disk disk = FetchDisk(args);
    if (CDS_Grid* grid = FindGrid(index)) (grid->*Search)(&result, disk.xm, disk.ym, disk.r, args[4]);
}

DS_BUILTIN(F_DsGridShuffle) {
    if (CDS_Grid* grid = FindGrid(VLGetInt32(args, 0))) grid->Shuffle();
}

DS_BUILTIN(F_DsGridWrite) {
    if (CDS_Grid* grid = FindGrid(VLGetInt32(args, 0))) {
        // Starts as null because Ds_ResultText turns a null text into the empty string.
        char* text = nullptr;
        grid->WriteToString(&text);
        // Ds_ResultText also frees the text, so it must not be used or freed after this call.
        Ds_ResultText(result, text);
    }
}

DS_BUILTIN(F_DsGridRead) {
    const int32_t index = VLGetInt32(args, 0);
    const char* text = VLGetString(args, 1);
    const bool legacy = Ds_ReadLegacyFlag(argc, args);
    // The text still belongs to the argument and is not freed here, unlike the one F_DsGridWrite
    // receives.
    if (CDS_Grid* grid = FindGrid(index)) grid->ReadFromString(text, legacy);
}

DS_BUILTIN(F_DsGridSort) {
    const int32_t index = VLGetInt32(args, 0);
    const int32_t column = VLGetInt32(args, 1);
    const bool ascending = VLGetBool(args, 2);
    // The flag becomes a direction sign: true gives 1, false gives -1 for descending order.
    if (CDS_Grid* grid = FindGrid(index)) grid->Sort(column, ascending ? 1 : -1);
}

}  // namespace

// Defined outside the unnamed namespace, like the three accessors below, because
// DsGrid_SelectAccessors binds them by name from another source file.
DS_BUILTIN(F_DsGridGet) {
    if (ScriptValue* cell = CheckedCell(FetchCell(args), "reading")) result = *cell;
}

DS_BUILTIN(F_DsGridSet) {
    if (ScriptValue* cell = CheckedCell(FetchCell(args), "writing")) *cell = args[3];
}

DS_BUILTIN(DsGrid_GetUnchecked) {
    if (ScriptValue* cell = UncheckedCell(FetchCell(args))) result = *cell;
}

DS_BUILTIN(DsGrid_SetUnchecked) {
    // Reads the same argument positions as F_DsGridSet, which is what lets one body replace the
    // other under the same script name.
    if (ScriptValue* cell = UncheckedCell(FetchCell(args))) *cell = args[3];
}

// Each row's count must cover the highest argument its body reads: ds_grid_set_region reads
// args[5], hence 6.
constexpr BuiltinRow kDsGridBuiltins[] = {
    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsGridDestroy, 1},
    {"ds_grid_copy", F_DsGridCopy, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridWidth, 1},
    {"ds_grid_height", F_DsGridHeight, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_set", F_DsGridSet, 4},
    {"ds_grid_set_pre", F_DsGridSetPre, 4},
    {"ds_grid_set_post", F_DsGridSetPost, 4},
    {"ds_grid_add", F_DsGridApplyCell<DS_GRID_OP_ADD>, 4},
    {"ds_grid_multiply", F_DsGridApplyCell<DS_GRID_OP_MULTIPLY>, 4},
    {"ds_grid_set_region", F_DsGridApplyRegion<DS_GRID_OP_SET>, 6},
    {"ds_grid_add_region", F_DsGridApplyRegion<DS_GRID_OP_ADD>, 6},
    {"ds_grid_multiply_region", F_DsGridApplyRegion<DS_GRID_OP_MULTIPLY>, 6},
    {"ds_grid_set_disk", F_DsGridApplyDisk<DS_GRID_OP_SET>, 5},
    {"ds_grid_add_disk", F_DsGridApplyDisk<DS_GRID_OP_ADD>, 5},
    {"ds_grid_multiply_disk", F_DsGridApplyDisk<DS_GRID_OP_MULTIPLY>, 5},
    {"ds_grid_set_grid_region", F_DsGridApplyGridRegion<DS_GRID_OP_SET>, 8},
    {"ds_grid_add_grid_region", F_DsGridApplyGridRegion<DS_GRID_OP_ADD>, 8},
    {"ds_grid_multiply_grid_region", F_DsGridApplyGridRegion<DS_GRID_OP_MULTIPLY>, 8},
    {"ds_grid_get", F_DsGridGet, 3},
    {"ds_grid_get_sum", F_DsGridRectStat<&CDS_Grid::GetSum>, 5},
    {"ds_grid_get_max", F_DsGridRectStat<&CDS_Grid::GetMax>, 5},
    {"ds_grid_get_min", F_DsGridRectStat<&CDS_Grid::GetMin>, 5},
    {"ds_grid_get_mean", F_DsGridRectStat<&CDS_Grid::GetMean>, 5},
    {"ds_grid_get_disk_sum", F_DsGridDiskStat<&CDS_Grid::GetDiskSum>, 4},
    {"ds_grid_get_disk_max", F_DsGridDiskStat<&CDS_Grid::GetDiskMax>, 4},
    {"ds_grid_get_disk_min", F_DsGridDiskStat<&CDS_Grid::GetDiskMin>, 4},
    {"ds_grid_get_disk_mean", F_DsGridDiskStat<&CDS_Grid::GetDiskMean>, 4},
    {"ds_grid_value_exists", F_DsGridRectSearch<&CDS_Grid::ValueExists>, 6},
    {"ds_grid_value_x", F_DsGridRectSearch<&CDS_Grid::ValueX>, 6},
    {"ds_grid_value_y", F_DsGridRectSearch<&CDS_Grid::ValueY>, 6},
    {"ds_grid_value_disk_exists", F_DsGridDiskSearch<&CDS_Grid::ValueDiskExists>, 5},
    {"ds_grid_value_disk_x", F_DsGridDiskSearch<&CDS_Grid::ValueDiskX>, 5},
    {"ds_grid_value_disk_y", F_DsGridDiskSearch<&CDS_Grid::ValueDiskY>, 5},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_write", F_DsGridWrite, 1},
    {"ds_grid_read", F_DsGridRead, 2},
    {"ds_grid_sort", F_DsGridSort, 3},
};
// The extern declaration in Function_Ds.h gives this const external linkage; without it the table
// would be local to this file.
const BuiltinTable DsGrid_Builtins = kDsGridBuiltins;
