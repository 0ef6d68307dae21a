#pragma once
// The Ogg manager's insides, shared by the stream threads and the sync groups: the owner of a set of
// channels (its lock, requests and collected errors) and one decoding channel.
//
// Lock order: an owner's "OggMutex" may be held while calling the mixer (which takes "ALC"), never
// the reverse. Workers hold the owner's lock only to take their requests and to clear `active`.

#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>

#include "Platform/Mutex.h"

struct CAudioAsset;
class Thread;

constexpr int32_t kOggHalfBytes = 16384;
constexpr uint8_t kOggPlay = 0x01;
constexpr uint8_t kOggLoop = 0x02;
constexpr uint8_t kOggPausePending = 0x04;
constexpr uint8_t kOggStop = 0x08;
constexpr uint8_t kOggSeek = 0x10;
constexpr size_t kOggErrorLimit = 2047;
constexpr int32_t kOggTurnMilliseconds = 16;

// A stream thread or a sync group: a worker that runs turns until asked to quit.
struct OggOwner {
    OggOwner() : lock("OggMutex") {}
    virtual ~OggOwner() = default;
    OggOwner(const OggOwner&) = delete;
    OggOwner& operator=(const OggOwner&) = delete;

    // One turn of the worker; false when it is to leave. `sleep` false: start the next turn at once.
    virtual bool Turn(bool* sleep) = 0;
    // What the worker does on leaving.
    virtual void Leave() = 0;

    // Worker side: collects a line for the main thread to print (never used as a format there).
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Main thread: prints the collected lines after "(number): " and empties them.
    void PrintErrors(int32_t number);
    // Starts the worker thread, or, in the tests' turn mode, nothing. False when it cannot start.
    bool StartWorker(const char* name, int priorityKind);
    // Sets quit and waits for the worker to leave (runs Leave itself in turn mode).
    void StopWorker();

    Mutex lock;
    std::string errorText;
    bool errorPending = false;
    uint8_t quit = 0;
    bool created = false;
    Thread* thread = nullptr;
    bool threaded = false;  // a real thread runs the turns
};

// True when workers are not started and the tests run their turns (COggAudio_RunTestTurns).
bool OggWorkers_InTurnMode();
// True when no worker thread is started and the turns are run by a caller: the tests' turn mode,
// or the mixer device under the fixed clock before each block it mixes.
bool OggWorkers_RunByCaller();

// The decoder's reads of a sound kept in memory: the data source is the channel, which reads its
// openAsset's Ogg bytes at readPos.
extern const ov_callbacks kOggMemoryCallbacks;

// One decoding slot: an Ogg stream being decoded into two 16 KB staging halves.
struct SOggChannel {
    SOggChannel() = default;
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    // Binds the mixer source (-1: none) and makes the staging memory and, when asked, two buffers.
    void Init(int32_t sourceName, bool makeBuffers);
    // Opens the decoder on the asset's file or in-memory data. 0 on success, else the decoder's
    // error (or OV_EREAD when the file cannot be opened, OV_EIMPL for more than two channels). With
    // a sink, failures are reported there.
    int32_t Open(CAudioAsset* what, OggOwner* sink);
    void ClearDecoder();
    int32_t Channels() const;
    int32_t Rate() const;
    int32_t Format() const;
    // Decodes up to one half into the current half; at the end of the stream it goes on from the
    // start when looping. Bytes decoded, or -1 on a decode error (reported to the owner).
    int32_t Decode(OggOwner* owner, bool loop);
    // Decodes into the current half and hands it to the mixer buffer; flips the half. Bytes (0: none).
    int32_t Fill(OggOwner* owner, int32_t buffer, bool loop);
    void Start(OggOwner* owner, bool loop, int32_t startMs, bool startPaused);
    void Service(OggOwner* owner, bool loop);
    void Seek(OggOwner* owner, int32_t ms);
    void Close();
    void UnqueueAll();
    // Clears `active` (under the owner's lock) unless a new play request waits.
    void MarkInactive(OggOwner* owner);

    OggVorbis_File file{};
    bool decoderOpen = false;
    uint8_t* pcmMemory = nullptr;
    uint8_t* halves[2] = {nullptr, nullptr};
    int32_t currentHalf = 0;
    int32_t buffers[2] = {0, 0};
    int32_t source = -1;  // the mixer source name
    int32_t voice = -1;
    CAudioAsset* asset = nullptr;
    CAudioAsset* openAsset = nullptr;  // the asset the decoder reads
    int64_t readPos = 0;
    int32_t state = 0;  // 0 closed, 1 open, 2 open and looping, 3 ended
    bool buffersMade = false;
    uint8_t active = 0;
    uint8_t command = 0;
    CAudioAsset* pendingAsset = nullptr;
    uint32_t listenerMask = 1;
    std::atomic<int32_t> buffersDone{0};  // read by the main thread for the track position
    int32_t startMs = 0;
    float startSeconds = 0;
    float gain = 1.0f;
    int64_t syncLength = std::numeric_limits<int64_t>::max();
};

// The two halves of the manager: the stream threads (Audio_Ogg.cpp) and the sync groups
// (Audio_OggSync.cpp).
// The number of sounds a sync group takes: the streamable voices per stream thread; 0 before Init.
int32_t OggManager_GroupCapacity();
// Adds a sound to a group: its place, the full count when full, 0 for an unknown group.
int32_t OggSync_Add(int32_t group, CAudioAsset* asset, bool loop, float startSeconds, uint32_t listenerMask);
// The tick's step for the groups: prints their errors and destroys the failed ones.
void OggSync_Tick();
void OggSync_DestroyAll();
void OggSync_RunTestTurns();
// The name a console line gives a sound: its name in the game data, else its file.
const char* Ogg_AssetName(const CAudioAsset* asset);
// A sound streamed from a file finds its file in the bundle the first time it is needed.
void Ogg_ResolveStreamPath(CAudioAsset* asset);
