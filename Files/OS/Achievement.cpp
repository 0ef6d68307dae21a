/*
 * Holds achievement posts in a list, mirrors that list to a save file and steps its entries one at
 * a time through an upload state machine. All functions share g_state: adding an entry appends it
 * and saves, while loading fills an empty list and rewrites the file once. Pause_Update drives the
 * upload step first and then turns a requested pause into the event of that frame. Registration
 * has to clear the list before it loads, because loading leaves a filled list alone.
 */
#include "Files/OS/Achievement.h"

#include <cstring>
#include <list>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Platform/Mutex.h"

namespace {

// The upload states: idle, sent, succeeded, failed, waiting before the next try.
enum UploadState { kIdle = 0, kSent = 1, kSucceeded = 2, kFailed = 3, kWaiting = 4 };
constexpr int32_t kRetryFrames = 600;

struct AchievementState {
    bool available = false;
    std::list<AchievementCacheEntry> cache;
    bool dirty = false;
    int32_t upload = kIdle;
    // Points into cache and means something only while hasSending is true; list iterators stay
    // valid when other entries are added, removed or moved.
    std::list<AchievementCacheEntry>::iterator sending{};
    bool hasSending = false;
    // Upload steps left before the next try; the count stands still while achievements are
    // unavailable or the cache is empty.
    int32_t wait = 0;
    int32_t callbackQueue = -1;  // a data-structure queue of script calls; no platform service makes one here
    bool pauseRequested = false;
    bool paused = false;
};
AchievementState g_state;

// The lock is constructed on the first call, so it does not depend on the order in which static
// objects are initialised.
Mutex& CacheMutex() {
    static Mutex mutex("comsachievementcache");
    return mutex;
}
Mutex& CallbacksMutex() {
    static Mutex mutex("comszslcallbacks");
    return mutex;
}

// The platform's player prefix for the cache file and its two uploads: the empty layer answers a
// fixed prefix and refuses every upload.
const char* PlayerPrefix() { return "player"; }
bool PlatformUploadInteger(uint32_t, const std::string&, int32_t) { return false; }
bool PlatformUploadFloat(uint32_t, const std::string&, float) { return false; }

// Shifting instead of copying memory fixes the byte order on any host: 0x01020304 is stored as 04
// 03 02 01.
void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller must have checked that four bytes are there. Each byte is widened to unsigned before
// the shift, since a promoted int shifted by 24 could run into the sign bit.
uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

std::string CacheFileName() {
    std::string name = PlayerPrefix();
    name += "achievementcache.dat";
    return name;
}

void RemoveEntry(std::list<AchievementCacheEntry>::iterator entry) {
    g_state.cache.erase(entry);
    g_state.dirty = true;
    AchievementCache_Save();
}

}  // namespace

void Achievement_RegistrationStart() {
    CacheMutex();
    {
        MutexLock hold(CacheMutex());
        g_state.cache.clear();
        // Clearing the list invalidates the iterator in sending, so the flag that vouches for it
        // has to fall with it.
        g_state.hasSending = false;
        g_state.upload = kIdle;
    }
    CallbacksMutex();
    AchievementCache_Load();
    Achievement_ResetAvailable();
}

void Achievement_SetAvailable(bool available) { g_state.available = available; }
void Achievement_ResetAvailable() { Achievement_SetAvailable(false); }
bool Achievement_IsAvailable() { return g_state.available; }

namespace {

// The size is tested before the entry goes in: 2048 entries still admit one more, 2049 refuse. A
// null name is stored as an empty one. Saving is left to the caller, so that a load can append
// many records and write once.
bool Append(uint32_t kind, const char* name, uint32_t value) {
    if (static_cast<int32_t>(g_state.cache.size()) > kAchievementCacheLimit) return false;
    g_state.cache.push_back({kind, name ? name : "", value});
    g_state.dirty = true;
    return true;
}

}  // namespace

void AchievementCache_Add(uint32_t kind, const char* name, uint32_t value) {
    if (Append(kind, name, value)) AchievementCache_Save();
}

void AchievementCache_Save() {
    std::string bytes;
    for (const AchievementCacheEntry& entry : g_state.cache) {
        PutU32(bytes, entry.kind);
        bytes += entry.name;
        bytes += '\0';
        PutU32(bytes, entry.value);
    }
    // The whole file is replaced beside the old one, so a failed write keeps the last good cache.
    if (PlayerPrefix() && !bytes.empty()) LoadSave_WriteSaveFile(CacheFileName().c_str(), bytes.data(), bytes.size());
    g_state.dirty = false;
}

