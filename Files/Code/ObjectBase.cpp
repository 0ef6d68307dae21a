/*
 * Stores script variables and runs the life cycle of the objects that carry them.
 * VLObjectBase_Alloc takes an object from the recycled list or makes one, enters it in the object
 * table and reports it to the collector; variable look-ups then find or create 16-byte cells in
 * the object's map, and VLObjectBase_Free undoes this and puts a plain object back on the list.
 * Cells come from a free list and, when that is empty, from pool blocks. Both free lists are plain
 * links without a lock; whole chains gathered elsewhere are joined to them in one step by
 * ScriptValueCells_Splice and VLObjectBase_PushRecycled.
 */
#include "Files/Code/ObjectBase.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RuntimeHooks.h"
#include "Platform/MemoryManager.h"

ObjectTable g_ObjectTable;
bool g_DisposeCallsEnabled = true;
void (*g_ObjectAllocationProbe)() = nullptr;

namespace {

// Value cells: carved from large blocks, never returned to the memory manager. Freed cells wait on
// a runtime-wide free list, linked through their first word, that is used before the pool.
struct PoolBlock {
    PoolBlock* next;
};

struct ScriptValuePool {
    PoolBlock* blocks = nullptr;
    int32_t blockCount = 0;
    ScriptValue* freeChain = nullptr;
    int32_t freeCells = 0;
    int32_t usedCells = 0;
};

ScriptValuePool g_pool;
ScriptValue* g_freeCells = nullptr;  // the runtime-wide free list
VLObjectBase* g_recycled = nullptr;

// Objects are made and freed on the collector's thread too.
std::atomic<uint64_t> g_cellStamps{0};
// The first stamp is 1, which leaves 0 for an empty SlotCache. Relaxed order is enough, since a
// stamp has to be unique and orders no other memory.
uint64_t NewCellStamp() { return g_cellStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

// The link overwrites the cell's first word, so a value must be released before its cell is
// chained, and whoever takes a cell sets its kind, flags and value anew.
ScriptValue*& NextCell(ScriptValue* cell) { return *reinterpret_cast<ScriptValue**>(cell); }

void Pool_Grow() {
    auto* raw = static_cast<uint8_t*>(Mem_Alloc(SCRIPT_VALUE_POOL_BLOCK_BYTES));
    std::memset(raw, 0x78, SCRIPT_VALUE_POOL_BLOCK_BYTES);
    auto* block = reinterpret_cast<PoolBlock*>(raw);
    block->next = g_pool.blocks;
    g_pool.blocks = block;
    ++g_pool.blockCount;
    // The first cell starts at the first 16-byte boundary at least 24 bytes into the block.
    uintptr_t first = (reinterpret_cast<uintptr_t>(raw) + 24 + 15) & ~uintptr_t(15);
    // For a block at a multiple of 16 the start is 32 bytes in: 24 + 15 = 39, rounded down. 65535
    // cells of 16 bytes then end at 1048592, within the 1048600 allocated.
    auto* cells = reinterpret_cast<ScriptValue*>(first);
    for (int32_t i = SCRIPT_VALUE_POOL_BLOCK_CELLS - 1; i >= 0; --i) {
        NextCell(&cells[i]) = g_pool.freeChain;
        g_pool.freeChain = &cells[i];
    }
    g_pool.freeCells += SCRIPT_VALUE_POOL_BLOCK_CELLS;
}

ScriptValue* TakeCell() {
    ScriptValue* cell = g_freeCells;
    if (cell) {
        g_freeCells = NextCell(cell);
        return cell;
    }
    if (!g_pool.freeChain) Pool_Grow();
    cell = g_pool.freeChain;
    g_pool.freeChain = NextCell(cell);
    --g_pool.freeCells;
    // Counts cells ever carved from the pool: ReturnCell does not lower it, so usedCells and
    // freeCells together equal blockCount times 65535.
    ++g_pool.usedCells;
    return cell;
}

void ReturnCell(ScriptValue* cell) {
    NextCell(cell) = g_freeCells;
    g_freeCells = cell;
}

void FreeCellContents(ScriptValue* cell) {
    ScriptValue_Free(cell);
    cell->kind = VALUE_UNDEFINED;
    cell->flags = 0;
    cell->v64 = 0;
}

}  // namespace

ScriptValuePoolStats ScriptValuePool_Stats() { return {g_pool.blockCount, g_pool.freeCells, g_pool.usedCells}; }

// The chain must be linked from head to tail already; just the tail's link is written, so the cost
// does not grow with its length.
void ScriptValueCells_Splice(ScriptValue* head, ScriptValue* tail) {
    if (!head || !tail) return;
    NextCell(tail) = g_freeCells;
    g_freeCells = head;
}

// slotCapacity is set although no slot array exists yet, so it is meaningful as an array length
// just while slots is not null.
VLObjectBase::VLObjectBase(int32_t slotCount, uint32_t defaultKind)
    : cellStamp(NewCellStamp()), slotCount(slotCount), slotCapacity(slotCount), defaultKind(defaultKind) {
    lastMark = GC_CollectionNumber();
    touched = lastMark;
}

VLObjectBase::~VLObjectBase() {
    Mem_Free(cellIndex);
    cellIndex = nullptr;
    cellIndexSize = 0;
    if (variables) {
        for (auto& [slot, cell] : *variables) {
            FreeCellContents(cell);
            ReturnCell(cell);
        }
        delete variables;
        variables = nullptr;
    }
    if (slots) {
        for (int32_t i = 0; i < slotCapacity; ++i) ScriptValue_Free(&slots[i]);
        Mem_Free(slots);
        slots = nullptr;
    }
    // The regular-expression blocks belong to the object model, which frees them through its own
    // hooks before the object goes; here they are only forgotten.
    regexPattern = nullptr;
    regexExtra = nullptr;
}

ScriptValue* VLObjectBase::FindOrAllocSlot(int32_t slot) {
    MakeDeferredVariables();
    if (!variables) {
        variables = new VariableMap(8);
        spare = 0;
    }
    auto found = variables->find(slot);
    if (found != variables->end()) return found->second;
    ScriptValue* cell = TakeCell();
    // A new variable starts as the default kind; when that is unset, HasVariable keeps answering
    // false until a value is stored.
    cell->kind = defaultKind;
    cell->v64 = 0;
    cell->flags = 0;
    variables->emplace(slot, cell);
    return cell;
}

ScriptValue* VLObjectBase::FindSlot(int32_t slot) {
    MakeDeferredVariables();
    if (!variables) {
        variables = new VariableMap(8);
        spare = 0;
    }
    auto found = variables->find(slot);
    return found == variables->end() ? nullptr : found->second;
}

// The count is held between 0 and 1024: -5 gives 0, 5000 gives 1024. A larger array replaces the
// old one without a copy, because the index is emptied anyway and refills as cells are found.
void VLObjectBase::IndexSlots(int32_t count) {
    count = count < 0 ? 0 : count > kMaxIndexedSlots ? kMaxIndexedSlots : count;
    if (count > cellIndexCapacity) {
        Mem_Free(cellIndex);
        cellIndex = static_cast<ScriptValue**>(Mem_Alloc(sizeof(ScriptValue*) * static_cast<size_t>(count)));
        cellIndexCapacity = count;
    }
    if (count > 0) std::memset(cellIndex, 0, sizeof(ScriptValue*) * static_cast<size_t>(count));
    cellIndexSize = count;
}

ScriptValue* VLObjectBase::FindAndIndexSlot(int32_t slot) {
    ScriptValue* cell = FindSlot(slot);
    // Growing is for an instance's found cell past the current end. Slots already covered go
    // through IndexCell, which also leaves out a missing cell and slots outside the index.
    if (!cell || objectKind != OBJECT_KIND_INSTANCE || slot < cellIndexSize || slot < 0 || slot >= kMaxIndexedSlots)
        return IndexCell(slot, cell);
    // Instances share one numbering of their variables: the index grows to the slot, its array
    // doubling, and its new entries start empty.
    const int32_t size = slot + 1;
    if (size > cellIndexCapacity) {
        // From capacity 0, slot 5 gives 16; from 16, slot 40 gives 41, more than the doubled 32;
        // from 600, slot 700 gives 1200, cut to 1024.
        const int32_t capacity = std::min(kMaxIndexedSlots, std::max({size, 2 * cellIndexCapacity, 16}));
        auto* grown = static_cast<ScriptValue**>(Mem_Alloc(sizeof(ScriptValue*) * static_cast<size_t>(capacity)));
        if (cellIndexSize > 0) std::memcpy(grown, cellIndex, sizeof(ScriptValue*) * static_cast<size_t>(cellIndexSize));
        Mem_Free(cellIndex);
        cellIndex = grown;
        cellIndexCapacity = capacity;
    }
    // The array outlives the object's variables, so entries past the old size can be pointers from
    // an earlier life and must be cleared before the size covers them.
    std::memset(cellIndex + cellIndexSize, 0, sizeof(ScriptValue*) * static_cast<size_t>(size - cellIndexSize));
    cellIndexSize = size;
    cellIndex[slot] = cell;
    return cell;
}

// A slot outside the array falls through to the map, so an object with an array can hold map cells
// as well.
ScriptValue* VLObjectBase::SlotByIndex(int32_t slot) {
    if (slots && slot >= 0 && slot < slotCapacity) return &slots[slot];
    return FindOrAllocSlot(slot);
}

ScriptValue* VLObjectBase::GetOrAddSlotByName(const char* name) {
    return SlotByIndex(Variable_FindOrAddName(this, name));
}

ScriptValue* VLObjectBase::GetSlotByName(const char* name) {
    int32_t slot = Variable_FindName(this, name);
    // A known name whose variable this object lacks still gets a cell here; HasVariable is the
    // test that creates none.
    return slot < 0 ? nullptr : SlotByIndex(slot);
}

bool VLObjectBase::HasVariable(const char* name) {
    MakeDeferredVariables();
    if (!variables) return false;
    int32_t slot = Variable_FindName(this, name);
    if (slot < 0) return false;
    auto found = variables->find(slot);
    return found != variables->end() && found->second->Kind() != VALUE_UNSET;
}

ScriptValue* VLObjectBase::PrepareAdd(const char* name, uint32_t propertyFlags) {
    if (!IsExtensible()) return nullptr;
    ScriptValue* cell = SlotByIndex(Variable_FindOrAddName(this, name));
    // The old value goes before its bits are overwritten. The kind is left for the caller, who
    // must set it before anything reads the cell.
    ScriptValue_Free(cell);
    cell->v64 = 0;
    cell->flags = propertyFlags;
    return cell;
}

void VLObjectBase::AddString(const char* name, const char* text, uint32_t propertyFlags) {
    if (ScriptValue* cell = PrepareAdd(name, propertyFlags)) {
        cell->kind = VALUE_STRING;
        cell->str = RefString_FromText(text);
    }
}

// The value must not point at the variable's own cell, because PrepareAdd has emptied that cell
// before the copy.
void VLObjectBase::AddValue(const char* name, const ScriptValue* value, uint32_t propertyFlags) {
    if (ScriptValue* cell = PrepareAdd(name, propertyFlags)) {
        // The copy's write barrier names this object as the container.
        ContextStackScope container(this);
        cell->kind = VALUE_UNDEFINED;
        *cell = *value;
        cell->flags = propertyFlags;
    }
}

void VLObjectBase::AddInt(const char* name, int32_t value, uint32_t propertyFlags) {
    AddReal(name, static_cast<double>(value), propertyFlags);
}

void VLObjectBase::AddReal(const char* name, double value, uint32_t propertyFlags) {
    if (ScriptValue* cell = PrepareAdd(name, propertyFlags)) {
        cell->kind = VALUE_REAL;
        cell->real = value;
    }
}

void VLObjectBase::AddObject(const char* name, VLObjectBase* object, uint32_t propertyFlags) {
    if (ScriptValue* cell = PrepareAdd(name, propertyFlags)) {
        cell->kind = VALUE_OBJECT;
        cell->obj = object;
        // The pointer is stored directly, with no copy to run the barrier, so it is called here;
        // otherwise a young object held just by an older one could be missed by a young
        // collection.
        GC_WriteBarrier(this, object);
    }
}

void VLObjectBase::AddPtr(const char* name, void* pointer, uint32_t propertyFlags) {
    if (ScriptValue* cell = PrepareAdd(name, propertyFlags)) {
        cell->kind = VALUE_PTR;
        cell->ptr = pointer;
    }
}

void VLObjectBase::AddBool(const char* name, bool value, uint32_t propertyFlags) {
    if (ScriptValue* cell = PrepareAdd(name, propertyFlags)) {
        cell->kind = VALUE_BOOL;
        cell->real = value ? 1.0 : 0.0;
    }
}

void VLObjectBase::FreeVariables(bool keepMap, ScriptValue** chainHead, ScriptValue** chainTail) {
    cellIndexSize = 0;           // the cells it names go with the variables
    cellStamp = NewCellStamp();  // and so do those that caches hold
    if (slots) {
        for (int32_t i = 0; i < slotCapacity; ++i) FreeCellContents(&slots[i]);
        Mem_Free(slots);
        slots = nullptr;
        slotCapacity = 0;
        slotCount = 0;
    }
    if (variables) {
        for (auto& [slot, cell] : *variables) {
            FreeCellContents(cell);
            if (chainHead) {
                NextCell(cell) = *chainHead;
                // The first cell pushed onto an empty chain is its end: cells A, B, C leave head C
                // and tail A. A chain that already has cells keeps its tail, so several objects
                // can share one.
                if (!*chainHead && chainTail) *chainTail = cell;
                *chainHead = cell;
            } else {
                ReturnCell(cell);
            }
        }
        // Clearing keeps the map itself for the next life; a map of 9 or more variables is
        // deleted, so idle objects do not hold large tables.
        if (keepMap && variables->size() <= 8) {
            variables->clear();
        } else {
            delete variables;
            variables = nullptr;
        }
    }
    regexPattern = nullptr;
    regexExtra = nullptr;
    prototype = nullptr;
}

CScriptRef::CScriptRef() : VLObjectBase(0, VALUE_UNSET) {
    objectKind = OBJECT_KIND_SCRIPTREF;
    scope.kind = VALUE_UNSET;
    boundSelf.kind = VALUE_UNSET;
}

CScriptRef::~CScriptRef() {
    ScriptValue_Free(&scope);
    ScriptValue_Free(&boundSelf);
}

void ObjectTable_Init() {
    if (g_ObjectTable.capacity > 0) return;
    g_ObjectTable.capacity = 128;
    g_ObjectTable.entries = static_cast<VLObjectBase**>(Mem_Alloc(sizeof(VLObjectBase*) * 128));
}

void ObjectTable_Release() {
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        if (g_ObjectTable.entries[i]) g_ObjectTable.entries[i]->tableIndex = -1;
    }
    Mem_Free(g_ObjectTable.entries);
    g_ObjectTable = ObjectTable{};
}

