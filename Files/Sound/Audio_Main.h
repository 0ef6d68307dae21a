#pragma once
// The audio core: the sound assets of the game data file, the voices that play them on the mixer's
// sources, emitters and the one listener, gains with their fades, pitch, position and length.
//
// One integer names any playable thing; its range says which table holds it: 0 to count - 1 an
// asset, 100000 + slot a buffer sound, 200000 + slot a play queue, 300000 + slot a stream, 400001
// and up a voice. Operations that take a sound or a voice treat 400000 and above as voice ids.
//
// Every operation first tests -noaudio and the game's new-audio option and answers its failure
// value when audio is off. Everything runs on the main thread; the mixer takes its own lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ALCdevice_struct;
class ChunkReader;
struct CAudioEmitter;

constexpr int32_t kBufferSoundBase = 100000;
constexpr int32_t kPlayQueueBase = 200000;
constexpr int32_t kStreamBase = 300000;
constexpr int32_t kVoiceBase = 400000;
constexpr int32_t kFirstVoiceId = 400001;
constexpr int32_t kDefaultSourceCount = 128;
// The most channels audio_channel_num may ask for; more is refused (each is a mixer source).
constexpr int32_t kMaxChannelCount = 1024;
constexpr float kDefaultMaxDistance = 100000.0f;
constexpr float kStoppingPriority = -1.0e9f;

// A linear gain fade: from, to, start and end in microseconds; end 0 means no fade.
struct GainFade {
    float from = 0, to = 0;
    int64_t start = 0, end = 0;
    bool Running() const { return end > 0; }
};

// One sound asset, buffer sound, play queue or stream.
struct CAudioAsset {
    ~CAudioAsset() { Free(); }
    bool UsesOgg() const { return streamed || compressed; }
    // Frees the owned texts and the mixer buffer (when the mixer knows it).
    void Free();
    void FreeMixerBuffer();

    char* fileName = nullptr;
    float gain = 1.0f;
    float pitch = 1.0f;
    const uint8_t* data = nullptr;  // the AUDO entry: u32 length, then the bytes (not owned)
    uint32_t dataLength = 0;        // the entry's length, checked against its file
    int32_t bufferIndex = -1;
    int32_t audioDataIndex = 0;
    int32_t mixerBuffer = -1;
    GainFade fade;
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool destroyed = false;
    const uint8_t* compressedData = nullptr;
    int32_t compressedLength = 0;
    char* streamPath = nullptr;
    float length = 0.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalFrames = 0;
    float startOffset = 0.0f;
    int32_t group = 0;
    bool isQueue = false;
    int32_t queueFormat = 0;       // play queues: the buffer data type of their regions
    int32_t queueChannelKind = 0;  // play queues: audio_mono, audio_stereo or audio_3d
};

// One playback of a sound on one mixer source; voice i always uses source i.
struct CAudioVoice {
    bool loop = false;
    bool active = false;
    int32_t stopCount = 0;  // 1 to 3 while the stop fade runs
    bool usesOgg = false;
    bool stopped = false;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    uint32_t listenerMask = 1;
    GainFade fade;
    CAudioEmitter* emitter = nullptr;
};

// A script-made sound source with position and falloff; freeing one only clears its active flag.
struct CAudioEmitter {
    void Reset();
    void AddVoice(CAudioVoice* voice);
    void RemoveVoice(CAudioVoice* voice);

    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    bool active = false;
    float referenceDistance = 100.0f;
    float maxDistance = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<CAudioVoice*> voices;  // not owned; null slots are free
};

// One open capture device that scripts record from; a recorder is named by its table slot.
struct CAudioRecorder {
    int32_t sampleRate = 0;
    int32_t format = 0;
    std::string deviceName;
    bool recording = false;
    ALCdevice_struct* device = nullptr;
};

struct CAudioListener {
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    float lookX = 0, lookY = 0, lookZ = -1;
    float upX = 0, upY = 0, upZ = 1;
    float gain = 1.0f;
    // Pushes position, velocity and orientation to the mixer.
    void Apply() const;
    void SetGain(float value);
};

