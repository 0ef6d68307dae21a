/*
 * Keeps one slot table for each kind of data structure and turns script indices into live objects
 * and back into free slots. Creation goes through StoreNew and destruction through DestroyIn; the
 * map versions wrap these in the re-entrant lock, because worker threads make maps too. Marked
 * values link structures into ownership trees, which Ds_DestroyNested takes down and Ds_CopyOwned
 * duplicates, both using the busy flag to stop at cycles. Ds_Init must run before the collector
 * and the CSV loader can reach these tables.
 */
#include "Files/DataStructures/DsCore.h"

#include <cmath>

#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ValueCompare.h"
#include "Files/Code/ValueConvert.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsObjectJson.h"
#include "Files/DataStructures/DsSequences.h"
#include "Files/Support/Support_CSV.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

DsTable<CDS_List> g_DsLists;
DsTable<CDS_Map> g_DsMaps;
DsTable<CDS_Grid> g_DsGrids;
DsTable<CDS_Stack> g_DsStacks;
DsTable<CDS_Queue> g_DsQueues;
DsTable<CDS_Priority> g_DsPriorities;

// The slot handed out stays null until the caller fills it, so a second call before that returns
// the same index. Choosing a slot and storing into it therefore belong together.
template <typename T>
int32_t DsTable<T>::NewSlot() {
    for (int32_t i = 0; i < count; ++i) {
        if (!slots[i]) return i;
    }
    if (count >= capacity) {
        // With 16 slots all taken, count and capacity are both 16 and the table grows to 32. The
        // new slots 16 to 31 are set to null, because null is what marks a slot as free.
        const int32_t grown = count + 16;
        slots = static_cast<T**>(Mem_ReAlloc(slots, static_cast<size_t>(grown) * sizeof(T*)));
        for (int32_t i = capacity; i < grown; ++i) slots[i] = nullptr;
        capacity = grown;
    }
    return count++;
}

template struct DsTable<CDS_List>;
template struct DsTable<CDS_Map>;
template struct DsTable<CDS_Grid>;
template struct DsTable<CDS_Stack>;
template struct DsTable<CDS_Queue>;
template struct DsTable<CDS_Priority>;

// ---- the lock ---------------------------------------------------------------------------------

namespace {
// Made while the program loads, when only one thread runs, and never destroyed: worker threads
// may still build result maps while the process exits. A lock made on first use could be made
// twice by two threads arriving together.
Mutex& DsMutex() {
    static Mutex* mutex = new Mutex("DsMutex");
    return *mutex;
}
// Calling DsMutex here forces the static lock to be built during program load.
[[maybe_unused]] const bool s_dsMutexMade = (DsMutex(), true);

double s_precision = kDsDefaultPrecision;
bool s_checks = true;
void (*s_freeAllHook)() = nullptr;
}  // namespace

void DsMutex_Lock() { DsMutex().Lock(); }
void DsMutex_Unlock() { DsMutex().Unlock(); }

// ---- precision and checks ---------------------------------------------------------------------

void Ds_SetPrecision(double precision) { s_precision = std::fabs(precision); }
double Ds_GetPrecision() { return s_precision; }

// Values that differ by no more than the ds precision come out as 0, so changing the precision
// changes what existing structures treat as equal.
int Ds_Compare(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, s_precision, 0); }

void DsChecks_Set(bool on) { s_checks = on; }
bool DsChecks_On() { return s_checks; }

// ---- creation, lookup, destruction ------------------------------------------------------------

namespace {
template <typename T>
int32_t StoreNew(DsTable<T>& table, T* structure) {
    const int32_t index = table.NewSlot();
    table.slots[index] = structure;
    return index;
}

template <typename T>
bool DestroyIn(DsTable<T>& table, int32_t index) {
    // The slot is emptied before the structure goes, so that nested destruction reaching it
    // again (a structure that owns itself) finds nothing to destroy.
    T* structure = table.Detach(index);
    // Deleting null does nothing, so an index without a live structure passes through here and
    // gives false.
    delete structure;
    return structure != nullptr;
}
}  // namespace

int32_t DsList_NewSlot() { return g_DsLists.NewSlot(); }

int32_t DsMap_NewSlot() {
    DsMutexHold hold;
    return g_DsMaps.NewSlot();
}

int32_t DsList_Store(CDS_List* list) { return StoreNew(g_DsLists, list); }

// One hold covers both the slot choice and the store. If the lock were dropped between them,
// another thread could be given the same slot while it is still null.
int32_t DsMap_Store(CDS_Map* map) {
    DsMutexHold hold;
    return StoreNew(g_DsMaps, map);
}

