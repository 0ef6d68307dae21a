#pragma once
// The object base: everything that carries script variables (instances, the global object, script
// locals, object-model objects, script references) is a VLObjectBase. Its variables live in a map
// from slot number to a 16-byte value cell taken from a block pool. Every object is entered in one
// object table, through which the collector finds it; freed plain objects are recycled.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"

class VLObjectBase;
class CScript;
struct CCode;

enum ObjectKind : int32_t {
    OBJECT_KIND_PLAIN = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_SCRIPTREF = 3,
};

constexpr uint8_t OBJECT_FLAG_EXTENSIBLE = 1;
constexpr uint8_t OBJECT_FLAG_DISPOSED = 2;  // its "dispose" method has been called
// A script call's locals: released without a look-up of a "dispose" method, which a scope never has
// (its outer scopes' variables are not its methods).
constexpr uint8_t OBJECT_FLAG_SCOPE = 4;

class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    // The value cell of a variable by slot number, created when missing.
    virtual ScriptValue* GetVarSlot(int32_t slot) = 0;
};

// Routine pointers the object model installs; only stored here.
using ObjectPropertyRoutine = void (*)();
// Stores the variables an object has but did not store when it was made.
using DeferredVariablesRoutine = void (*)(VLObjectBase* object);

using VariableMap = std::unordered_map<int32_t, ScriptValue*>;

// A variable's cell remembered by what reads it again and again (a decoded instruction), with the
// cell stamp of the object it was found in.
struct SlotCache {
    uint64_t stamp = 0;  // no object has stamp 0
    ScriptValue* cell = nullptr;
};

class VLObjectBase : public CInstanceBase {
public:
    VLObjectBase(int32_t slotCount, uint32_t defaultKind);
    ~VLObjectBase() override;

    ScriptValue* GetVarSlot(int32_t slot) override { return FindOrAllocSlot(slot); }
    // The cell of a map-stored variable, created (of the default kind) when missing.
    ScriptValue* FindOrAllocSlot(int32_t slot);
    // Lookup only; null when the object has no such variable.
    ScriptValue* FindSlot(int32_t slot);
    // The direct slot when the object has a slot array, else the map cell (created when missing).
    ScriptValue* SlotByIndex(int32_t slot);
    // The same as FindSlot and FindOrAllocSlot, through the cell index for the slots it covers: a
    // variable's cell, once found, is reached by its slot number without hashing.
    ScriptValue* FindIndexedSlot(int32_t slot) {
        if (static_cast<uint32_t>(slot) < static_cast<uint32_t>(cellIndexSize) && cellIndex[slot])
            return cellIndex[slot];
        return IndexCell(slot, FindSlot(slot));
    }
    ScriptValue* FindOrAllocIndexedSlot(int32_t slot) {
        if (static_cast<uint32_t>(slot) < static_cast<uint32_t>(cellIndexSize) && cellIndex[slot])
            return cellIndex[slot];
        return IndexCell(slot, FindOrAllocSlot(slot));
    }
    // FindIndexedSlot through a cache that one slot number's reads share: its cell while the object is
    // the one, in the same life, it was filled from; a miss looks the slot up and refills it. An
    // instance's cell index grows to take the cells found here, so that an instruction run over
    // many instances in turn finds each one's cell without hashing.
    ScriptValue* FindCachedSlot(int32_t slot, SlotCache* cache) {
        if (cache->stamp == cellStamp) return cache->cell;
        ScriptValue* cell = static_cast<uint32_t>(slot) < static_cast<uint32_t>(cellIndexSize) && cellIndex[slot]
                                ? cellIndex[slot]
                                : FindAndIndexSlot(slot);
        if (cell) *cache = {cellStamp, cell};
        return cell;
    }
    // Gives the object a cell index over slots 0 to count - 1 (none past kMaxIndexedSlots), empty.
    void IndexSlots(int32_t count);
    ScriptValue* GetOrAddSlotByName(const char* name);
    ScriptValue* GetSlotByName(const char* name);  // null for an unknown name
    bool HasVariable(const char* name);
    bool IsExtensible() const { return (flags & OBJECT_FLAG_EXTENSIBLE) != 0; }
    // True when variables may be read and written by slot number.
    bool DeclaresSlots() const { return slotCount > 0 || slots != nullptr; }
    // Stores the deferred variables, once. Whatever reads or changes the variable map directly,
    // rather than through the object model's own-property routine, calls it first (the slot
    // lookups do), so that it sees every variable the object has.
    void MakeDeferredVariables() {
        if (!deferredVariables) return;
        const DeferredVariablesRoutine routine = deferredVariables;
        deferredVariables = nullptr;
        routine(this);
    }

    // Property adders of the object model and instance construction; nothing on a non-extensible
    // object. Each replaces the variable's value and sets the cell's flag word.
    void AddString(const char* name, const char* text, uint32_t propertyFlags);
    void AddValue(const char* name, const ScriptValue* value, uint32_t propertyFlags);
    void AddInt(const char* name, int32_t value, uint32_t propertyFlags);
    void AddReal(const char* name, double value, uint32_t propertyFlags);
    void AddObject(const char* name, VLObjectBase* object, uint32_t propertyFlags);
    void AddPtr(const char* name, void* pointer, uint32_t propertyFlags);
    void AddBool(const char* name, bool value, uint32_t propertyFlags);

    // Frees every variable. Cells go to the chain given (the collector thread's) or, without one,
    // to the runtime-wide cell free list. keepMap keeps a small map for the object's next life.
    void FreeVariables(bool keepMap, ScriptValue** chainHead, ScriptValue** chainTail);