// The core's state. Tables own their records; a null slot names nothing.
struct AudioState {
    std::vector<std::unique_ptr<CAudioAsset>> assets;
    std::vector<char*> names;  // parallel to assets; owned copies
    std::vector<std::unique_ptr<CAudioAsset>> bufferSounds;
    std::vector<std::unique_ptr<CAudioAsset>> playQueues;
    std::vector<std::unique_ptr<CAudioAsset>> streams;
    std::vector<std::unique_ptr<CAudioVoice>> voices;
    std::vector<std::unique_ptr<CAudioEmitter>> emitters;
    std::vector<std::string> captureDevices;  // filled by Audio_GetRecorderCount
    std::vector<std::unique_ptr<CAudioRecorder>> recorders;
    std::vector<int32_t> sources;  // mixer source names; empty until Audio_CreateSources makes them
    bool sourcesCreated = false;
    int32_t sourceCount = kDefaultSourceCount;
    int32_t maxVoices = kDefaultSourceCount - 1;
    int32_t nextVoiceId = kFirstVoiceId;  // grows for the whole program, never reset
    float defaultMaxDistance = kDefaultMaxDistance;
    uint32_t listenerMask = 1;
    int32_t falloffModel = 0;
    std::unique_ptr<CAudioListener> listener;
    int64_t tickTime = 0;
};
extern AudioState g_Audio;

// The clock the core reads (microseconds); Timing_Time unless a test sets its own.
using AudioClock = int64_t (*)();
void Audio_SetClock(AudioClock clock);
int64_t Audio_Now();

// True when the core is in force: no -noaudio and the game uses the new audio system.
bool Audio_On();
bool Audio_NoAudio();
bool Audio_IsNewSystem();

// ---- game data ----------------------------------------------------------------------------------
// One SOND entry as the file holds it (texts point into the file).
struct SoundChunkEntry {
    bool present = false;
    const char* name = nullptr;
    int32_t kind = 0;  // storage: 0 or below plain, 1 to 100 streamed, 101 compressed, 103 decoded at load
    const char* fileName = nullptr;
    float gain = 1.0f;
    int32_t group = 0;
    int32_t dataIndex = 0;
};
// One AUDO entry: where its u32 length lies in the file (0: none) and that length.
struct WaveChunkEntry {
    uint32_t offset = 0;
    uint32_t length = 0;
};
bool Audio_ParseSounds(ChunkReader& chunk, std::vector<SoundChunkEntry>& out);
bool Audio_ParseWaves(ChunkReader& chunk, std::vector<WaveChunkEntry>& out);
// The SOND, AUDO and AGRP chunks. Every offset, length and text is checked against the file;
// a damaged chunk fails the load.
bool Audio_Load(ChunkReader& chunk);
bool Audio_WAVs(ChunkReader& chunk, int32_t group);
bool AudioGroup_Load(ChunkReader& chunk);
// The AGRP names; a group without a name entry gives null.
bool AudioGroup_ParseChunk(ChunkReader& chunk, std::vector<const char*>& names);
// The "AGRP" chunk's receiver.
struct GameFileInfo;
bool AudioGroup_LoadChunk(ChunkReader& chunk, const GameFileInfo& info);

// ---- start-up, frame, shutdown -----------------------------------------------------------------
void Audio_Init();
void Audio_Prepare();
void Audio_PrepareAsset(CAudioAsset* asset, int32_t group);
void Audio_Tick();
void Audio_StopAll(bool immediate);
void Audio_Quit();
void Audio_CreateSources(int32_t count);
// Empties every table and puts the state back to program start, without touching the mixer
// beyond what the records own. The voice id counter is kept unless `everything` is set.
void Audio_ResetState(bool everything);

// ---- asset queries ------------------------------------------------------------------------------
CAudioAsset* Audio_GetSound(int32_t id);
bool Audio_Exists(int32_t id);
int32_t Audio_FindByName(const char* name);
const char* Audio_GetName(int32_t id);
int32_t Audio_GetCount();
const char* Audio_GetNameAt(int32_t index);
int32_t Audio_GetType(int32_t id);
int32_t Audio_CheckError(const char* tag);
// audio_debug: the debug overlay's flag word (Files/Debug/DebugOverlay.h) becomes 16 or 0 as a whole.
void Audio_SetDebug(bool on);