int32_t DsList_Create() { return DsList_Store(new CDS_List()); }

double DsMap_Create() {
    DsMutexHold hold;
    return StoreNew(g_DsMaps, new CDS_Map());
}

int32_t DsMap_CreateWithBuckets(int32_t n) {
    DsMutexHold hold;
    return StoreNew(g_DsMaps, new CDS_Map(n));
}

int32_t DsGrid_Create(int32_t width, int32_t height) {
    auto* grid = new CDS_Grid(width, height);  // a refused size leaves a 0 × 0 grid
    return StoreNew(g_DsGrids, grid);
}

int32_t DsStack_Create() { return StoreNew(g_DsStacks, new CDS_Stack()); }
int32_t DsQueue_Create() { return StoreNew(g_DsQueues, new CDS_Queue()); }
int32_t DsPriority_Create() { return StoreNew(g_DsPriorities, new CDS_Priority()); }

CDS_List* DsList_Find(int32_t index) { return g_DsLists.Find(index); }

CDS_Map* DsMap_Find(int32_t index) {
    DsMutexHold hold;
    // Testing against capacity gives the same answer as testing against count, because the slots
    // between the two are null.
    if (index < 0 || index >= g_DsMaps.capacity) return nullptr;
    return g_DsMaps.slots[index];
}

CDS_Grid* DsGrid_Find(int32_t index) { return g_DsGrids.Find(index); }
CDS_Stack* DsStack_Find(int32_t index) { return g_DsStacks.Find(index); }
CDS_Queue* DsQueue_Find(int32_t index) { return g_DsQueues.Find(index); }
CDS_Priority* DsPriority_Find(int32_t index) { return g_DsPriorities.Find(index); }

bool DsList_Destroy(int32_t index) { return DestroyIn(g_DsLists, index); }

// The lock stays held while the map is deleted. Maps nested in it are destroyed through this
// function again, which works because the lock is re-entrant.
bool DsMap_Destroy(int32_t index) {
    DsMutexHold hold;
    return DestroyIn(g_DsMaps, index);
}

bool DsGrid_Destroy(int32_t index) { return DestroyIn(g_DsGrids, index); }
bool DsStack_Destroy(int32_t index) { return DestroyIn(g_DsStacks, index); }
bool DsQueue_Destroy(int32_t index) { return DestroyIn(g_DsQueues, index); }
bool DsPriority_Destroy(int32_t index) { return DestroyIn(g_DsPriorities, index); }

// This is the live array, not a copy: it can hold nulls below *outCount, and a creation that grows
// the table may move it. The other pool getters work alike.
CDS_Stack** DsStack_GetPool(int32_t* outCount) {
    *outCount = g_DsStacks.count;
    return g_DsStacks.slots;
}
CDS_Queue** DsQueue_GetPool(int32_t* outCount) {
    *outCount = g_DsQueues.count;
    return g_DsQueues.slots;
}
CDS_Priority** DsPriority_GetPool(int32_t* outCount) {
    *outCount = g_DsPriorities.count;
    return g_DsPriorities.slots;
}
CDS_Grid** DsGrid_GetPool(int32_t* outCount) {
    *outCount = g_DsGrids.count;
    return g_DsGrids.slots;
}

// ---- nesting ----------------------------------------------------------------------------------

void Ds_DestroyNested(const ScriptValue& value) {
    // The number is converted before the marks are looked at, but it is used only when a mark is
    // set; an unmarked value destroys nothing.
    const int32_t index = ScriptValue_ToInt32(value);
    if (value.kind & KIND_MARK_MAP) {
        // The hold spans the lookup, the busy test and the destruction, so no other thread can
        // change the map table between them.
        DsMutexHold hold;
        CDS_Map* map = g_DsMaps.Find(index);
        if (map && !map->busy) DsMap_Destroy(index);
    } else if (value.kind & KIND_MARK_LIST) {
        CDS_List* list = g_DsLists.Find(index);
        if (list && !list->busy) DsList_Destroy(index);
    }
}