    ScriptValue* slots = nullptr;  // direct slot array; null for every object of this runner
    VLObjectBase* next = nullptr;  // recycled list and the collector thread's freed chain
    void* backLink = nullptr;
    VLObjectBase* prototype = nullptr;
    void* regexPattern = nullptr;  // owned by regular-expression objects
    void* regexExtra = nullptr;
    const char* className = nullptr;  // not owned
    ObjectPropertyRoutine getOwnProperty = nullptr;
    ObjectPropertyRoutine deleteProperty = nullptr;
    ObjectPropertyRoutine defineOwnProperty = nullptr;
    // Set by an object that stores some of its variables only when they are first needed (a String
    // object's characters, which its own-property routine answers until then).
    DeferredVariablesRoutine deferredVariables = nullptr;
    VariableMap* variables = nullptr;
    // The cells of map-stored variables by slot number, filled as they are found. Map cells never
    // move while the object lives, and freeing the variables empties the index. Its array is kept
    // for the object's next life.
    ScriptValue** cellIndex = nullptr;
    int32_t cellIndexSize = 0;
    int32_t cellIndexCapacity = 0;
    // Taken afresh from one runtime-wide count when the object is made and whenever its cells go
    // (FreeVariables): no two objects, nor two lives of one object, share a stamp. Cells are never
    // taken out of the map otherwise, so a cell found under a stamp stays the variable's while the
    // object keeps it.
    uint64_t cellStamp = 0;
    static constexpr int32_t kMaxIndexedSlots = 1024;
    int32_t slotCount = 0;
    uint8_t flags = OBJECT_FLAG_EXTENSIBLE;
    int32_t slotCapacity = 0;
    uint32_t visitStamp = 0;
    uint32_t lastMark = 0;
    int32_t generation = 0;
    uint32_t touched = 0;
    int32_t tableIndex = -1;
    int32_t objectKind = OBJECT_KIND_PLAIN;
    uint32_t defaultKind = VALUE_UNSET;
    int32_t spare = 0;

private:
    ScriptValue* PrepareAdd(const char* name, uint32_t propertyFlags);
    // FindSlot, the cell then entered in the cell index, which an instance's grows to cover.
    ScriptValue* FindAndIndexSlot(int32_t slot);
    ScriptValue* IndexCell(int32_t slot, ScriptValue* cell) {
        if (cell && static_cast<uint32_t>(slot) < static_cast<uint32_t>(cellIndexSize)) cellIndex[slot] = cell;
        return cell;
    }
};

// A function object (object kind 3): a script function, a native built-in or a bound function.
class CScriptRef : public VLObjectBase {
public:
    CScriptRef();
    ~CScriptRef() override;

    intptr_t word = 0;                  // the built-in table index of a reference made for a built-in's name
    CScript* script = nullptr;          // the code to run; null for native functions
    TRoutine nativeFunction = nullptr;  // the built-in the reference stands for
    ScriptValue scope;                  // the locals object of the call that made the function; unset when none
    ScriptValue boundSelf;              // an object here replaces the caller's self; unset when none
    CCode* code = nullptr;              // the script's code unit
    // (function, value) -> 0 no, 1 yes, 2 the function's prototype slot holds no object.
    int (*hasInstance)(CScriptRef* function, const ScriptValue* value) = nullptr;
    // Called as (result, the function as self, other, argument count, arguments); null: not constructible.
    TRoutine construct = nullptr;
    // The "length" it was made with, when that property can never change (-1: read the property).
    int32_t fixedLength = -1;
};

// Object table: every object made here, every instance and every script reference.
struct ObjectTable {
    VLObjectBase** entries = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;     // live entries
    int32_t nextFree = 0;  // where the search for an empty entry starts
};
extern ObjectTable g_ObjectTable;

// Puts the table at its start-up capacity of 128 (only when it has none yet).
void ObjectTable_Init();
// Back to no table at all, as at start-up; objects still entered lose their entry.
void ObjectTable_Release();
int32_t ObjectTable_Add(VLObjectBase* object);
void ObjectTable_Remove(VLObjectBase* object);

// Makes or recycles a plain object and enters it in the object table.
VLObjectBase* VLObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool withSlots);
// Called before every object is made (plain objects and script references), when set. Tests of
// native routines, and start-up under the collection test seam, set it to collect at each
// allocation; a player's game leaves it unset.
extern void (*g_ObjectAllocationProbe)();
// Releases an object: a script reference is deleted; any other is taken out of the table, its
// dispose method run (plain objects, while dispose calls are enabled), its variables freed, and
// it goes to the recycled list.
void VLObjectBase_Free(VLObjectBase* object, bool keepMap);
// Deletes every recycled object (shutdown).
void VLObjectBase_DeleteRecycled();
VLObjectBase* VLObjectBase_RecycledHead();
// Puts a chain of freed objects (linked through next, head to tail) on the recycled list.
void VLObjectBase_PushRecycled(VLObjectBase* head, VLObjectBase* tail);
// Cleared while the collector tears everything down at shutdown.
extern bool g_DisposeCallsEnabled;

// The cell pool of map-stored variables.
struct ScriptValuePoolStats {
    int32_t blocks;
    int32_t freeCells;
    int32_t usedCells;
};
ScriptValuePoolStats ScriptValuePool_Stats();
constexpr size_t SCRIPT_VALUE_POOL_BLOCK_BYTES = 1048600;
constexpr int32_t SCRIPT_VALUE_POOL_BLOCK_CELLS = 65535;
// Returns a chain of cells (linked through their first word) to the runtime-wide free list.
void ScriptValueCells_Splice(ScriptValue* head, ScriptValue* tail);