int32_t ObjectTable_Add(VLObjectBase* object) {
    ObjectTable& table = g_ObjectTable;
    if (table.capacity == 0) ObjectTable_Init();
    if (table.count >= table.capacity) {
        int32_t grown = table.capacity + table.capacity / 2;
        table.entries = static_cast<VLObjectBase**>(Mem_ReAlloc(table.entries, sizeof(VLObjectBase*) * grown));
        // Reallocation leaves the added part unset, and an entry counts as free just when it is
        // null.
        std::memset(table.entries + table.capacity, 0, sizeof(VLObjectBase*) * (grown - table.capacity));
        table.capacity = grown;
    }
    // The search starts at nextFree and wraps round. As count is below capacity here, it meets an
    // empty entry within one turn.
    for (int32_t step = 0; step < table.capacity; ++step) {
        int32_t i = (table.nextFree + step) % table.capacity;
        if (!table.entries[i]) {
            table.entries[i] = object;
            ++table.count;
            table.nextFree = i;
            object->tableIndex = i;
            return i;
        }
    }
    return -1;
}

void ObjectTable_Remove(VLObjectBase* object) {
    int32_t i = object->tableIndex;
    // Makes a repeated removal do nothing, and keeps an object with a stale index from clearing
    // another's entry.
    if (i < 0 || i >= g_ObjectTable.capacity || g_ObjectTable.entries[i] != object) return;
    g_ObjectTable.entries[i] = nullptr;
    if (i < g_ObjectTable.nextFree) g_ObjectTable.nextFree = i;
    --g_ObjectTable.count;
    object->tableIndex = -1;
    // A freed object must not stay a root: the next collection would mark freed memory.
    GC_RemoveFromRootSets(object);
}

