#include "Files/Interpreter/VM_Strings.h"

#include <cstring>

#include "Files/Code/ScriptValue.h"
#include "Files/File/LoadedGame.h"

namespace {

// The records push.s hands out, one per entry of the game's table: a push takes a reference of
// the entry's record instead of copying its text. An entry holds while its record's text equals
// the table's (the table may be replaced under it). Each thread keeps its own.
constexpr int32_t kMostCachedEntries = 1 << 20;
constexpr size_t kLongestCachedText = 256;

struct CachedString {
    RefString* record = nullptr;
};

struct StringCache {
    std::vector<CachedString> entries;
    void Clear() {
        for (CachedString& entry : entries) RefString_Release(entry.record);
        entries.clear();
    }
    ~StringCache() { Clear(); }
};
thread_local StringCache t_stringCache;

std::vector<const char*> g_gameOverride;
std::vector<const char*> g_debugStrings;

const char* Entry(const std::vector<const char*>& table, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : nullptr;
}

// The record's text is the table's: compared in place, the texts cached being short.
bool SameText(const RefString* record, const char* text) {
    const char* held = record->text;
    for (int32_t i = 0; i <= record->length; ++i) {
        if (held[i] != text[i]) return false;  // a shorter text differs at its terminator
    }
    return true;
}

}  // namespace

const char* VM_GameString(int32_t index) {
    return Entry(g_gameOverride.empty() ? Game_Strings() : g_gameOverride, index);
}

const char* VM_DebugString(int32_t index) { return Entry(g_debugStrings, index); }

void VM_SetGameStrings(std::vector<const char*> texts) { g_gameOverride = std::move(texts); }
void VM_SetDebugStrings(std::vector<const char*> texts) { g_debugStrings = std::move(texts); }

RefString* VM_GameStringRecord(int32_t index) {
    const char* text = VM_GameString(index);
    if (!text) return nullptr;
    if (index >= kMostCachedEntries) return RefString_FromText(text);
    std::vector<CachedString>& entries = t_stringCache.entries;
    if (entries.size() <= static_cast<size_t>(index)) entries.resize(static_cast<size_t>(index) + 1);
    CachedString& entry = entries[static_cast<size_t>(index)];
    if (entry.record && SameText(entry.record, text)) {
        RefString_AddRef(entry.record);
        return entry.record;
    }
    RefString* record = RefString_FromText(text);
    if (!record->text || static_cast<size_t>(record->length) > kLongestCachedText) return record;
    RefString_Release(entry.record);
    entry.record = record;
    RefString_AddRef(record);  // the entry's reference and the caller's
    return record;
}

void VM_ResetStrings() {
    t_stringCache.Clear();
    g_gameOverride.clear();
    g_debugStrings.clear();
}
