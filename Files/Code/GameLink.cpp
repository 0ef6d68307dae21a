#include "Files/Code/GameLink.h"

#include <algorithm>
#include <cstdio>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Base/DebugStack.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Object/Instance.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Globals.h"
#include "Platform/StartUpValue.h"

CompiledGameLink* g_GameLink = nullptr;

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
    g_GameLink = link;
    const int32_t globals = link->globalCount >= 1 ? static_cast<int32_t>(link->globalCount) : fileGlobalCount;
    const int32_t instances = link->instanceCount >= 1 ? static_cast<int32_t>(link->instanceCount) : fileInstanceCount;
    Variable_InitNameTables(globals, instances, 0);
    const int32_t entries = EntryCount(link->variables);
    for (int32_t i = 0; i < instances && i < entries; ++i) {
        Variable_RegisterName(link->variables[i]->name, VARIABLE_KIND_INSTANCE, i);
    }
    for (int32_t i = 0; i < globals && i < entries; ++i) {
        Variable_RegisterName(link->variables[i]->name, VARIABLE_KIND_GLOBAL, i);
    }
    for (int32_t i = 0; i < entries; ++i) {
        if (link->variables[i]->slot == -1) link->variables[i]->slot = Variable_FindBuiltin(link->variables[i]->name);
    }
    g_InstanceSlotCount = instances;
    g_GlobalCount = globals;
    g_GlobalObject = Instance_CreateGlobalObject(std::max(globals, instances));
    GC_SetGlobalObject(g_GlobalObject);
    if (GC_IsEnabled()) GC_StartThread();
    return true;
}

bool GameLink_BindIds(CompiledGameLink* link, char* error, size_t errorSize) {
    for (int32_t i = 0; link->variables && link->variables[i]; ++i) {
        link->variables[i]->slot = Variable_FindOrAddId(link->variables[i]->name);
    }
    for (int32_t i = 0; link->builtins && link->builtins[i]; ++i) {
        CompiledBuiltinEntry* entry = link->builtins[i];
        if (!Function_Find(entry->name, &entry->index)) {
            std::snprintf(error, errorSize, "Error on load\nUnable to find function %s\n",
                          entry->name ? entry->name : "");
            return false;
        }
    }
    return true;
}

const CompiledFunction* GameLink_Function(int32_t codeIndex) {
    if (!g_GameLink || !g_GameLink->functions || codeIndex < 0 || codeIndex >= g_GameLink->functionCount)
        return nullptr;
    return &g_GameLink->functions[codeIndex];
}

const CompiledFunction* GameLink_FunctionOfKind(int32_t codeIndex, CompiledKind kind) {
    const CompiledFunction* function = GameLink_Function(codeIndex);
    return function && function->kind == kind ? function : nullptr;
}

bool GameLink_CodeIndexFits(int32_t codeIndex, CompiledKind kind) {
    const CompiledFunction* function = GameLink_Function(codeIndex);
    return !function || function->kind == kind;
}

const char* CompiledKind_Name(CompiledKind kind) { return kind == CompiledKind::Script ? "a script" : "code"; }

void GameLink_Reset() { g_GameLink = nullptr; }

void GameLink_ForgetBinding() {
    RESTORE_START_UP(g_GlobalObject);
    RESTORE_START_UP(g_InstanceSlotCount);
    RESTORE_START_UP(g_GlobalCount);
}