VLObjectBase* VLObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlots) {
    // The probe may collect and so change the recycled list; its head is therefore read after the
    // call.
    if (g_ObjectAllocationProbe) g_ObjectAllocationProbe();
    VLObjectBase* object = g_recycled;
    if (object) {
        g_recycled = object->next;
        object->next = nullptr;
        if (object->slotCapacity < slotCount) {
            if (withSlots) {
                object->slots = static_cast<ScriptValue*>(
                    Mem_ReAlloc(object->slots, sizeof(ScriptValue) * static_cast<size_t>(slotCount)));
            }
            object->slotCapacity = slotCount;
        }
        object->slotCount = slotCount;
        object->defaultKind = defaultKind;
        // A recycled object still carries its last life's kind and flags, the disposed flag among
        // them.
        object->objectKind = OBJECT_KIND_PLAIN;
        object->flags = OBJECT_FLAG_EXTENSIBLE;
        if (defaultKind != VALUE_UNDEFINED && object->slots) {
            for (int32_t i = 0; i < object->slotCapacity; ++i) object->slots[i].kind = defaultKind;
        }
    } else {
        object = new VLObjectBase(slotCount, defaultKind);
    }
    if (withSlots && !object->slots && slotCount > 0) {
        object->slots = static_cast<ScriptValue*>(Mem_Alloc(sizeof(ScriptValue) * static_cast<size_t>(slotCount)));
        object->slotCapacity = slotCount;  // a recycled object may remember a larger map-only capacity
        for (int32_t i = 0; i < slotCount; ++i) object->slots[i].kind = defaultKind;
    }
    ObjectTable_Add(object);
    object->generation = 0;
    object->touched = GC_CollectionNumber();
    GC_NoteNewObject(object);
    return object;
}