// ---- voices and playback ------------------------------------------------------------------------
CAudioVoice* Audio_FindVoice(int32_t voiceId);
CAudioVoice* Audio_FindVoiceBySound(int32_t soundId);
bool Audio_VoiceIsPlaying(const CAudioVoice* voice);
bool Audio_VoiceIsPaused(const CAudioVoice* voice);
int32_t Audio_VoiceSource(const CAudioVoice* voice);  // the mixer source name, 0 when none
CAudioVoice* Audio_AllocateVoice(int32_t soundId, float priority);
// The sound's asset when it exists and its audio group is loaded; otherwise null, with the console
// line said. groupNotLoaded tells the two failures apart for callers that answer them differently.
CAudioAsset* Audio_PlayableSound(int32_t soundId, bool* groupNotLoaded = nullptr);
// A voice just allocated for the sound takes a fresh voice id and the play settings, at full gain
// with no fade.
void Audio_PrepareVoice(CAudioVoice* voice, int32_t soundId, int32_t loop, double priority);
int32_t Audio_PlaySound(int32_t soundId, double priority, int32_t loop);
bool Audio_StartVoice(CAudioAsset* asset, CAudioVoice* voice);
void Audio_StopVoice(CAudioVoice* voice, bool immediate);
void Audio_ReleaseVoice(CAudioVoice* voice);
void Audio_StopSound(int32_t id);
void Audio_PauseVoice(CAudioVoice* voice);
void Audio_PauseSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeVoice(CAudioVoice* voice);
void Audio_ResumeSound(int32_t id);
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
void Audio_SetChannelCount(int32_t count);
// The voice step of the tick: stop count-downs, gain fades and source gains.
void Audio_TickVoices(int64_t now);

// ---- emitters, listener, falloff ------------------------------------------------------------------
int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t index);
bool Audio_EmitterExists(int32_t index);
CAudioEmitter* Audio_GetEmitter(int32_t index);  // a valid slot, active or not
void Audio_EmitterSetPosition(int32_t index, float x, float y, float z);
void Audio_EmitterSetVelocity(int32_t index, float x, float y, float z);
void Audio_EmitterGetPosition(int32_t index, float out[3]);
void Audio_EmitterGetVelocity(int32_t index, float out[3]);
void Audio_EmitterSetGain(int32_t index, float gain);
float Audio_EmitterGetGain(int32_t index);
void Audio_EmitterSetPitch(int32_t index, float pitch);
float Audio_EmitterGetPitch(int32_t index);
void Audio_EmitterSetFalloff(int32_t index, float reference, float maximum, float factor);
uint32_t Audio_EmitterGetListenerMask(int32_t index);
void Audio_EmitterSetListenerMask(int32_t index, uint32_t mask);
int32_t Audio_PlaySoundOn(int32_t emitter, int32_t soundId, int32_t loop, double priority);
int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double reference, double maximum,
                          double factor, int32_t loop, double priority);
int32_t Audio_CountEmitters();
void Audio_TickEmitters();
void Audio_ListenerSetPosition(int32_t index, float x, float y, float z);
void Audio_ListenerSetVelocity(int32_t index, float x, float y, float z);
void Audio_ListenerSetOrientation(int32_t index, float lx, float ly, float lz, float ux, float uy, float uz);
int32_t Audio_GetListenerData(int32_t index);
int32_t Audio_GetListenerInfo(int32_t index);
int32_t Audio_GetListenerCount();
void Audio_SetMasterGain(int32_t index, float gain);
float Audio_GetMasterGain(int32_t index);
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
uint32_t Audio_SoundGetListenerMask(int32_t voiceId);
void Audio_SoundSetListenerMask(int32_t voiceId, uint32_t mask);
void Audio_SetFalloffModel(int32_t model);
int32_t Audio_GetDistanceModel();

