/*
 * Serves game and debug texts by index, giving null for an index outside the table; a non-empty
 * override replaces the loaded game's own table.
 */
#include "Files/Code/VM_Strings.h"

#include "Files/File/LoadedGame.h"

namespace {

// Holds bare pointers, so the texts must outlive their use here; empty means no override.
std::vector<const char*> g_gameOverride;
std::vector<const char*> g_debugStrings;

const char* Entry(const std::vector<const char*>& table, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

const char* VM_GameString(int32_t index) {
    return Entry(g_gameOverride.empty() ? Game_Strings() : g_gameOverride, index);
}

const char* VM_DebugString(int32_t index) { return Entry(g_debugStrings, index); }

void VM_SetGameStrings(std::vector<const char*> texts) { g_gameOverride = std::move(texts); }
void VM_SetDebugStrings(std::vector<const char*> texts) { g_debugStrings = std::move(texts); }

void VM_ResetStrings() {
    g_gameOverride.clear();
    g_debugStrings.clear();
}