void VLObjectBase_Free(VLObjectBase* object, bool keepMap) {
    if (!object) return;
    if (object->objectKind == OBJECT_KIND_SCRIPTREF) {
        ObjectTable_Remove(object);
        delete object;
        return;
    }
    if (object->tableIndex >= 0) {
        ObjectTable_Remove(object);
        object->generation = 0;
    }
    if (object->objectKind == OBJECT_KIND_PLAIN && !object->slots && !(object->flags & OBJECT_FLAG_SCOPE) &&
        g_DisposeCallsEnabled) {
        // Runs while the variables are still there for the method to read, but after the object
        // has left the table.
        ScriptValue dispose;
        if (g_RuntimeHooks.findDispose(object, &dispose)) g_RuntimeHooks.callFunction(object, &dispose);
    }
    object->className = nullptr;
    object->prototype = nullptr;
    object->deferredVariables = nullptr;  // a freed object's variables go unmade
    object->FreeVariables(keepMap, nullptr, nullptr);
    object->next = g_recycled;
    g_recycled = object;
    object->backLink = nullptr;
}

VLObjectBase* VLObjectBase_RecycledHead() { return g_recycled; }

void VLObjectBase_PushRecycled(VLObjectBase* head, VLObjectBase* tail) {
    if (!head || !tail) return;
    tail->next = g_recycled;
    g_recycled = head;
}

void VLObjectBase_DeleteRecycled() {
    while (g_recycled) {
        VLObjectBase* object = g_recycled;
        // The link is read before the object that holds it is deleted.
        g_recycled = object->next;
        delete object;
    }
}
