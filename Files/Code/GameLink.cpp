/*
 * Turns the names in a game's link record into numbers the runner can use, and looks up compiled
 * functions by code index. GameLink_BindIds writes into the record's own entries, while the
 * lookups go through the shared g_GameLink and give null when nothing is bound.
 */
#include "Files/Code/GameLink.h"

#include <cstdio>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"

CompiledGameLink* g_GameLink = nullptr;

bool GameLink_BindIds(CompiledGameLink* link, char* error, size_t errorSize) {
    for (int32_t i = 0; link->variables && link->variables[i]; ++i) {
        // Replaces whatever the slot held, so the numbers of game variables must be taken from the
        // entries before this runs.
        link->variables[i]->slot = Variable_FindOrAddId(link->variables[i]->name);
    }
    for (int32_t i = 0; link->builtins && link->builtins[i]; ++i) {
        CompiledBuiltinEntry* entry = link->builtins[i];
        // Stops at the first unknown name; ids and indices written before it stay in the entries.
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
