#pragma once
// The mixer's records: the listener, sources, buffers, the context that holds them, and the output
// device base. Every field of a context, its sources and its buffers is guarded by the context's
// "ALC" lock.

#include <atomic>
#include <cfloat>
#include <cstdint>

#include "Files/Sound/Mixer/AL.h"
#include "Platform/Mutex.h"

constexpr int kMaxOutputChannels = 9;
constexpr int kPanningPositions = 512;
constexpr uint32_t kFractionBits = 14;
constexpr uint32_t kFractionOne = 1u << kFractionBits;  // 16384: one frame in position fractions
constexpr uint32_t kBufferOwnsData = 1;

// Speaker ids: which speaker an output channel slot carries.
enum SpeakerId : int32_t {
    kSpeakerFrontLeft = 0,
    kSpeakerFrontRight = 1,
    kSpeakerFrontCentre = 2,
    kSpeakerLowFrequency = 3,
    kSpeakerBackLeft = 4,
    kSpeakerBackRight = 5,
    kSpeakerBackCentre = 6,
    kSpeakerSideLeft = 7,
    kSpeakerSideRight = 8,
};

struct MixListener {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float up[3] = {0, 1, 0};
    float at[3] = {0, 0, -1};
    float gain = 1.0f;
};

struct MixBuffer {
    MixBuffer* next = nullptr;
    MixBuffer* previous = nullptr;
    MixBuffer* queueNext = nullptr;  // the buffer played after this one on its source's queue
    MixBuffer* queuePrevious = nullptr;
    const uint8_t* data = nullptr;  // the caller's samples, not a copy
    int32_t size = 0;
    int32_t format = 0;
    int32_t frequency = 0;
    int32_t frameSize = 0;
    int32_t loopStart = 0;
    int32_t frameCount = 0;
    // How many source slots (current buffer or queue place) refer to the buffer.
    int32_t useCount = 0;
    uint32_t flags = 0;
    int32_t name = 0;
    char* label = nullptr;  // null reads as "test"

    ~MixBuffer();
    const char* Label() const { return label ? label : "test"; }
    // Fails (false, AL_INVALID_VALUE set) unless size is a whole number of frames.
    bool SetData(const void* samples, int32_t bytes, int32_t sampleFormat, int32_t rate);
};

struct MixSource {
    MixSource* next = nullptr;
    MixSource* previous = nullptr;
    MixBuffer* queueHead = nullptr;
    MixBuffer* queueTail = nullptr;
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    uint32_t listenerMask = 1;
    int32_t name = 0;
    int32_t state = AL_INITIAL;
    uint8_t justStarted = 0;
    uint8_t direct = 0;
    float previousGains[kMaxOutputChannels] = {};
    float previousPitchFactor = 1.0f;
    int64_t playTime = 0;
    int32_t startDelayCount = 0;
    float pitch = 1.0f;
    float appliedGain = 1.0f;
    float targetGain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = FLT_MAX;
    float rolloffFactor = 1.0f;
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    uint8_t relative = 0;
    uint8_t looping = 0;
    int32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t offset = 0;        // frames into the current buffer
    uint32_t fraction = 0;      // sub-frame position in 1/16384 frame
    uint8_t offsetPending = 0;  // an offset set while stopped: the next play starts there
    float dopplerFactor = 1.0f;
    MixBuffer* currentBuffer = nullptr;
    int32_t sourceType = AL_UNDETERMINED;
    float pitchFactor = 1.0f;

    uint32_t GetSampleOffset() const;
    float GetSecOffset() const;
    void SetOffset(int32_t parameter, float value);
    // Changes the current buffer, keeping the buffers' use counts.
    void SetCurrentBuffer(MixBuffer* buffer);
    void QueueAppend(MixBuffer* buffer);
    // Removes the queue head; it stops being current when it was.
    MixBuffer* QueuePopHead();
    // Drops every reference to the buffer (current or queued), as when the buffer is deleted.
    void Detach(MixBuffer* buffer);
};

struct MixContext {
    MixListener listener;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    uint32_t playListenerMask = 1;
    Mutex mutex{"ALC"};
    MixSource* sourceHead = nullptr;
    MixSource* sourceTail = nullptr;
    int32_t nextSourceName = 1;
    MixSource* freeSources = nullptr;
    MixBuffer* bufferHead = nullptr;
    MixBuffer* bufferTail = nullptr;
    int32_t nextBufferName = 1;
    ALCdevice_struct* device = nullptr;

    MixContext() = default;
    ~MixContext();
    MixContext(const MixContext&) = delete;
    MixContext& operator=(const MixContext&) = delete;

    MixSource* FindSource(int32_t name) const;
    MixBuffer* FindBuffer(int32_t name) const;
};

class Thread;

// An output or capture device. The base does nothing; the null, file and host playback devices
// mix on a thread of their own (or the host's audio callback), always ALu_MixData then
// ALu_UpdateSources with the same frame count.
class ALCdevice_struct {
public:
    ALCdevice_struct();
    virtual ~ALCdevice_struct();
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    virtual void OpenPlayback(const char* /*name*/) {}
    virtual void PausePlayback() {}
    virtual void ResumePlayback() {}
    virtual void StartPlayback() {}
    virtual void StopPlayback() {}
    // The frame's step: a device that mixes on the game's frames mixes what is due here.
    virtual void Update() {}
    // True for a device that mixes in the frames' audio step (Update) instead of on a thread.
    virtual bool MixesOnFrames() const { return false; }
    virtual void OpenCapture(int32_t /*frequency*/, int32_t /*bufferSamples*/) {}
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual void CaptureSamples(void* /*destination*/, int32_t /*samples*/) {}
    virtual int32_t AvailableSamples() { return 0; }

    int32_t format = AL_FORMAT_STEREO16;
    int32_t frequency = 48000;
    int32_t updateSize = 1600;
    int32_t updateCount = 1;
    uint32_t listenerMask = 1;
    int32_t channelCount = 2;
    int32_t speakers[kMaxOutputChannels] = {};
    float panning[kPanningPositions][kMaxOutputChannels] = {};
    Thread* thread = nullptr;
    void* mixBuffer = nullptr;
};

// Module state shared by the entry points and the device threads.
std::atomic<MixContext*>& Mix_CurrentContextSlot();
inline MixContext* Mix_CurrentContext() { return Mix_CurrentContextSlot().load(std::memory_order_acquire); }
void Mix_SetError(int32_t code);

// Holds the current context's lock for a scope; context is null when there is none. While any
// such scope is open on any thread, alcDestroyContext waits before freeing a context.
class MixContextLock {
public:
    MixContextLock();
    ~MixContextLock();
    MixContextLock(const MixContextLock&) = delete;
    MixContextLock& operator=(const MixContextLock&) = delete;
    MixContext* const context;
};
// Waits until no thread is inside an entry point that may still hold an old current context.
void Mix_WaitForCallsInFlight();

// The layouts' speaker set-up (channel count, slots, panning table) from the device's format.
void Device_InitPanning(ALCdevice_struct* device);
// Reads the "layout" option and re-angles the ring; the option store gives the empty text.
void Speakers_ParseLayout(const char* key, float* angles, int32_t* ids, int32_t count);
// The same with the option text given: entries "name=degrees" separated by commas.
void Speakers_ApplyLayout(const char* key, const char* text, float* angles, int32_t* ids, int32_t count);
float Speakers_LutPosToAngle(int32_t position);

// The mixer format of what a host device opened with: float or integer samples of bits bits.
int32_t WaveFormatToALFormat(bool isFloat, int32_t bitsPerSample, int32_t channels);