void Ds_CopyOwned(ScriptValue* destination, const ScriptValue& source) {
    *destination = source;
    if (!DsValue_IsMarked(source)) return;
    // The marks come off before the lookup, so each early return below leaves an index that owns
    // nothing. A marked 7 that names no live map is copied as a plain 7.
    destination->kind &= ~(KIND_MARK_MAP | KIND_MARK_LIST);
    const int32_t index = ScriptValue_ToInt32(source);
    // A structure already being copied further up owns itself through a cycle: the copy keeps a
    // plain index there instead of copying without end.
    if (source.kind & KIND_MARK_MAP) {
        CDS_Map* map = DsMap_Find(index);
        if (!map || map->busy) return;
        auto* copy = new CDS_Map(map->BucketCount());
        // The contents are copied before the new map gets its index, so structures nested inside
        // it take their slots first.
        copy->Assign(map);
        *destination = ScriptValue::Real(DsMap_Store(copy));
        // The assignment above replaced the whole value, mark included, so ownership has to be
        // marked again.
        destination->kind |= KIND_MARK_MAP;
    } else {
        CDS_List* list = DsList_Find(index);
        if (!list || list->busy) return;
        auto* copy = new CDS_List();
        copy->Assign(list);
        *destination = ScriptValue::Real(DsList_Store(copy));
        destination->kind |= KIND_MARK_LIST;
    }
}

// ---- shutdown ---------------------------------------------------------------------------------

void Ds_SetFreeAllHook(void (*hook)()) { s_freeAllHook = hook; }

void Ds_FreeAll() {
    DsMutexHold hold;
    // A structure that already went with its owner leaves an empty slot, and destroying that index
    // again only gives false. This lets the sweep run straight through each table in spite of
    // nesting.
    for (int32_t i = 0; i < g_DsMaps.count; ++i) DsMap_Destroy(i);
    for (int32_t i = 0; i < g_DsLists.count; ++i) DsList_Destroy(i);
    for (int32_t i = 0; i < g_DsStacks.count; ++i) DsStack_Destroy(i);
    for (int32_t i = 0; i < g_DsQueues.count; ++i) DsQueue_Destroy(i);
    for (int32_t i = 0; i < g_DsGrids.count; ++i) DsGrid_Destroy(i);
    for (int32_t i = 0; i < g_DsPriorities.count; ++i) DsPriority_Destroy(i);
    if (s_freeAllHook) s_freeAllHook();
}

// ---- collector roots --------------------------------------------------------------------------

namespace {
template <typename T>
void VisitTable(const DsTable<T>& table, DsObjectVisit visit, void* context) {
    // Slots below count can be empty after a destruction, hence the null test.
    for (int32_t i = 0; i < table.count; ++i) {
        if (table.slots[i]) table.slots[i]->VisitObjects(visit, context);
    }
}
}  // namespace

void Ds_VisitObjects(DsObjectVisit visit, void* context) {
    DsMutexHold hold;
    VisitTable(g_DsMaps, visit, context);
    VisitTable(g_DsLists, visit, context);
    VisitTable(g_DsStacks, visit, context);
    VisitTable(g_DsQueues, visit, context);
    VisitTable(g_DsGrids, visit, context);
    VisitTable(g_DsPriorities, visit, context);
}

// ---- services for other subsystems -----------------------------------------------------------

namespace {
int32_t CsvCreateGrid(int32_t width, int32_t height) {
    const int32_t index = DsGrid_Create(width, height);
    // The grid's real size shows whether the request was accepted. If 5 × 3 is refused, the grid
    // is 0 × 0, the widths differ and the caller gets -1 with no grid left behind.
    if (DsGrid_Find(index)->Width() == width && DsGrid_Find(index)->Height() == height) return index;
    DsGrid_Destroy(index);  // the size was refused
    return -1;
}

bool CsvGridExists(int32_t grid) { return DsGrid_Find(grid) != nullptr; }

void CsvSetCellText(int32_t grid, int32_t column, int32_t row, const char* text) {
    CDS_Grid* target = DsGrid_Find(grid);
    if (!target) return;
    ScriptValue value;
    ScriptValue_InitString(&value, text);
    target->SetCell(column, row, value);
    // The text value made here belongs to this function, so it is released once the cell has been
    // set.
    ScriptValue_Free(&value);
}

void CsvDestroyGrid(int32_t grid) { DsGrid_Destroy(grid); }

const CsvGridService kCsvGrids = {CsvCreateGrid, CsvGridExists, CsvSetCellText, CsvDestroyGrid};
}  // namespace

void Ds_Init() {
    g_RuntimeHooks.visitDataStructureObjects = Ds_VisitObjects;
    g_RuntimeHooks.initJsonObject = JS_InitJSON;
    // The service table has static storage, so the pointer stays valid for the rest of the
    // program.
    CSV_SetGridService(&kCsvGrids);
}
