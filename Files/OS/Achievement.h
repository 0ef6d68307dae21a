#pragma once
// The platform-neutral achievement layer: whether a platform achievement service is available (never,
// here), the persistent cache of achievement posts that such a service would upload one at a time, the
// queue through which platform code runs script callbacks on the main thread, and the per-frame pause
// event that the window raises when it loses the focus to another program.
//
// The cache file "playerachievementcache.dat" lies in the save area: records of kind (u32,
// little-endian), name (NUL-terminated text) and value (u32, little-endian: the integer of kind 1, the
// float bits of kinds 2 and 3), repeated to the end of the file, no header.

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kAchievementCacheLimit = 2048;
constexpr const char* kAchievementCacheFile = "playerachievementcache.dat";

struct AchievementCacheEntry {
    uint32_t kind = 0;
    std::string name;
    uint32_t value = 0;  // the 32 bits of the value
};

// Registration: the two locks are made, the cache emptied and loaded from its file, achievements
// marked unavailable (the first three steps of the maker's group).
void Achievement_RegistrationStart();

void Achievement_SetAvailable(bool available);
void Achievement_ResetAvailable();
bool Achievement_IsAvailable();

// Appends an entry and rewrites the file; ignored once the cache holds more than the limit.
void AchievementCache_Add(uint32_t kind, const char* name, uint32_t value);
// Writes the whole cache (nothing for an empty cache) and clears the dirty flag.
void AchievementCache_Save();
// Reads the file into an empty cache: every complete record is added in order; a record cut short
// at the end of the file is dropped.
void AchievementCache_Load();
// One step of the upload state machine; it runs only while achievements are available.
void AchievementCache_Tick();
std::vector<AchievementCacheEntry> AchievementCache_Entries();
bool AchievementCache_IsDirty();
// Saves the cache at shutdown.
void Achievement_OnShutdown();

// The queued script callbacks of platform services, run once per asynchronous phase (main thread).
void Callbacks_RunQueued();

// The window lost the focus to another program: the next frame reports the pause event.
void Pause_Request();
// Once per frame right after input polling: a requested pause becomes the frame's pause event; the
// event of the frame before is cleared.
void Pause_Update();
bool Pause_IsPaused();

void Achievement_Reset();
