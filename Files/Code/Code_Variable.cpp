/*
 * Translates between variable names and numeric ids. Built-ins have ids below VARIABLE_SLOT_BASE;
 * globals, instance variables, locals and run-time names each use the base plus a slot, so an id
 * alone does not tell its list and callers pass a kind or scope with it. Globals are found by
 * scanning their list, instance names through a hash index that has to be kept in step with
 * theirs. Variable_InitNameTables empties all of these before a game's names are entered, and the
 * object-model switch moves the global object's names over to the instance list.
 */
#include "Files/Code/Code_Variable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/BuiltinVariableTable.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/StringHashMap.h"
#include "Platform/MemoryManager.h"

VLObjectBase* g_GlobalObject = nullptr;

namespace {

// Stands in until an interpreter installs its own, so Variable_LookupName can call the pointer
// unchecked; the null name simply finds no locals.
const char* NoRunningCode() { return nullptr; }

constexpr const char* kUnknownVariable = "<unknown variable>";

using LocalNames = LocalNameTable;

NameList g_globalNames;
NameList g_instanceNames;
StringHashMap* g_instanceIndex = nullptr;
std::vector<char*> g_instanceIndexKeys;  // the index's keys, owned here
std::vector<LocalNames> g_localNames;
std::vector<char*> g_runtimeNames;
int32_t g_bytecodeVersion = 17;
bool g_objectModel = false;

// Lets a name be indexed even before Variable_InitNameTables has run.
void EnsureInstanceIndex() {
    if (!g_instanceIndex) g_instanceIndex = new StringHashMap(128);
}

void IndexInstanceName(const char* name, int32_t index) {
    EnsureInstanceIndex();
    char* key = String_Duplicate(name);
    g_instanceIndexKeys.push_back(key);
    g_instanceIndex->Insert(key, index);
}

// With the object model the global object names its properties from the instance names, while a
// game's global variable n is its slot n. The global's name takes instance slot n too (when no
// instance variable of the file holds it already), so the names the standard objects add at
// start-up, which take the free instance slots, never take a global's slot, and the global read
// by name is the one its id reads.
void HoldGlobalSlot(const char* name, int32_t index) {
    if (index >= g_instanceNames.capacity) g_instanceNames.SetCapacity(index + 1);
    if (!g_instanceNames.entries[index]) {
        g_instanceNames.entries[index] = String_Duplicate(name);
        if (g_instanceNames.count < index + 1) g_instanceNames.count = index + 1;
    }
    // A name already in the index keeps its slot there, so a global never redirects an instance
    // variable of the same name.
    if (!g_instanceIndex || g_instanceIndex->Find(name) < 0) IndexInstanceName(name, index);
}

void FreeRuntimeNames() {
    for (char* name : g_runtimeNames) Mem_Free(name);
    g_runtimeNames.clear();
}

// While no global object exists, a null object compares equal to it and so also uses the global
// list.
bool UsesGlobalList(VLObjectBase* object) { return object == g_GlobalObject && !g_objectModel; }

// The returned pointer lasts only until the local-name tables are next cleared or loaded.
const LocalNames* FindLocals(const char* scriptName) {
    if (!scriptName) return nullptr;
    for (const LocalNames& table : g_localNames) {
        if (table.scriptName == scriptName) return &table;
    }
    return nullptr;
}

}  // namespace

const char* (*g_RunningCodeName)() = NoRunningCode;

void NameList::SetCapacity(int32_t n) {
    if (n == capacity) return;
    if (n <= 0) {
        Clear();
        return;
    }
    // Shrinking frees the names that fall off the end, before the array that holds them is cut.
    for (int32_t i = n; i < capacity; ++i) Mem_Free(entries[i]);
    entries = static_cast<char**>(Mem_ReAlloc(entries, sizeof(char*) * static_cast<size_t>(n)));
    // New entries must be null: that is how a free slot is recognised, and Clear frees every entry
    // up to the capacity.
    if (n > capacity) std::memset(entries + capacity, 0, sizeof(char*) * static_cast<size_t>(n - capacity));
    capacity = n;
    // Going from capacity 8 with 6 names to capacity 4 leaves count at 4 and filledBelow at no
    // more than 4, so neither points past the array.
    if (count > capacity) count = capacity;
    if (filledBelow > count) filledBelow = count;
}