// ---- gain, pitch, position, length --------------------------------------------------------------
void Audio_SoundSetGain(int32_t id, float gain, int32_t milliseconds);
void Audio_VoiceSetGain(CAudioVoice* voice, float gain, int32_t milliseconds);
void Audio_GroupSetGain(int32_t group, float gain, int32_t milliseconds);
float Audio_SoundGetGain(int32_t id);
float Audio_GetAssetGain(int32_t id);
float Audio_EffectiveGain(const CAudioVoice* voice);
void Audio_UpdateVoiceGain(CAudioVoice* voice);
void Audio_UpdateSoundGain(int32_t id);
// One fade step at `now`; the gain changes only while a fade runs.
void Audio_StepFade(GainFade& fade, float& gain, int64_t now);
void Audio_SoundSetPitch(int32_t id, float pitch);
float Audio_SoundGetPitch(int32_t id);
float Audio_GetTrackPos(int32_t id);
// A looping voice's position past the end wraps into the sound; one that does not loop stops at the
// length; a length not known (0 or less) leaves the position unwrapped.
float Audio_WrapTrackPosition(double position, float length, bool loop);
void Audio_SetTrackPos(int32_t id, float seconds);
float Audio_GetLength(int32_t id);

// ---- buffer sounds and play queues (sounds made from script buffers) -------------------------------
// Data types buffer_u8 (1) and buffer_s16 (4); channel kinds audio_mono (0), audio_stereo (1) and
// audio_3d (2). A buffer sound plays the buffer's memory in place and holds the buffer meanwhile.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t type, int32_t rate, int32_t offset, int32_t length,
                                int32_t channelKind);
int32_t Audio_FreeBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t type, int32_t rate, int32_t channelKind);
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
int32_t Audio_FreePlayQueue(int32_t queue);
// Takes back the regions the voice's source has finished, each reported with the playback event.
void Audio_ReleaseQueueBuffers(CAudioVoice* voice, int32_t queue, bool shutdown);
// The tick's step for the play queues.
void Audio_TickQueues();

// ---- recording (16000 Hz mono 16-bit) -------------------------------------------------------------
int32_t Audio_GetRecorderCount();
int32_t Audio_GetRecorderInfo(int32_t device);
int32_t Audio_StartRecording(int32_t device);
int32_t Audio_StopRecording(int32_t recorder);
CAudioRecorder* Audio_GetRecorder(int32_t recorder);
// The tick's step for the recorders: samples waiting for more than a tenth of a second arrive in a
// new buffer with the recording event, and the buffer is freed after the event.
void Audio_TickRecorders();

// ---- the audio group manager (groups are named by the AGRP chunk; group 0 is always loaded) ------
bool AudioGroup_HasGroups();
bool AudioGroup_IsLoaded(int32_t group);
const char* AudioGroup_GetName(int32_t group);
double AudioGroup_GetLoadProgress(int32_t group);
void AudioGroup_AssignSounds();
// Reads "audiogroup%d.dat" from the bundle and prepares the group's sounds on a load thread; false
// for group 0, an unknown group, one without sounds or not unloaded, or a bad file.
bool AudioGroup_LoadGroup(int32_t group);
// Starts unloading a loaded group: its voices fade out and the tick frees its data once none plays.
bool AudioGroup_UnloadGroup(int32_t group);
// The tick's step: finished loads become loaded (with their asynchronous event), silent unloading
// groups are freed.
void AudioGroup_Tick();
// Waits for every load thread, then frees the groups.
void AudioGroup_Destroy();
void Audio_GroupStopAll(int32_t group);
bool Audio_GroupIsSilent(int32_t group);
// The load thread's body: prepares every sound of the group, counting progress.
void Audio_PrepareGroup(int32_t group);
// For tests in the Ogg manager's turn mode (COggAudio_SetTestTurnMode): loads start no thread, and
// each call prepares the next sound of every loading group.
void AudioGroup_RunTestTurns();

// ---- streams and sync groups (the Ogg manager plays them) ---------------------------------------
int32_t Audio_CreateStream(const char* name);
int32_t Audio_DestroyStream(int32_t id);
int32_t Audio_CreateSyncGroup(bool loop);
void Audio_DestroySyncGroup(int32_t group);
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
float Audio_SyncGroupGetTrackPos(int32_t group);
// Shows the group in the debug overlay's sync-group view (-1: the overlay off).
void Audio_SyncGroupDebug(int32_t group);
