// One Ogg decoding channel: opening a stream from a file or from memory, decoding into the two
// staging halves, and keeping a mixer source's queue of two buffers fed; and the owners' error
// collection and worker threads.
#include "Files/Sound/Audio_OggChannel.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Mixer/AL.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

namespace {

// ---- the in-memory source: the asset's Ogg bytes, read through the channel's position ----------

size_t MemoryRead(void* into, size_t size, size_t count, void* source) {
    // Copies what is left, up to the amount asked for: with 100 bytes left and 4096 wanted it
    // gives 100, and the next call gives 0, which the decoder takes as the end.
    auto* channel = static_cast<SOggChannel*>(source);
    const CAudioAsset* asset = channel->openAsset;
    const int64_t available = asset->compressedLength - channel->readPos;
    if (available <= 0 || size == 0) return 0;
    size_t wanted = size * count;
    size_t n = static_cast<size_t>(available) < wanted ? static_cast<size_t>(available) : wanted;
    std::memcpy(into, asset->compressedData + channel->readPos, n);
    channel->readPos += static_cast<int64_t>(n);
    return n;
}

// A position outside the data is refused and leaves the read position where it was.
int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* channel = static_cast<SOggChannel*>(source);
    const int64_t size = channel->openAsset->compressedLength;
    int64_t target = 0;
    switch (whence) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = channel->readPos + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return -1;
    }
    // A target equal to size is allowed: the library seeks to the end and then asks MemoryTell to
    // learn the length.
    if (target < 0 || target > size) return -1;
    channel->readPos = target;
    return 0;
}

// ov_clear calls this; the bytes belong to the asset, so there is nothing to release.
int MemoryClose(void*) { return 0; }

long MemoryTell(void* source) { return static_cast<long>(static_cast<SOggChannel*>(source)->readPos); }

struct OggWorkerThread : Thread {
    // Set before Start, because OggWorkerMain reads it as soon as the thread runs.
    OggOwner* owner = nullptr;
};

int32_t OggWorkerMain(Thread* thread) {
    OggOwner* owner = static_cast<OggWorkerThread*>(thread)->owner;
    for (;;) {
        const int64_t start = Timing_Time();
        bool sleep = true;
        if (!owner->Turn(&sleep)) break;
        if (!sleep) continue;
        // Turns start about 16 ms apart whatever they cost: one that took 5 ms sleeps 11, and one
        // that took 16 or more goes straight on.
        const int64_t wait = kOggTurnMilliseconds - (Timing_Time() - start) / 1000;
        if (wait > 0) Thread_Sleep(static_cast<int>(wait));
    }
    owner->Leave();
    return 0;
}

}  // namespace

const ov_callbacks kOggMemoryCallbacks = {MemoryRead, MemorySeek, MemoryClose, MemoryTell};

// ---- owners --------------------------------------------------------------------------------------

void OggOwner::ReportError(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    MutexLock hold(lock);
    errorPending = true;
    // Text past the limit is dropped: with 2000 characters collected, 47 more fit. The subtraction
    // is guarded because size_t cannot go below zero.
    const size_t room = kOggErrorLimit > errorText.size() ? kOggErrorLimit - errorText.size() : 0;
    errorText.append(line, std::min(room, std::strlen(line)));
}

void OggOwner::PrintErrors(int32_t number) {
    std::string text;
    {
        MutexLock hold(lock);
        if (!errorPending) return;
        // Swapping the text out lets the console print without the lock, so a worker reporting an
        // error is not held up by it.
        text.swap(errorText);
        errorPending = false;
    }
    OutputConsole->Output("(%d): ", number);
    OutputConsole->Output("%s", text.c_str());
}

bool OggOwner::StartWorker(const char* name, int priorityKind) {
    // Success without a thread: threaded stays false, which tells StopWorker to run Leave itself
    // and COggAudio_RunTestTurns to run the turns.
    if (OggWorkers_RunByCaller()) {
        threaded = false;
        return true;
    }
    auto* worker = new OggWorkerThread();
    worker->owner = this;
    thread = worker;
    if (!worker->Start(OggWorkerMain, 0, name, priorityKind)) {
        OutputConsole->Output("Error %d creating ogg thread\n", worker->lastError);
        delete worker;
        thread = nullptr;
        return false;
    }
    threaded = true;
    return true;
}

void OggOwner::StopWorker() {
    {
        MutexLock hold(lock);
        // The lock is released before the wait: the worker's turn needs it to read quit, and
        // holding it here would leave both waiting for ever.
        quit = 1;
    }
    if (threaded && thread) {
        thread->WaitForExit();
    } else {
        Leave();
    }
    delete thread;
    thread = nullptr;
    threaded = false;
}

// ---- channels ------------------------------------------------------------------------------------