void AchievementCache_Load() {
    if (!g_state.cache.empty() || !PlayerPrefix()) return;
    std::string bytes;
    if (!LoadSave_LoadSaveFile(CacheFileName().c_str(), bytes)) return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    size_t at = 0;
    // With kind 1 and name "wins" the name starts at 4, its NUL is at 8, the value fills 9 to 12
    // and the next record starts at 13. Records that Append refuses at the limit are still stepped
    // over.
    while (at + 4 <= size) {
        const uint32_t kind = GetU32(data + at);
        const size_t nameStart = at + 4;
        const void* end = std::memchr(data + nameStart, 0, size - nameStart);
        if (!end) break;
        const size_t nameEnd = static_cast<const uint8_t*>(end) - data;
        // The NUL and all four value bytes must lie inside the file before GetU32 may read them.
        if (nameEnd + 1 + 4 > size) break;
        const std::string name(bytes, nameStart, nameEnd - nameStart);
        Append(kind, name.c_str(), GetU32(data + nameEnd + 1));
        at = nameEnd + 1 + 4;
    }
    // One rewrite for the whole load: the file then holds exactly the entries read.
    if (g_state.dirty) AchievementCache_Save();
}

void AchievementCache_Tick() {
    if (!g_state.available || g_state.cache.empty()) return;
    MutexLock hold(CacheMutex());
    switch (g_state.upload) {
        case kIdle: {
            auto head = g_state.cache.begin();
            g_state.sending = head;
            g_state.hasSending = true;
            g_state.upload = kSent;
            if (head->kind == 1) {
                PlatformUploadInteger(head->kind, head->name, static_cast<int32_t>(head->value));
            } else if (head->kind == 2 || head->kind == 3) {
                float value;
                // The value field carries the float's bit pattern, so the bits are copied; a
                // numeric conversion would give another number.
                std::memcpy(&value, &head->value, sizeof value);
                PlatformUploadFloat(head->kind, head->name, value);
            } else {
                // The flag is cleared before the erase, because sending points at the very entry
                // that is about to go. An entry of an unknown kind is dropped without an upload,
                // and the next one waits out the delay.
                g_state.hasSending = false;
                RemoveEntry(head);
                g_state.wait = kRetryFrames;
                g_state.upload = kWaiting;
            }
            break;
        }
        case kSent: break;
        case kSucceeded:
            if (g_state.hasSending) RemoveEntry(g_state.sending);
            g_state.hasSending = false;
            g_state.upload = kIdle;
            break;
        case kFailed:
            g_state.wait = kRetryFrames;
            g_state.upload = kWaiting;
            if (g_state.hasSending) {
                // Moving the failed entry to the end lets the others go first. Splicing relinks
                // the node without copying it, and the save makes the file follow the new order.
                g_state.cache.splice(g_state.cache.end(), g_state.cache, g_state.sending);
                AchievementCache_Save();
            }
            g_state.hasSending = false;
            break;
        case kWaiting:
            // After a wait of 600 is set, the 600th step from then returns to idle and the one
            // after it sends.
            if (g_state.wait > 0) --g_state.wait;
            if (g_state.wait == 0) g_state.upload = kIdle;
            break;
        default: break;
    }
}

std::vector<AchievementCacheEntry> AchievementCache_Entries() { return {g_state.cache.begin(), g_state.cache.end()}; }

bool AchievementCache_IsDirty() { return g_state.dirty; }

void Achievement_OnShutdown() { AchievementCache_Save(); }

void Callbacks_RunQueued() {
    MutexLock hold(CallbacksMutex());
    // Platform services that report through script callbacks make the queue; none does here.
    if (g_state.callbackQueue < 0) return;
}

void Pause_Request() { g_state.pauseRequested = true; }

// Several requests before one call give a single event. A request in each of two successive frames
// keeps paused true throughout, with no "unregistered" message between them.
void Pause_Update() {
    AchievementCache_Tick();
    if (g_state.pauseRequested) {
        DebugConsole->Output("Pause event has been registered for this frame\n");
        g_state.paused = true;
        g_state.pauseRequested = false;
    } else if (g_state.paused) {
        DebugConsole->Output("Pause event has been unregistered\n");
        g_state.paused = false;
    }
}

bool Pause_IsPaused() { return g_state.paused; }

void Achievement_Reset() {
    MutexLock hold(CacheMutex());
    // The locks live outside the state, so replacing all of it leaves the held lock intact.
    g_state = AchievementState{};
}