const char* NameList::Get(int32_t index) const { return (index < 0 || index >= capacity) ? nullptr : entries[index]; }

// The list takes ownership of the text, which must come from the memory manager because Clear
// frees it there. With entries {null, "a", null} and count 3, the first text goes to slot 0, the
// second to slot 2 and the third is appended at 3; filledBelow spares each search the part already
// known to be full.
int32_t NameList::AddInFreeSlot(char* text) {
    for (int32_t i = filledBelow; i < count; ++i) {
        if (!entries[i]) {
            entries[i] = text;
            filledBelow = i + 1;
            return i;
        }
    }
    // Capacity 8 grows by the step to 16, while 24 grows by half to 36.
    if (count >= capacity) SetCapacity(capacity + std::max(growStep, capacity / 2));
    entries[count] = text;
    filledBelow = count + 1;
    return count++;
}

void NameList::Clear() {
    for (int32_t i = 0; i < capacity; ++i) Mem_Free(entries[i]);
    Mem_Free(entries);
    entries = nullptr;
    capacity = 0;
    count = 0;
    filledBelow = 0;
}

void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount, int32_t) {
    g_globalNames.Clear();
    // This sets room, not names: count stays 0, so the first name added without an index lands in
    // slot 0.
    g_globalNames.SetCapacity(globalCount);
    g_instanceNames.Clear();
    g_instanceNames.SetCapacity(instanceCount);
    // The index is deleted before the key strings it was given are freed.
    delete g_instanceIndex;
    g_instanceIndex = new StringHashMap(128);
    for (char* key : g_instanceIndexKeys) Mem_Free(key);
    g_instanceIndexKeys.clear();
    g_localNames.clear();
    // The link step hands out ids from the run-time list and relies on it starting empty: a game
    // loaded again in the same process must get the same ids its compiled code was built with.
    FreeRuntimeNames();
}

int32_t Variable_RegisterName(const char* name, int32_t kind, int32_t index) {
    switch (kind) {
        // Here the game's own names win over built-ins, the reverse of Variable_LookupName. A
        // global "score" in slot 2 gives 100002 even when a built-in has that name.
        case VARIABLE_KIND_LOOKUP: {
            int32_t global = Variable_FindGlobalName(name);
            if (global >= 0) return VARIABLE_SLOT_BASE + global;
            int32_t instance = Variable_FindInstanceName(name);
            if (instance >= 0) return VARIABLE_SLOT_BASE + instance;
            return Variable_FindBuiltin(name);
        }
        case VARIABLE_KIND_GLOBAL:
            if (index < 0) return -1;
            // A global index beyond the list's capacity grows the list instead of writing past it.
            if (index >= g_globalNames.capacity) g_globalNames.SetCapacity(index + 1);
            // The old name is freed before the new one is copied, so the argument must not point
            // at the entry being replaced.
            Mem_Free(g_globalNames.entries[index]);
            g_globalNames.entries[index] = String_Duplicate(name);
            if (g_globalNames.count < index + 1) g_globalNames.count = index + 1;
            if (g_objectModel) HoldGlobalSlot(name, index);
            return VARIABLE_SLOT_BASE + index;
        case VARIABLE_KIND_INSTANCE:
            // Unlike a global, an instance index outside the list does not grow it; the name then
            // goes into the index alone, where Variable_GetName can still find it.
            if (index >= 0 && index < g_instanceNames.capacity) {
                Mem_Free(g_instanceNames.entries[index]);
                g_instanceNames.entries[index] = String_Duplicate(name);
                if (g_instanceNames.count < index + 1) g_instanceNames.count = index + 1;
            }
            IndexInstanceName(name, index);
            return VARIABLE_SLOT_BASE + index;
        // Other kinds store nothing and only have the base added.
        default: return VARIABLE_SLOT_BASE + index;
    }
}