SOggChannel::~SOggChannel() {
    if (buffersMade) alDeleteBuffers(2, buffers);
    std::free(pcmMemory);
    ClearDecoder();
}

void SOggChannel::Init(int32_t sourceName, bool makeBuffers) {
    source = sourceName;
    if (makeBuffers) {
        Audio_CheckError("SOggChannel before alGenBuffers");
        alGenBuffers(2, buffers);
        Audio_CheckError("SOggChannel alGenBuffers");
        buffersMade = true;
    }
    // One block of 32768 bytes, cut in two. If it cannot be had, both halves stay null and Decode
    // returns 0, so Start gives up without playing.
    pcmMemory = static_cast<uint8_t*>(std::malloc(2 * kOggHalfBytes));
    halves[0] = pcmMemory;
    halves[1] = pcmMemory ? pcmMemory + kOggHalfBytes : nullptr;
}

int32_t SOggChannel::Open(CAudioAsset* what, OggOwner* sink) {
    ClearDecoder();
    if (!what) return OV_EINVAL;
    // Set before the decoder opens, since ov_open_callbacks already reads through the memory
    // callbacks, which use openAsset and readPos.
    openAsset = what;
    int result = 0;
    if (what->streamed) {
        const char* path = what->streamPath ? what->streamPath : "";
        std::FILE* handle = std::fopen(path, "rb");
        if (!handle) {
            if (sink) sink->ReportError("Could not open Ogg file %s\n", path);
            return OV_EREAD;
        }
        // On success the decoder owns the handle and ov_clear closes it, so no fclose follows on
        // that path.
        result = ov_open(handle, &file, nullptr, 0);
        if (result != 0) {
            std::fclose(handle);  // a failed open leaves the file to the caller
            if (sink) sink->ReportError("ov_open error %d\n", result);
            return result;
        }
    } else {
        readPos = 0;
        if (!what->compressedData || what->compressedLength <= 0) {
            if (sink) sink->ReportError("ov_open_callbacks error %d\n", OV_EREAD);
            return OV_EREAD;
        }
        result = ov_open_callbacks(this, &file, nullptr, 0, kOggMemoryCallbacks);
        if (result != 0) {
            if (sink) sink->ReportError("ov_open_callbacks error %d\n", result);
            return result;
        }
    }
    // Must be true before Channels is asked, which gives 0 for a closed decoder; it also lets
    // ClearDecoder undo the open when the channel count is refused.
    decoderOpen = true;
    // Only mono and stereo reach the mixer.
    const int32_t channels = Channels();
    if (channels < 1 || channels > 2) {
        // Workers name the file; the main thread may look the sound's name up.
        const char* name = what->streamPath ? what->streamPath
                           : sink           ? (what->fileName ? what->fileName : "")
                                            : Ogg_AssetName(what);
        if (sink) {
            sink->ReportError("Ogg stream %s has %d channels; only mono and stereo can play\n", name, channels);
        } else {
            OutputConsole->Output("Ogg stream %s has %d channels; only mono and stereo can play\n", name, channels);
        }
        ClearDecoder();
        return OV_EIMPL;
    }
    return 0;
}

void SOggChannel::ClearDecoder() {
    if (decoderOpen) ov_clear(&file);
    decoderOpen = false;
}

int32_t SOggChannel::Channels() const {
    vorbis_info* info = decoderOpen ? ov_info(const_cast<OggVorbis_File*>(&file), -1) : nullptr;
    return info ? info->channels : 0;
}

int32_t SOggChannel::Rate() const {
    vorbis_info* info = decoderOpen ? ov_info(const_cast<OggVorbis_File*>(&file), -1) : nullptr;
    return info ? static_cast<int32_t>(info->rate) : 0;
}

