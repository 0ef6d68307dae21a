#pragma once
// The legacy sound system's table of sounds, for games made with the new-audio option off: the
// SOND and AUDO chunks in their legacy layout, sounds added and replaced from files at run time,
// and each sound's way into the sound hardware (LegacySound.h). A sound's index is its slot; a slot
// may be empty.

#include <cstdint>
#include <string>
#include <vector>

class ChunkReader;

// Sound kinds.
constexpr int32_t kSoundNormal = 0;
constexpr int32_t kSoundBackground = 1;
constexpr int32_t kSound3D = 2;
constexpr int32_t kSoundMultimedia = 3;

// One entry of the legacy SOND chunk (texts point into the file; null when absent).
struct LegacySoundEntry {
    bool present = false;
    const char* name = nullptr;
    int32_t kind = 0;
    const char* extension = nullptr;
    const char* fileName = nullptr;
    int32_t effects = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    bool preload = false;
    int32_t waveIndex = 0;
};
// Reads the legacy SOND layout; offsets and texts are checked against the file.
bool Sound_ParseLegacy(ChunkReader& chunk, std::vector<LegacySoundEntry>& out);

class CSound {
public:
    CSound() { Reset(); }
    // Empty again: kind -1, no texts or file data, volume 1, preload on, no hardware handle. The
    // wave data of the game data file stays.
    void Reset();
    bool ReadFromChunk(const LegacySoundEntry& entry);
    // Reads a file from the save area or the bundle; false (an empty sound) when it is in neither.
    bool LoadFromFile(const char* fileName, int32_t kind, bool preload);
    // The hardware handle, loading the sound into the hardware first when it has none.
    int32_t Prepare();
    void Discard();
    void LoadIntoHardware();

    int32_t kind = -1;
    std::string extension;          // with its dot; empty when none
    std::string fileName;           // empty when none
    std::vector<uint8_t> fileData;  // a file loaded at run time
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t hardwareHandle = -1;
    const uint8_t* waveData = nullptr;  // the AUDO entry's bytes in the game data file
    uint32_t waveLength = 0;
    int32_t waveIndex = 0;
};

// The chunk receivers' work when the game uses the legacy system.
bool Sound_Init(ChunkReader& chunk);
bool Wave_Init(ChunkReader& chunk);
void Sound_ClearAll();
void Sound_FreeAll();
// Loads every sound whose preload flag is set into the hardware.
bool Sound_Prepare();

int32_t Sound_Count();
CSound* Sound_Get(int32_t index);
bool Sound_Exists(int32_t index);
const char* Sound_GetName(int32_t index);  // "<undefined>" for a missing sound
int32_t Sound_FindByName(const char* name);
// A new sound in slot Sound_Count() from a file; its index, or -1 when the file could not be read
// (the slot stays, holding an empty sound).
int32_t Sound_Add(const char* fileName, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
bool Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload);
