#pragma once
// What the six kinds of data structure share: the tables that turn a script's small integer index
// into a structure, the ds precision with which structures compare numbers, the "DsMutex" lock,
// the nesting marks through which a list or map owns other lists and maps, and the shutdown sweep.
//
// Tables: a new structure takes the lowest empty slot of its kind's table, else the next slot
// (the table grows by 16). Indices of different kinds are unrelated. Only the map table is used
// by worker threads (asynchronous results); its slot allocation and lookups hold "DsMutex".

#include <cstdint>

#include "Files/Code/ScriptValue.h"

class CDS_List;
class CDS_Map;
class CDS_Grid;
class CDS_Stack;
class CDS_Queue;
class CDS_Priority;

// One kind's table: slot i holds the structure with index i, or null. count is the number of
// slots ever handed out and never decreases; slots from count up to capacity are null.
template <typename T>
struct DsTable {
    int32_t capacity = 0;
    T** slots = nullptr;
    int32_t count = 0;

    // The slot rule: the first null slot below count, else count (growing by 16 when full).
    int32_t NewSlot();
    // The live structure with that index, or null.
    T* Find(int32_t index) const { return (index >= 0 && index < count) ? slots[index] : nullptr; }
    // Empties a slot and hands its structure over (null when none lives there).
    T* Detach(int32_t index) {
        T* structure = Find(index);
        if (structure) slots[index] = nullptr;
        return structure;
    }
};

extern DsTable<CDS_List> g_DsLists;
extern DsTable<CDS_Map> g_DsMaps;
extern DsTable<CDS_Grid> g_DsGrids;
extern DsTable<CDS_Stack> g_DsStacks;
extern DsTable<CDS_Queue> g_DsQueues;
extern DsTable<CDS_Priority> g_DsPriorities;

// "DsMutex": re-entrant; it exists from program load on, before any thread can lock it.
void DsMutex_Lock();
void DsMutex_Unlock();
class DsMutexHold {
public:
    DsMutexHold() { DsMutex_Lock(); }
    ~DsMutexHold() { DsMutex_Unlock(); }
    DsMutexHold(const DsMutexHold&) = delete;
    DsMutexHold& operator=(const DsMutexHold&) = delete;
};

// Precision: every comparison a structure makes treats numbers this close as equal (1e-8 at start).
// The precision a game starts with.
constexpr double kDsDefaultPrecision = 0.00000001;
void Ds_SetPrecision(double precision);  // stores |precision|
double Ds_GetPrecision();
// Negative, 0 or positive, with the ds precision; 0 is what "equal" means for every structure.
int Ds_Compare(const ScriptValue& a, const ScriptValue& b);

// The checks switch (on at start): while it is off the compiled grid accessors skip their messages.
void DsChecks_Set(bool on);
bool DsChecks_On();

// Slots. Maps take theirs under "DsMutex"; the others are main-thread only.
int32_t DsList_NewSlot();
int32_t DsMap_NewSlot();

// Creation: each returns the new structure's index.
int32_t DsList_Create();
double DsMap_Create();                       // 256 buckets; slot and store under one lock hold
int32_t DsMap_CreateWithBuckets(int32_t n);  // fewer than one bucket means one
int32_t DsGrid_Create(int32_t width, int32_t height);
int32_t DsStack_Create();
int32_t DsQueue_Create();
int32_t DsPriority_Create();
// Stores a structure that was built first (the JSON reader's order) and returns its index.
int32_t DsList_Store(CDS_List* list);
int32_t DsMap_Store(CDS_Map* map);

// Lookups: the live structure or null. The map's is read under "DsMutex".
CDS_List* DsList_Find(int32_t index);
CDS_Map* DsMap_Find(int32_t index);
CDS_Grid* DsGrid_Find(int32_t index);
CDS_Stack* DsStack_Find(int32_t index);
CDS_Queue* DsQueue_Find(int32_t index);
CDS_Priority* DsPriority_Find(int32_t index);

// Destruction: frees the structure (and, for lists and maps, what it owns through nesting marks)
// and empties its slot. False when the index names no live structure.
bool DsList_Destroy(int32_t index);
bool DsMap_Destroy(int32_t index);
bool DsGrid_Destroy(int32_t index);
bool DsStack_Destroy(int32_t index);
bool DsQueue_Destroy(int32_t index);
bool DsPriority_Destroy(int32_t index);

// The slot arrays, for the collector, the debugger link and the loaders that fill grids.
CDS_Stack** DsStack_GetPool(int32_t* outCount);
CDS_Queue** DsQueue_GetPool(int32_t* outCount);
CDS_Priority** DsPriority_GetPool(int32_t* outCount);
CDS_Grid** DsGrid_GetPool(int32_t* outCount);

// Nested destruction of one stored value: a number marked as a map or list index destroys that
// structure, depth first. An index that names no live structure, or a structure that is being
// cleared right now (a list that holds its own index), is skipped.
void Ds_DestroyNested(const ScriptValue& value);
// Deep copy of one stored value for Assign: a marked index gets a copy of the structure it names,
// stored under a new index with the same mark; a mark that names nothing live is dropped. So two
// copies never own one nested structure.
void Ds_CopyOwned(ScriptValue* destination, const ScriptValue& source);

// Shutdown: destroys every structure, maps first, then lists, stacks, queues, grids and priority
// queues. The tables keep their counts and capacities. The hook, when set, runs last (the owner of
// async_load resets the indices it holds).
void Ds_FreeAll();
void Ds_SetFreeAllHook(void (*hook)());

// Collector roots: calls visit once for the object of every object or accessor value that a live
// structure holds, table by table (maps, lists, stacks, queues, grids, priority queues), under
// "DsMutex". Its signature is the collector's root-visit hook.
using DsObjectVisit = void (*)(VLObjectBase* object, void* context);
void Ds_VisitObjects(DsObjectVisit visit, void* context);

// Start-up: installs Ds_VisitObjects as the collector's data-structure root hook and the grids
// that the CSV loader fills.
void Ds_Init();