int32_t SOggChannel::Format() const { return Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// A half of 16384 bytes holds 4096 stereo frames, about 93 ms at 44100 Hz, so two queued buffers
// outlast several 16 ms turns.
int32_t SOggChannel::Decode(OggOwner* owner, bool loop) {
    if (!decoderOpen || !halves[0]) return 0;
    char* half = reinterpret_cast<char*>(halves[currentHalf]);
    int32_t sum = 0;
    bool readSinceRewind = true;
    while (sum < kOggHalfBytes) {
        int bitstream = 0;
        const long got = ov_read(&file, half + sum, kOggHalfBytes - sum, &bitstream);
        if (got > 0) {
            sum += static_cast<int32_t>(got);
            readSinceRewind = true;
        } else if (got < 0) {
            if (owner) owner->ReportError("ov_read error: %d\n", static_cast<int>(got));
            // Bytes already decoded into this half are given up with the error.
            return -1;
        } else {
            // A stream that gives nothing even from its start would loop for ever.
            if (!loop || !readSinceRewind) break;
            // Rewinding inside the loop lets the end and the start of a sound share a half: with
            // 6000 bytes left, the other 10384 come from the beginning, so no short buffer marks
            // the join.
            const int rewound = ov_raw_seek(&file, 0);
            if (rewound != 0) {
                if (owner) owner->ReportError("ov_raw_seek error %d\n", rewound);
                break;
            }
            readSinceRewind = false;
        }
    }
    return sum;
}

int32_t SOggChannel::Fill(OggOwner* owner, int32_t buffer, bool loop) {
    const int32_t sum = Decode(owner, loop);
    if (sum > 0) alBufferData(buffer, Format(), halves[currentHalf], sum, Rate());
    // Start and Seek begin with half 0 and buffer 0, and buffers come back in queue order, so
    // flipping every time, even when nothing was decoded, refills a buffer from the half it used
    // before.
    currentHalf ^= 1;
    return sum > 0 ? sum : 0;
}

void SOggChannel::MarkInactive(OggOwner* owner) {
    MutexLock hold(owner->lock);
    // A play asked for since this turn's requests were taken keeps the channel active for it.
    if (!(command & kOggPlay)) active = 0;
}

void SOggChannel::Start(OggOwner* owner, bool loop, int32_t ms, bool startPaused) {
    if (Open(asset, owner) != 0) {
        MarkInactive(owner);
        return;
    }
    // Set before the first Fill, because Close does nothing in state 0 and would leave the decoder
    // open if that Fill failed.
    state = loop ? 2 : 1;
    buffersDone = 0;
    alSourcei(source, AL_BUFFER, 0);
    if (const int32_t error = alGetError()) owner->ReportError("AL Error %x detaching buffer", error);
    // Looping is done by Decode; a looping source would replay its queue instead of handing
    // buffers back as processed.
    alSourcei(source, AL_LOOPING, 0);
    if (const int32_t error = alGetError()) owner->ReportError("AL Error %x set looping to false", error);
    if (ms > 0) ov_time_seek(&file, ms);
    currentHalf = 0;
    if (Fill(owner, buffers[0], loop) < 1) {
        Close();
        MarkInactive(owner);
        return;
    }
    const int32_t second = Fill(owner, buffers[1], loop);
    // A sound that fits in one half leaves nothing for the second buffer, so one is queued; 10000
    // bytes, for example, fill just the first.
    alSourceQueueBuffers(source, second > 0 ? 2 : 1, buffers);
    VLOpenAL_SetPlayListenerMask(listenerMask);
    alSourcePlay(source);
    // Paused before the stream took the play up: it starts paused.
    if (startPaused) alSourcePause(source);
}

void SOggChannel::Service(OggOwner* owner, bool loop) {
    int32_t processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        int32_t buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        ++buffersDone;
        if (buffer == 0) continue;
        if (Fill(owner, buffer, loop) < 1) {
            // The buffer stays off the queue, but the other one may still be playing, so the
            // stream is closed later, when the source has stopped.
            state = 3;
        } else {
            alSourceQueueBuffers(source, 1, &buffer);
        }
    }
    int32_t sourceState = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
    if (sourceState != AL_STOPPED) return;
    if (state == 3) {
        Close();
        MarkInactive(owner);
    } else {
        alSourcePlay(source);  // it ran dry while data remains
    }
}

// Call after alSourceStop: stopping marks the queued buffers as processed, and OpenAL unqueues
// processed ones only. The names stay in buffers for reuse.
void SOggChannel::UnqueueAll() {
    int32_t queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (int32_t i = 0; i < queued; ++i) {
        int32_t buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

void SOggChannel::Seek(OggOwner* owner, int32_t ms) {
    if (state == 0) return;
    int32_t sourceState = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
    // Read before the stop below, which would hide that the source was paused.
    const bool wasPaused = sourceState == AL_PAUSED;
    alSourceStop(source);
    UnqueueAll();
    // ChannelPosition pairs this count with startSeconds, so it starts again from the new
    // position.
    buffersDone = 0;
    ov_time_seek(&file, ms);
    currentHalf = 0;
    const bool loop = state == 2;
    if (Fill(owner, buffers[0], loop) < 1) {
        Close();
        MarkInactive(owner);
        return;
    }
    const int32_t second = Fill(owner, buffers[1], loop);
    alSourceQueueBuffers(source, second > 0 ? 2 : 1, buffers);
    alSourcePlay(source);
    alSourcef(source, AL_SAMPLE_OFFSET, 0);
    // Paused after playing, since pausing a source that is not playing has no effect.
    if (wasPaused) alSourcePause(source);
}

// Leaves active alone: callers follow with MarkInactive when no new stream takes over, or clear it
// themselves as OggThread::Leave does.
void SOggChannel::Close() {
    if (state == 0) return;
    if (source > 0) {
        alSourceStop(source);
        UnqueueAll();
    }
    ClearDecoder();
    state = 0;
    buffersDone = 0;
}
