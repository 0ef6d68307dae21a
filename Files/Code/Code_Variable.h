#pragma once
// The names behind variable slot numbers: global slot n, instance slot n (one numbering serves
// both), the locals of each script, and the run-time name list of ids that compiled code uses for
// names it reaches by id.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VLObjectBase;

// Kinds of Variable_RegisterName and Variable_GetName.
constexpr int32_t VARIABLE_KIND_INSTANCE = -1;
constexpr int32_t VARIABLE_KIND_GLOBAL = -5;
constexpr int32_t VARIABLE_KIND_LOOKUP = -6;
constexpr int32_t VARIABLE_KIND_LOCAL = -7;

constexpr int32_t VARIABLE_SLOT_BASE = 100000;

// A growable list of owned names; an entry may be null.
struct NameList {
    int32_t capacity = 0;
    int32_t count = 0;  // one more than the highest index written
    int32_t growStep = 8;
    char** entries = nullptr;
    int32_t filledBelow = 0;  // no entry below this index is null (entries are never nulled again)

    void SetCapacity(int32_t n);
    const char* Get(int32_t index) const;
    // Reuses the first null entry below count, else appends (growing by the grow step or, for a
    // long list, by half its size, so that many names cost linear time).
    int32_t AddInFreeSlot(char* text);
    void Clear();
};

// Resets the global and instance name lists to these capacities, makes a new instance-name index,
// and empties the run-time name list so that ids handed out at load start again at 100000.
void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount, int32_t localCount);
int32_t Variable_RegisterName(const char* name, int32_t kind, int32_t index);
int32_t Variable_FindGlobalName(const char* name);
int32_t Variable_FindInstanceName(const char* name);
// Appends a global name (a copy) at the end of the global-name list; returns its index.
int32_t Variable_AddGlobalName(const char* name);
int32_t Variable_FindName(VLObjectBase* object, const char* name);
int32_t Variable_FindOrAddName(VLObjectBase* object, const char* name);
int32_t Variable_FindOrAddId(const char* name);
// scope 0 globals, 1 instance variables, 2 locals of the running code, 3 all three.
int32_t Variable_LookupName(const char* name, int32_t scope);
const char* Variable_GetName(const char* scriptName, int32_t kind, int32_t id);
// Builds the local-name tables from the block at blockOffset of the game data; text offsets count
// from the start of the data. False (tables left empty) when the block runs outside the data.
bool Variable_LoadLocalNames(const uint8_t* data, size_t dataSize, size_t blockOffset);
// The local-name tables as loaded: per code unit, its locals in slot order.
struct LocalNameTable {
    std::string scriptName;
    std::vector<std::string> names;
};
const std::vector<LocalNameTable>& Variable_LocalNameTables();
void Variable_FreeNameTables();

// The bytecode-version and object-model switches that choose the tables.
void Variable_SetBytecodeVersion(int32_t version);
void Variable_SetObjectModel(bool on);
bool Variable_ObjectModel();

// The global object (made by the link step).
extern VLObjectBase* g_GlobalObject;

// The name of the code that is running (for locals lookups), installed by the interpreter.
extern const char* (*g_RunningCodeName)();

const NameList& Variable_GlobalNames();
const NameList& Variable_InstanceNames();
int32_t Variable_RuntimeNameCount();