int32_t Variable_FindGlobalName(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_globalNames.count; ++i) {
        const char* entry = g_globalNames.entries[i];
        if (entry && std::strcmp(entry, name) == 0) return i;
    }
    return -1;
}

int32_t Variable_FindInstanceName(const char* name) {
    if (!g_instanceIndex || !name) return -1;
    return g_instanceIndex->Find(name);
}

// Returns the bare slot, not an id with the base added.
int32_t Variable_AddGlobalName(const char* name) {
    int32_t index = g_globalNames.count;
    Variable_RegisterName(name, VARIABLE_KIND_GLOBAL, index);
    return index;
}

int32_t Variable_FindName(VLObjectBase* object, const char* name) {
    if (UsesGlobalList(object)) return Variable_FindGlobalName(name);
    return Variable_FindInstanceName(name);
}

int32_t Variable_FindOrAddName(VLObjectBase* object, const char* name) {
    // The object's deferred variables come first: their names would have been known before this one.
    if (object) object->MakeDeferredVariables();
    if (UsesGlobalList(object)) {
        int32_t found = Variable_FindGlobalName(name);
        if (found >= 0) return found;
        return g_globalNames.AddInFreeSlot(String_Duplicate(name));
    }
    int32_t found = Variable_FindInstanceName(name);
    if (found >= 0) return found;
    // The list and the index get separate copies of the name, since each frees its own.
    int32_t index = g_instanceNames.AddInFreeSlot(String_Duplicate(name));
    IndexInstanceName(name, index);
    return index;
}

// Run-time ids count up from the base in order of first request, independently of the other lists:
// a name can be 100000 here and 100002 as a global.
int32_t Variable_FindOrAddId(const char* name) {
    int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) return builtin;
    for (size_t i = 0; i < g_runtimeNames.size(); ++i) {
        if (std::strcmp(g_runtimeNames[i], name) == 0) return VARIABLE_SLOT_BASE + static_cast<int32_t>(i);
    }
    g_runtimeNames.push_back(String_Duplicate(name));
    return VARIABLE_SLOT_BASE + static_cast<int32_t>(g_runtimeNames.size() - 1);
}

// The order decides which variable a shared name means: built-in, instance, global, then local of
// the running code. The result is an id, or -1 when the scope holds no such name.
int32_t Variable_LookupName(const char* name, int32_t scope) {
    int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) return builtin;
    if (scope == 3 || scope == 1) {
        int32_t slot = Variable_FindInstanceName(name);
        if (slot >= 0) return VARIABLE_SLOT_BASE + slot;
    }
    if (scope == 3 || scope == 0) {
        int32_t slot = Variable_FindGlobalName(name);
        if (slot >= 0) return VARIABLE_SLOT_BASE + slot;
    }
    if (scope == 3 || scope == 2) {
        if (const LocalNames* table = FindLocals(g_RunningCodeName())) {
            for (size_t i = 0; i < table->names.size(); ++i) {
                if (table->names[i] == name) return VARIABLE_SLOT_BASE + static_cast<int32_t>(i);
            }
        }
    }
    return -1;
}

const char* Variable_GetName(const char* scriptName, int32_t kind, int32_t id) {
    if (id < VARIABLE_SLOT_BASE) return Variable_BuiltinName(id);
    int32_t n = id - VARIABLE_SLOT_BASE;
    // Below version 15 the kind is ignored and the run-time list alone names the id.
    if (g_bytecodeVersion < 15) {
        return n < static_cast<int32_t>(g_runtimeNames.size()) ? g_runtimeNames[n] : kUnknownVariable;
    }
    if (kind == VARIABLE_KIND_GLOBAL) {
        return n < g_globalNames.count && g_globalNames.entries[n] ? g_globalNames.entries[n] : kUnknownVariable;
    }
    if (kind == VARIABLE_KIND_LOCAL || kind == -12) {
        const LocalNames* table = FindLocals(scriptName);
        if (!table && g_objectModel && scriptName) {
            // A script's locals stand under its compiled name.
            if (Function_FindScript(scriptName) >= 0) {
                // For example, "walk" is looked up again as "zsl_Script_walk", but only if the
                // script table knows "walk".
                std::string compiled = std::string("zsl_Script_") + scriptName;
                table = FindLocals(compiled.c_str());
            }
        }
        if (table && n < static_cast<int32_t>(table->names.size())) return table->names[n].c_str();
        return kUnknownVariable;
    }
    if (kind == VARIABLE_KIND_INSTANCE || kind == -9 || kind == -11 || kind > VARIABLE_SLOT_BASE) {
        // An unfilled slot below count gives null here, not the unknown-variable text.
        if (n < g_instanceNames.count) return g_instanceNames.Get(n);
        if (g_instanceIndex) {
            // The index maps names to slots, so going from slot to name means walking its records
            // and comparing values; a position without a record is skipped.
            for (int32_t i = g_instanceIndex->Count(); i >= 0; --i) {
                const StringHashMap::Record* record = g_instanceIndex->NthRecord(i);
                if (record && record->value == n) return record->key;
            }
        }
    }
    return kUnknownVariable;
}

