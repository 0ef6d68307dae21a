#include "Files/Interpreter/VM_Strings.h"

#include <atomic>
#include <cstring>

#include "Files/Code/ScriptValue.h"
#include "Files/File/LoadedGame.h"

namespace {

// The records push.s hands out, one per entry of the game's table: a push takes a reference of
// the entry's record instead of copying its text. An entry holds while its record's text equals
// the table's (the table may be replaced under it). Each thread keeps its own.
//
// An entry takes the references it hands out a batch at a time (its credit), so that a push
// changes no count shared with other threads; the credit left is given back when the entry goes.
constexpr int32_t kMostCachedEntries = 1 << 20;
constexpr size_t kLongestCachedText = 256;
constexpr int32_t kReferencesABatch = 1 << 16;

constexpr int32_t kMostCredit = 2 * kReferencesABatch;

struct CachedString {
    RefString* record = nullptr;
    int32_t credit = 0;  // references taken and not yet handed out, besides the entry's own
};

// The entries' records by address, so that a value's reference of one is taken from and given
// back to its entry's credit: a slot names the entry of the record it holds, and is emptied when
// the entry goes.
struct RecentRecord {
    RefString* record;
    CachedString* entry;  // where the entries are now (moved with them when they grow)
};
constexpr size_t kRecentSlots = 64;
constinit thread_local RecentRecord t_recent[kRecentSlots] = {};

RecentRecord& RecentSlot(const RefString* record) {
    return t_recent[(reinterpret_cast<uintptr_t>(record) / 32) % kRecentSlots];  // records take 32 bytes or more
}

// Gives back the entry's references: its credit, then its own (which may free the record).
void Drop(CachedString& entry) {
    if (!entry.record) return;
    RecentRecord& recent = RecentSlot(entry.record);
    if (recent.record == entry.record) recent = {};
    if (entry.credit > 0)
        std::atomic_ref<int32_t>(entry.record->refCount).fetch_sub(entry.credit, std::memory_order_release);
    RefString_Release(entry.record);
    entry.record = nullptr;
    entry.credit = 0;
}

// One of the entry's references for a caller.
RefString* HandOut(CachedString& entry) {
    if (entry.credit == 0) {
        std::atomic_ref<int32_t>(entry.record->refCount).fetch_add(kReferencesABatch, std::memory_order_relaxed);
        entry.credit = kReferencesABatch;
    }
    --entry.credit;
    return entry.record;
}

struct StringCache {
    std::vector<CachedString> entries;
    void Clear() {
        for (CachedString& entry : entries) Drop(entry);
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
    if (entries.size() <= static_cast<size_t>(index)) {
        const CachedString* const before = entries.data();
        entries.resize(static_cast<size_t>(index) + 1);
        for (RecentRecord& recent : t_recent)
            if (recent.record) recent.entry = entries.data() + (recent.entry - before);
    }
    CachedString& entry = entries[static_cast<size_t>(index)];
    if (entry.record && SameText(entry.record, text)) return HandOut(entry);
    RefString* record = RefString_FromText(text);
    if (!record->text || static_cast<size_t>(record->length) > kLongestCachedText) return record;
    Drop(entry);
    entry.record = record;  // the entry's own reference
    RecentSlot(record) = {record, &entry};
    return HandOut(entry);
}

void VM_ShareString(RefString* record) {
    const RecentRecord& recent = RecentSlot(record);
    if (record && recent.record == record) {
        HandOut(*recent.entry);
        return;
    }
    RefString_AddRef(record);
}

void VM_ReleaseString(RefString* record) {
    const RecentRecord& recent = RecentSlot(record);
    if (record && recent.record == record) {
        CachedString& entry = *recent.entry;
        if (entry.credit < kMostCredit) {
            ++entry.credit;
            return;
        }
    }
    RefString_Release(record);
}

void VM_ResetStrings() {
    t_stringCache.Clear();
    g_gameOverride.clear();
    g_debugStrings.clear();
}
