// The legacy sound system's hardware layer: samples on four rotating mixer sources, fades counted
// in frames, and playback by file name and handle.
#include "Files/Sound/LegacySound.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/FrameState.h"
#include "Files/File/LoadedGame.h"
#include "Files/Base/CurrentRoom.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sound/Mixer/AL.h"
#include "Files/Sound/Mixer/WavReader.h"

// Sounds are reached through handles, which are positions in this object's table, so entries must
// not be moved or removed one by one. The LegacySound_ calls pick a route: the file name's ending
// sends a play to the music player, and other names go to the sample behind the handle. Volume
// changes only store a step size and a step count; SoundHardware_Tick carries them out, one step a
// call, for samples and music alike.
LegacyHardware g_LegacyHardware;

namespace {

// Reading the error also clears it, so a check right after each mixer call ties the message to
// that call.
void CheckError() {
    if (const int32_t error = alGetError()) OutputConsole->Output("AL Error : %08x(%d)\n", error, error);
}

// The length test comes first so that a name shorter than the ending is never read before its
// start. Case counts: "a.MP3" does not end with ".mp3".
bool EndsWith(const char* text, const char* ending) {
    const size_t length = std::strlen(text), tail = std::strlen(ending);
    return length >= tail && std::memcmp(text + length - tail, ending, tail) == 0;
}

// The frames a second that fades are counted in: the game speed in the newer model, else the
// current room's speed, or 30 without a room.
int32_t FadeFrameRate() {
    if (Game_IsNewerModel()) return static_cast<int32_t>(g_GameSpeed.GetFPS());
    int32_t speed = 0;
    return Room_CurrentSpeed(&speed) ? speed : 30;
}

// Without a mixer context nothing is released. Sources are stopped and detached first, because
// OpenAL refuses to delete a buffer that a source still uses.
void FreeSample(HardwareSample& sample) {
    if (!alcGetCurrentContext()) return;
    for (int32_t source : sample.sources) {
        if (source <= 0) continue;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
    }
    alDeleteSources(kSampleSources, sample.sources.data());
    if (sample.buffer > 0) alDeleteBuffers(1, &sample.buffer);
    // Drops an error left by the deletions, which the next check would otherwise report as its
    // own.
    alGetError();
}

}  // namespace

// ---- samples ---------------------------------------------------------------------------------------

std::unique_ptr<HardwareSample> SoundHardware_Load(const uint8_t* image, uint32_t size, bool keepCopy) {
    if (Audio_NoAudio()) return nullptr;
    auto sample = std::make_unique<HardwareSample>();
    if (keepCopy) {
        // The copy must exist before the buffer is made, since the buffer points into it. The
        // sample lives on the heap, so handing its unique_ptr on does not move the image.
        sample->image.assign(image, image + size);
        image = sample->image.data();
    }
    const int32_t buffer = VLOpenAL_CreateBufferFromWav(image, size);
    if (buffer == 0) {
        OutputConsole->Output("error on loading sfx\n");
        return nullptr;
    }
    if (const int32_t error = alGetError()) {
        OutputConsole->Output("AL error on load %08x(%d)\n", error, error);
        // The sample does not hold the buffer yet, so it has to be deleted here by hand.
        alDeleteBuffers(1, &buffer);
        return nullptr;
    }
    sample->buffer = buffer;
    alGenSources(kSampleSources, sample->sources.data());
    CheckError();
    for (int32_t source : sample->sources) {
        alSourcei(source, AL_BUFFER, buffer);
        CheckError();
        VLOpenAL_SetBufferName(buffer, g_LegacyHardware.label);
        CheckError();
    }
    return sample;
}

void SoundHardware_Play(HardwareSample* sample, bool loop) {
    if (Audio_NoAudio() || !sample) return;
    // Four plays can sound at once; a fifth restarts the oldest.
    const int32_t source = sample->sources[static_cast<size_t>(sample->nextSource)];
    sample->nextSource = (sample->nextSource + 1) % kSampleSources;
    // Set at every play because a fade only updates sources that are playing; this one may hold an
    // old gain. A sample at 0.5 under a master volume of 0.8 plays at 0.4.
    alSourcef(source, AL_GAIN, sample->volume * g_LegacyHardware.masterVolume);
    CheckError();
    alSourcei(source, AL_LOOPING, loop ? 1 : 0);
    CheckError();
    alSourcePlay(source);
    CheckError();
}

