#pragma once
// The legacy sound system's hardware layer: loaded samples that each play on four mixer sources in
// turn, volume fades counted in frames, the master volume, and music files played as device
// commands (LegacyMusic.cpp). Everything here does nothing, or answers false, under -noaudio.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kSampleSources = 4;

// One loaded sample: a mixer buffer and the four sources it plays on.
struct HardwareSample {
    int32_t buffer = 0;
    std::array<int32_t, kSampleSources> sources{};
    int32_t nextSource = 0;
    float volume = 1.0f;
    float fadeDelta = 0.0f;
    int32_t fadeSteps = 0;
    // A sample made from a file loaded at run time keeps its own copy of the image, which the mixer
    // buffer points into; the sound that loaded it may be replaced or deleted meanwhile.
    std::vector<uint8_t> image;
};

// One entry of the hardware sound table. Entries are never given back.
struct HardwareSound {
    bool used = false;
    int32_t kind = 0;  // 0, 1 or 2 (multimedia is stored as 1)
    std::unique_ptr<HardwareSample> sample;
};

// The table and the hardware object's state.
struct LegacyHardware {
    std::vector<HardwareSound> sounds;
    float masterVolume = 1.0f;
    const char* label = nullptr;  // the name the next loaded buffer is given
};
extern LegacyHardware g_LegacyHardware;

// ---- samples ---------------------------------------------------------------------------------------
// A sample from a WAV image, or null ("error on loading sfx" when the mixer cannot read it). The
// image must outlive the sample unless `keepCopy` is set.
std::unique_ptr<HardwareSample> SoundHardware_Load(const uint8_t* image, uint32_t size, bool keepCopy);
void SoundHardware_Play(HardwareSample* sample, bool loop);
bool SoundHardware_Playing(const HardwareSample* sample);
void SoundHardware_Stop(HardwareSample* sample);
void SoundHardware_SetMasterVolume(float volume);
// Spreads the change to `volume` over the frames that `milliseconds` lasts (at least one); null
// targets the music.
void SoundHardware_SetVolume(HardwareSample* sample, float volume, int32_t milliseconds);
// The frame's step of the legacy system: fades of samples and music.
void SoundHardware_Tick();
// Frees every sample and empties the table.
void SoundHardware_FreeTable();

// ---- the table by handle ---------------------------------------------------------------------------
int32_t HardwareSound_Add(int32_t kind);
int32_t HardwareSound_LoadFromStream(const std::vector<uint8_t>& data, int32_t kind);
// A wave entry is a u32 byte count and then the bytes; null for none.
int32_t HardwareSound_LoadFromWave(const uint8_t* bytes, uint32_t length, int32_t kind);
void HardwareSound_Free(int32_t handle);
HardwareSound* HardwareSound_Get(int32_t handle);  // null outside the table

// ---- playback by file name and handle --------------------------------------------------------------
void LegacySound_Play(const char* fileName, int32_t handle, bool loop);
bool LegacySound_IsPlaying(const char* fileName, int32_t handle);
void LegacySound_Stop(const char* fileName, int32_t handle);
void LegacySound_StopAll();
void LegacySound_SetVolume(int32_t handle, double volume, int32_t milliseconds);
void LegacySound_SetMasterVolume(float volume);

// ---- music as device commands (LegacyMusic.cpp) ------------------------------------------------------
struct LegacyMusic {
    std::string name;       // the music started last; empty when none
    std::string startedBy;  // the file name of the sound that started it; empty: none
    float volume = 1.0f;
    int32_t fadeSteps = 0;
    float fadeDelta = 0.0f;
    int32_t alias = 0;  // 0 while no device is open
};
extern LegacyMusic g_LegacyMusic;

void SoundHardware_PlayMP3(const char* fileName, bool loop);
// A .mid or .midi name plays the ".mp3" file of the same name.
void SoundHardware_PlayMIDI(const char* fileName, bool loop);
bool SoundHardware_PlayingMP3();
void SoundHardware_StopMusic();
void MP3_Play(const char* fileName, bool loop);
void MP3_SetVolume(float volume);
bool MP3_IsPlaying();
void MP3_Stop();

// Back to program start (the table's samples and sources freed while a mixer context exists).
void LegacySound_Reset();