const std::vector<LocalNameTable>& Variable_LocalNameTables() { return g_localNames; }

// The block is a script count, then for each script a local count and a name offset, followed by
// one pair of words per local, the second being its name offset. Tables are collected aside and
// moved into place at the end, so a failure halfway leaves none behind.
bool Variable_LoadLocalNames(const uint8_t* data, size_t dataSize, size_t blockOffset) {
    g_localNames.clear();
    auto u32At = [&](size_t offset, uint32_t* out) {
        // Subtracting from the size, rather than adding 4 to the offset, keeps the check from
        // wrapping around; the copy below allows any alignment.
        if (offset > dataSize || dataSize - offset < 4) return false;
        std::memcpy(out, data + offset, 4);
        return true;
    };
    auto textAt = [&](uint32_t offset, std::string* out) {
        out->clear();
        // Offset 0 means an empty name, not text at the start of the data.
        if (offset == 0) return true;
        if (offset >= dataSize) return false;
        // The terminator has to lie inside the data, or the assignment below would read past its
        // end.
        const void* end = std::memchr(data + offset, 0, dataSize - offset);
        if (!end) return false;
        out->assign(reinterpret_cast<const char*>(data + offset));
        return true;
    };
    uint32_t scripts = 0;
    if (!u32At(blockOffset, &scripts)) return false;
    size_t at = blockOffset + 4;
    std::vector<LocalNames> tables;
    for (uint32_t s = 0; s < scripts; ++s) {
        uint32_t localCount = 0, nameOffset = 0;
        if (!u32At(at, &localCount) || !u32At(at + 4, &nameOffset)) return false;
        at += 8;
        // Each local takes 8 bytes, so 40 remaining bytes allow at most 5; a larger count is
        // refused before the loop starts. The min keeps the subtraction from wrapping when the
        // position is past the end.
        if (localCount > (dataSize - std::min(at, dataSize)) / 8) return false;
        LocalNames table;
        if (!textAt(nameOffset, &table.scriptName)) return false;
        for (uint32_t i = 0; i < localCount; ++i) {
            uint32_t unused = 0, localName = 0;
            if (!u32At(at, &unused) || !u32At(at + 4, &localName)) return false;
            at += 8;
            std::string text;
            if (!textAt(localName, &text)) return false;
            table.names.push_back(std::move(text));
        }
        tables.push_back(std::move(table));
    }
    g_localNames = std::move(tables);
    return true;
}

// The tables stay until the next load re-initialises them.
void Variable_FreeNameTables() {}

void Variable_SetBytecodeVersion(int32_t version) { g_bytecodeVersion = version; }
// Affects later calls only: globals registered before the switch is turned on hold no instance
// slot.
void Variable_SetObjectModel(bool on) { g_objectModel = on; }
bool Variable_ObjectModel() { return g_objectModel; }

const NameList& Variable_GlobalNames() { return g_globalNames; }
const NameList& Variable_InstanceNames() { return g_instanceNames; }
int32_t Variable_RuntimeNameCount() { return static_cast<int32_t>(g_runtimeNames.size()); }