bool SoundHardware_Playing(const HardwareSample* sample) {
    if (Audio_NoAudio() || !sample) return false;
    for (int32_t source : sample->sources) {
        int32_t state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

void SoundHardware_Stop(HardwareSample* sample) {
    if (Audio_NoAudio() || !sample) return;
    for (int32_t source : sample->sources) alSourceStop(source);
}

// Only stored: a source takes it up at its next play or fade step.
void SoundHardware_SetMasterVolume(float volume) { g_LegacyHardware.masterVolume = volume; }

void SoundHardware_SetVolume(HardwareSample* sample, float volume, int32_t milliseconds) {
    if (Audio_NoAudio()) return;
    // The limits keep both divisions valid and give at least one step. At 60 frames a second a
    // frame counts as 1000 / 60 = 16 ms, so 500 ms make 31 steps, and 1 ms makes 0, raised to 1. A
    // fade that is still running is replaced and the new one starts from the volume reached so
    // far.
    const int32_t fps = std::max(FadeFrameRate(), 1);
    const int32_t frameTime = std::max(1000 / fps, 1);
    const int32_t steps = std::max(milliseconds / frameTime, 1);
    if (sample) {
        sample->fadeSteps = steps;
        sample->fadeDelta = (volume - sample->volume) / static_cast<float>(steps);
    } else {
        g_LegacyMusic.fadeSteps = steps;
        g_LegacyMusic.fadeDelta = (volume - g_LegacyMusic.volume) / static_cast<float>(steps);
    }
}

void SoundHardware_Tick() {
    if (Audio_NoAudio()) return;
    Audio_CheckError("SoundHardware::Tick");
    VLOpenAL_Update();
    for (HardwareSound& entry : g_LegacyHardware.sounds) {
        HardwareSample* sample = entry.sample.get();
        if (!entry.used || !sample || sample->fadeSteps <= 0) continue;
        // Sample volumes stay between 0 and 1 whatever the target: a fade towards 1.5 stops at 1.
        sample->volume = std::clamp(sample->volume + sample->fadeDelta, 0.0f, 1.0f);
        --sample->fadeSteps;
        for (int32_t source : sample->sources) {
            int32_t state = AL_INITIAL;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            CheckError();
            // Idle sources are skipped, as SoundHardware_Play sets their gain when they start.
            if (state != AL_PLAYING) continue;
            alSourcef(source, AL_GAIN, g_LegacyHardware.masterVolume * sample->volume);
            CheckError();
        }
    }
    // The music volume moves on even while no device is open; MP3_Play applies the value reached
    // when it opens one.
    if (g_LegacyMusic.fadeSteps >= 1) {
        --g_LegacyMusic.fadeSteps;
        g_LegacyMusic.volume += g_LegacyMusic.fadeDelta;
        MP3_SetVolume(g_LegacyMusic.volume);
    }
}

// HardwareSample has no destructor that frees its mixer objects, so they must be released before
// the table is cleared, while their numbers and any copied image still exist.
void SoundHardware_FreeTable() {
    for (HardwareSound& entry : g_LegacyHardware.sounds) {
        if (entry.sample) FreeSample(*entry.sample);
    }
    g_LegacyHardware.sounds.clear();
}

// ---- the table by handle ---------------------------------------------------------------------------

int32_t HardwareSound_Add(int32_t kind) {
    auto& sounds = g_LegacyHardware.sounds;
    auto free = std::find_if(sounds.begin(), sounds.end(), [](const HardwareSound& s) { return !s.used; });
    // Growing the table can move its entries, so a HardwareSound pointer taken earlier must not be
    // used after this; handles and the samples themselves stay valid.
    if (free == sounds.end()) free = sounds.emplace(sounds.end());
    free->used = true;
    free->sample.reset();
    free->kind = kind == kSoundMultimedia ? 1 : kind;
    return static_cast<int32_t>(free - sounds.begin());
}

// The handle is returned even when loading fails; its sample is then null, which the play, stop
// and query functions accept.
int32_t HardwareSound_LoadFromStream(const std::vector<uint8_t>& data, int32_t kind) {
    const int32_t handle = HardwareSound_Add(kind);
    g_LegacyHardware.sounds[static_cast<size_t>(handle)].sample =
        SoundHardware_Load(data.data(), static_cast<uint32_t>(data.size()), true);
    return handle;
}

int32_t HardwareSound_LoadFromWave(const uint8_t* bytes, uint32_t length, int32_t kind) {
    const int32_t handle = HardwareSound_Add(kind);
    HardwareSound& entry = g_LegacyHardware.sounds[static_cast<size_t>(handle)];
    // Kind 1 gets no sample, as its volume goes to the music. The bytes are not copied and must
    // outlive the sample.
    if (bytes && entry.kind != 1) entry.sample = SoundHardware_Load(bytes, length, false);
    return handle;
}

// Entries are kept: a sound that is discarded and loaded again takes a new one.
void HardwareSound_Free(int32_t) {}

HardwareSound* HardwareSound_Get(int32_t handle) {
    if (handle < 0 || handle >= static_cast<int32_t>(g_LegacyHardware.sounds.size())) return nullptr;
    return &g_LegacyHardware.sounds[static_cast<size_t>(handle)];
}

// ---- playback by file name and handle --------------------------------------------------------------

namespace {

// An empty startedBy means no music, so an empty file name never matches it.
bool IsMusicOf(const char* fileName) {
    return !g_LegacyMusic.startedBy.empty() && fileName && g_LegacyMusic.startedBy == fileName;
}

}  // namespace

void LegacySound_Play(const char* fileName, int32_t handle, bool loop) {
    if (Audio_NoAudio()) return;
    if (!fileName) fileName = "";
    if (EndsWith(fileName, ".mp3")) {
        // Kept apart from the music's own name, which SoundHardware_StopMusic clears and which for
        // a MIDI file is changed to ".mp3". Stop and IsPlaying can thus still compare with the
        // sound's file name.
        g_LegacyMusic.startedBy = fileName;
        SoundHardware_PlayMP3(fileName, loop);
    } else if (EndsWith(fileName, ".mid") || EndsWith(fileName, ".midi")) {
        g_LegacyMusic.startedBy = fileName;
        SoundHardware_PlayMIDI(fileName, loop);
    } else if (HardwareSound* entry = HardwareSound_Get(handle)) {
        SoundHardware_Play(entry->sample.get(), loop);
    }
}

bool LegacySound_IsPlaying(const char* fileName, int32_t handle) {
    if (Audio_NoAudio()) return false;
    if (IsMusicOf(fileName)) return SoundHardware_PlayingMP3();
    if (HardwareSound* entry = HardwareSound_Get(handle)) return SoundHardware_Playing(entry->sample.get());
    return false;
}

void LegacySound_Stop(const char* fileName, int32_t handle) {
    if (Audio_NoAudio()) return;
    if (IsMusicOf(fileName)) {
        SoundHardware_StopMusic();
        g_LegacyMusic.startedBy.clear();
    } else if (HardwareSound* entry = HardwareSound_Get(handle)) {
        SoundHardware_Stop(entry->sample.get());
    }
}

void LegacySound_StopAll() {
    if (Audio_NoAudio()) return;
    for (HardwareSound& entry : g_LegacyHardware.sounds) SoundHardware_Stop(entry.sample.get());
    SoundHardware_StopMusic();
}

void LegacySound_SetVolume(int32_t handle, double volume, int32_t milliseconds) {
    if (Audio_NoAudio()) return;
    HardwareSound* entry = HardwareSound_Get(handle);
    if (!entry) return;
    // Every entry of kind 1 shares the one music volume, whichever piece is playing.
    if (entry->kind == 1) {
        SoundHardware_SetVolume(nullptr, static_cast<float>(volume), milliseconds);
    } else if (entry->sample) {
        SoundHardware_SetVolume(entry->sample.get(), static_cast<float>(volume), milliseconds);
    }
}

void LegacySound_SetMasterVolume(float volume) {
    if (Audio_NoAudio()) return;
    SoundHardware_SetMasterVolume(volume);
}

void LegacySound_Reset() {
    // Must come first: the assignment below would drop the table together with the mixer numbers
    // needed to free its samples.
    SoundHardware_FreeTable();
    g_LegacyHardware = LegacyHardware{};
    g_LegacyMusic = LegacyMusic{};
}
