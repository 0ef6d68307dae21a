/*
 * Holds the built-ins in one growing array, where a record's position is the index it is called
 * by, and finds names by a linear search. Function_Find asks the installed script and extension
 * lookups first and only then searches the array. Release mode works on the same records: a
 * checked and an unchecked function are remembered per name, and Code_SetReleaseMode writes one of
 * them into the table. The order therefore matters: add the built-in, give its unchecked variant,
 * then switch the mode.
 */
#include "Files/Code/Code_Function.h"

#include <cstring>

#include "Platform/MemoryManager.h"
#include "Platform/StartUpValue.h"

namespace {

constexpr int32_t kGrowBy = 500;

BuiltinFunction* g_functions = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;
NameLookup g_scriptLookup = nullptr;
NameLookup g_extensionLookup = nullptr;
ExtensionCaller g_extensionCaller = nullptr;

// The match is case-sensitive and the first entry wins, so a later duplicate can be reached by its
// index only.
int32_t FindBuiltin(const char* name) {
    for (int32_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_functions[i].name, name) == 0) return i;
    }
    return -1;
}

}  // namespace

void Function_Add(const char* name, TRoutine function, int32_t argumentCount) {
    if (g_count >= g_capacity) {
        // Grows in place; records never move relative to their index.
        size_t bytes = sizeof(BuiltinFunction) * static_cast<size_t>(g_capacity + kGrowBy);
        // The block as a whole may move, so record pointers taken earlier are stale after growth;
        // keep the index instead.
        g_functions = static_cast<BuiltinFunction*>(Mem_ReAlloc(g_functions, bytes));
        g_capacity += kGrowBy;
    }
    BuiltinFunction& record = g_functions[g_count++];
    // Copies at most 63 characters. strncpy writes no terminator when the source fills that space,
    // so the next line sets it.
    std::strncpy(record.name, name ? name : "", sizeof record.name - 1);
    record.name[sizeof record.name - 1] = '\0';
    record.function = function;
    record.argumentCount = argumentCount;
    record.reserved = -1;
}

void Function_AddTable(BuiltinTable table) {
    for (const BuiltinRow& row : table) Function_Add(row.name, row.function, row.argumentCount);
}

// The index is set to -1 before any test, so a miss does not leave the caller's old number in
// place. Script 1 is given as 100001 and extension function 3 as 500003.
bool Function_Find(const char* name, int32_t* index) {
    *index = -1;
    if (name == nullptr || *name == '\0') return false;
    if (g_scriptLookup) {
        int32_t n = g_scriptLookup(name);
        if (n >= 0) {
            *index = FUNCTION_SCRIPT_BASE + n;
            return true;
        }
    }
    if (g_extensionLookup) {
        int32_t n = g_extensionLookup(name);
        if (n >= 0) {
            *index = FUNCTION_EXTENSION_BASE + n;
            return true;
        }
    }
    int32_t n = FindBuiltin(name);
    if (n < 0) return false;
    *index = n;
    return true;
}

// An index outside the table leaves all three outputs untouched, so the caller must set them
// beforehand to notice a miss.
void Function_GetInfo(int32_t index, BuiltinFunction** record, TRoutine* function, int32_t* argumentCount) {
    if (index < 0 || index >= g_count) return;
    *record = &g_functions[index];
    *function = g_functions[index].function;
    *argumentCount = g_functions[index].argumentCount;
}

// Changes the first entry of the name only, and keeps its index and argument count; an unknown
// name is ignored.
void Function_Replace(const char* name, TRoutine function) {
    int32_t n = FindBuiltin(name);
    if (n >= 0) g_functions[n].function = function;
}

void Function_FreeAll() {
    Mem_Free(g_functions);
    g_functions = nullptr;
    g_count = 0;
    g_capacity = 0;
}

int32_t Function_Count() { return g_count; }

const BuiltinFunction* Function_Record(int32_t index) {
    return (index >= 0 && index < g_count) ? &g_functions[index] : nullptr;
}

void Function_SetScriptLookup(NameLookup lookup) { g_scriptLookup = lookup; }
void Function_SetExtensionLookup(NameLookup lookup) { g_extensionLookup = lookup; }
int32_t Function_FindScript(const char* name) { return g_scriptLookup && name ? g_scriptLookup(name) : -1; }
void Function_SetExtensionCaller(ExtensionCaller caller) { g_extensionCaller = caller; }
bool Function_CallExtension(int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result) {
    return g_extensionCaller && g_extensionCaller(id, argc, args, result);
}

// The script lookup is not touched here.
void Function_ResetExtensionSeams() {
    RESTORE_START_UP(g_extensionLookup);
    RESTORE_START_UP(g_extensionCaller);
}

bool g_RuntimeChecks = true;

namespace {

constexpr const char* kReleaseModeNames[] = {"ds_grid_set",   "ds_grid_get",   "vertex_position", "vertex_position_3d",
                                             "vertex_colour", "vertex_color",  "vertex_argb",     "vertex_texcoord",
                                             "vertex_normal", "vertex_float1", "vertex_float2",   "vertex_float3",
                                             "vertex_float4", "vertex_ubyte4", "vertex_submit",   "vertex_freeze"};

struct ReleaseVariant {
    TRoutine checked;
    TRoutine unchecked;
};

// Runs parallel to kReleaseModeNames: slot i belongs to name i, and the size follows the list.
ReleaseVariant g_variants[sizeof kReleaseModeNames / sizeof kReleaseModeNames[0]];

int ReleaseModeSlot(const char* name) {
    for (size_t i = 0; i < sizeof kReleaseModeNames / sizeof kReleaseModeNames[0]; ++i) {
        if (std::strcmp(kReleaseModeNames[i], name) == 0) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void Function_SetUncheckedVariant(const char* name, TRoutine unchecked) {
    int slot = ReleaseModeSlot(name);
    int32_t index = FindBuiltin(name);
    if (slot < 0 || index < 0) return;
    // The checked function is read from the table at this moment, so the call must come while the
    // checked one is entered; after a swap the unchecked one would be recorded in both places. The
    // table itself changes only at the next Code_SetReleaseMode.
    g_variants[slot] = {g_functions[index].function, unchecked};
}

void Function_SetUncheckedVariants(BuiltinTable unchecked) {
    for (const BuiltinRow& row : unchecked) Function_SetUncheckedVariant(row.name, row.function);
}

void Function_ResetTable() {
    Function_FreeAll();
    // The variants hold functions taken from the old table; left in place, a later mode switch
    // would write them into a newly filled one.
    for (ReleaseVariant& variant : g_variants) variant = {};
}

void Code_SetReleaseMode(bool checksOn) {
    g_RuntimeChecks = checksOn;
    for (size_t i = 0; i < sizeof kReleaseModeNames / sizeof kReleaseModeNames[0]; ++i) {
        const ReleaseVariant& variant = g_variants[i];
        // Names without a recorded pair keep whatever function is registered, in either mode.
        if (!variant.checked || !variant.unchecked) continue;
        Function_Replace(kReleaseModeNames[i], checksOn ? variant.checked : variant.unchecked);
    }
}
