/*
 * Ties a compiled game's variable list to the runner. Slot counts come from the record or, when it
 * gives none, from the data file; then names are registered, built-in entries get their ids, and
 * the global object is made and handed to the collector. Variable_InitBuiltins must have run
 * before, since the built-in ids are looked up here.
 */
#include "Files/Variable/Variable_Binding.h"

#include <algorithm>
#include <cstdio>

#include "Files/Base/DebugStack.h"
#include "Files/Code/BuiltinVariableTable.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Object/Instance.h"
#include "Files/Variable/Variable_Globals.h"

namespace {

int32_t EntryCount(CompiledVariableEntry** entries) {
    int32_t count = 0;
    while (entries && entries[count]) ++count;
    return count;
}

}  // namespace

bool GameLink_BindNames(CompiledGameLink* link, int32_t fileGlobalCount, int32_t fileInstanceCount, char* error,
                        size_t errorSize) {
    // Compiled functions push their frames on the runner's head word; the error report and
    // debug_get_callstack read that word, so a record that names another one cannot be run.
    if (link->callStackHead && link->callStackHead != &g_DebugStackHead) {
        std::snprintf(error, errorSize,
                      "Error on load\nThe compiled code keeps its call stack apart from the runner's\n");
        return false;
    }
    // The refusal above comes before shared state is written, so a rejected record leaves the
    // globals as they were.
    g_GameLink = link;
    const int32_t globals = link->globalCount >= 1 ? static_cast<int32_t>(link->globalCount) : fileGlobalCount;
    const int32_t instances = link->instanceCount >= 1 ? static_cast<int32_t>(link->instanceCount) : fileInstanceCount;
    Variable_InitNameTables(globals, instances, 0);
    const int32_t entries = EntryCount(link->variables);
    // An entry's index is its slot for both kinds: with 3 entries, 2 instance slots and 3 global
    // slots, entries 0 and 1 are registered twice and entry 2 as a global.
    for (int32_t i = 0; i < instances && i < entries; ++i) {
        Variable_RegisterName(link->variables[i]->name, VARIABLE_KIND_INSTANCE, i);
    }
    for (int32_t i = 0; i < globals && i < entries; ++i) {
        Variable_RegisterName(link->variables[i]->name, VARIABLE_KIND_GLOBAL, i);
    }
    for (int32_t i = 0; i < entries; ++i) {
        // An entry with slot -1 takes the id of the built-in with its name; other slots stay as
        // the compiled code set them.
        if (link->variables[i]->slot == -1) link->variables[i]->slot = Variable_FindBuiltin(link->variables[i]->name);
    }
    g_InstanceSlotCount = instances;
    g_GlobalCount = globals;
    g_GlobalObject = Instance_CreateGlobalObject(std::max(globals, instances));
    // The collector learns of the global object before its thread can start.
    GC_SetGlobalObject(g_GlobalObject);
    if (GC_IsEnabled()) GC_StartThread();
    return true;
}
