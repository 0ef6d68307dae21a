// The Ogg manager's stream threads: whole-sound decoding, reading a sound's length, and the four
// "OggThread" workers that stream onto the voices' sources, with the main thread's requests and tick.
#include "Files/Sound/Audio_Ogg.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_OggChannel.h"
#include "Files/Sound/Mixer/AL.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

namespace {

// One stream thread: the voices t, t + stride, t + 2 × stride, ...
struct OggThread : OggOwner {
    ~OggThread() override { Free(); }
    bool Turn(bool* sleep) override;
    void Leave() override;
    // Clears the channels, whose destructors give up their mixer buffers and decoders. The worker
    // must have left first, because Turn walks the channels without the lock; with created false,
    // ChannelOf builds the set anew.
    void Free() {
        channels.clear();
        commands.clear();
        created = false;
    }

    std::vector<std::unique_ptr<SOggChannel>> channels;
    std::vector<uint8_t> commands;
    int32_t firstVoice = -1;
};

struct OggManager {
    std::vector<std::unique_ptr<OggThread>> threads;
    int32_t numThreads = 0;
    int32_t numChannels = 0;
    int32_t debugGroup = -1;
};

OggManager g_ogg;
bool g_turnMode = false;
// Under the tests' fixed clock the device mixes on the frames and runs the workers' turns before
// each block: a worker on the real clock would fall behind or run ahead of game time.
bool g_turnsOnFrames = false;

// Works in two phases: under the lock it takes over the main thread's requests, then it decodes
// and drives the mixer with the lock released, so that a main-thread request need not wait for the
// decoding.
bool OggThread::Turn(bool* sleep) {
    *sleep = true;
    {
        MutexLock hold(lock);
        if (quit) return false;
        for (size_t k = 0; k < channels.size(); ++k) {
            SOggChannel& channel = *channels[k];
            commands[k] = channel.command;
            channel.asset = channel.pendingAsset;
            // Clearing under the same lock as the copy means that a request written later is kept
            // for the next turn rather than lost.
            channel.command = 0;
            // The decoder seeks in whole milliseconds: 1.5 seconds becomes 1500, and fractions of
            // a millisecond are cut off.
            channel.startMs = static_cast<int32_t>(channel.startSeconds * 1000.0f);
        }
    }
    for (size_t k = 0; k < channels.size(); ++k) {
        SOggChannel& channel = *channels[k];
        const uint8_t command = commands[k];
        if (command == 0 && channel.state == 0) continue;
        if ((command & kOggPlay) || command == kOggStop) {
            channel.Close();
            // The channel goes inactive after Close, not before: once it is inactive, Tick may
            // release the voice and free a destroyed stream that the decoder was still reading.
            if (command == kOggStop) channel.MarkInactive(this);
        }
        if (command & kOggPlay) {
            channel.Start(this, (command & kOggLoop) != 0, (command & kOggSeek) ? channel.startMs : 0,
                          (command & kOggPausePending) != 0);
        } else if (command & kOggSeek) {
            channel.Seek(this, channel.startMs);
        }
        if (channel.state != 0) channel.Service(this, channel.state == 2);
    }
    return true;
}

// Stops the sources and takes the buffers off their queues before Free destroys the channels;
// OpenAL refuses to delete a buffer that is still queued on a source.
void OggThread::Leave() {
    MutexLock hold(lock);
    for (auto& channel : channels) {
        channel->Close();
        channel->active = 0;
    }
}

// The channel that serves a voice, making its thread on first use; null for a voice at or above
// the streamable count (the source count need not be a multiple of the thread count).
SOggChannel* ChannelOf(int32_t voice, OggThread** owner) {
    if (voice < 0 || voice >= g_ogg.numChannels || g_ogg.numThreads <= 0) return nullptr;
    // With 4 threads, voice 9 belongs to thread 9 % 4 = 1 and slot 9 / 4 = 2, which was set up
    // below for voice 1 + 2 × 4 = 9.
    const int32_t index = voice % g_ogg.numThreads;
    OggThread& thread = *g_ogg.threads[static_cast<size_t>(index)];
    if (!thread.created) {
        const int32_t stride = g_ogg.numThreads;
        const int32_t count = g_ogg.numChannels / g_ogg.numThreads;
        // The highest voice of this thread needs a source too. With 28 channels and 4 threads,
        // thread 1 has 7 channels and its last voice is 1 + 4 × 6 = 25, so with fewer than 26
        // sources the thread is not made.
        if (count < 1 || index + stride * (count - 1) >= static_cast<int32_t>(g_Audio.sources.size())) return nullptr;
        thread.quit = 0;
        thread.channels.clear();
        for (int32_t k = 0; k < count; ++k) {
            auto channel = std::make_unique<SOggChannel>();
            const int32_t served = index + k * stride;
            channel->Init(g_Audio.sources[static_cast<size_t>(served)], true);
            channel->voice = served;
            thread.channels.push_back(std::move(channel));
        }
        // Must be sized before StartWorker, as the first turn may run at once and indexes it by
        // channel.
        thread.commands.assign(static_cast<size_t>(count), 0);
        thread.firstVoice = index;
        if (!thread.StartWorker("OggThread", THREAD_PRIORITY_TIME_CRITICAL_KIND)) {
            thread.Free();
            return nullptr;
        }
        thread.created = true;
    }
    *owner = &thread;
    return thread.channels[static_cast<size_t>(voice / g_ogg.numThreads)].get();
}

void StopThread(OggThread& thread) {
    if (!thread.created) return;
    // StopWorker returns after the worker has left, or after Leave has run here, so freeing the
    // channels cannot pull them from under a turn.
    thread.StopWorker();
    thread.Free();
}

}  // namespace

bool OggWorkers_InTurnMode() { return g_turnMode; }

bool OggWorkers_RunByCaller() { return g_turnMode || g_turnsOnFrames; }

int32_t OggManager_GroupCapacity() { return g_ogg.numThreads > 0 ? g_ogg.numChannels / g_ogg.numThreads : 0; }

// The name a console line gives a sound: its name in the game data, else its file.
const char* Ogg_AssetName(const CAudioAsset* asset) {
    for (size_t i = 0; i < g_Audio.assets.size() && i < g_Audio.names.size(); ++i) {
        if (g_Audio.assets[i].get() == asset && g_Audio.names[i]) return g_Audio.names[i];
    }
    return asset && asset->fileName ? asset->fileName : "";
}

// A sound streamed from a file finds its file in the bundle the first time it is needed.
void Ogg_ResolveStreamPath(CAudioAsset* asset) {
    if (!asset->streamed || asset->streamPath || !asset->fileName) return;
    char path[1024];
    LoadSave_ResolveBundlePath(path, sizeof path, asset->fileName);
    if (!LoadSave_BundleFileExists(asset->fileName)) return;
    const size_t length = std::strlen(path);
    asset->streamPath = static_cast<char*>(Mem_Alloc(length + 1));
    std::memcpy(asset->streamPath, path, length + 1);
}

namespace COggAudio {

// Makes the thread records without starting workers; ChannelOf starts one when a voice first needs
// it. Shutdown comes first so that a second Init does not leave old workers running.
void Init(int32_t threads, int32_t sources) {
    Shutdown();
    g_ogg.numThreads = threads > 0 ? threads : 0;
    // Leftover sources cannot stream: 30 sources over 4 threads give 30 - 2 = 28 channels, and
    // ChannelOf refuses voices 28 and 29.
    g_ogg.numChannels = g_ogg.numThreads > 0 ? sources - sources % g_ogg.numThreads : 0;
    for (int32_t t = 0; t < g_ogg.numThreads; ++t) g_ogg.threads.push_back(std::make_unique<OggThread>());
    // Set after Shutdown, which clears it, and before the first worker is made, since StartWorker
    // reads it to decide whether to start a real thread.
    g_turnsOnFrames = VLOpenAL_MixesOnFrames();
    if (g_turnsOnFrames) VLOpenAL_SetFrameFeeder(COggAudio_RunTestTurns);
}

void Shutdown() {
    for (auto& thread : g_ogg.threads) StopThread(*thread);
    g_ogg.threads.clear();
    g_ogg.numThreads = 0;
    OggSync_DestroyAll();
    if (g_turnsOnFrames) VLOpenAL_SetFrameFeeder(nullptr);
    g_turnsOnFrames = false;
}

void Reset() {
    Shutdown();
    // Shutdown leaves numChannels and the debug group as they were; the fresh manager clears them
    // too.
    g_ogg = OggManager{};
    g_turnMode = false;
}

int32_t PlaySound(const OggPlayRequest& request) {
    CAudioAsset* asset = request.asset;
    if (!asset) return -1;
    if (asset->streamed && !asset->streamPath) {
        OutputConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n", Ogg_AssetName(asset));
        return -1;
    }
    const float start = request.startOffset > 0 ? request.startOffset : 0.0f;
    if (request.syncGroup != -1) {
        return OggSync_Add(request.syncGroup, asset, request.loop, start, request.listenerMask);
    }
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelOf(request.voiceIndex, &thread);
    if (!channel) return -1;
    MutexLock hold(thread->lock);
    channel->command = request.loop ? (kOggPlay | kOggLoop) : kOggPlay;
    if (start > 0) channel->command |= kOggSeek;
    channel->startSeconds = start;
    channel->listenerMask = request.listenerMask;
    // The worker copies this to asset at its next turn; until then the old stream may still be
    // reading the previous asset, which is why Tick checks both.
    channel->pendingAsset = asset;
    // Set here rather than by the worker, or Tick could find the voice idle and release it before
    // the play is taken up.
    channel->active = 1;
    channel->buffersDone = 0;
    const char* name = asset->fileName ? asset->fileName : Ogg_AssetName(asset);
    VLOpenAL_SetBufferName(channel->buffers[0], name);
    VLOpenAL_SetBufferName(channel->buffers[1], name);
    return request.voiceIndex / g_ogg.numThreads;
}

void StopVoice(int32_t voiceIndex) {
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelOf(voiceIndex, &thread);
    if (!channel) return;
    MutexLock hold(thread->lock);
    // Replaces whatever waits, so a play not yet taken up does not start.
    channel->command = kOggStop;
}

void SetVoicePosition(int32_t voiceIndex, float seconds) {
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelOf(voiceIndex, &thread);
    if (!channel) return;
    MutexLock hold(thread->lock);
    // Added to what waits: a play not yet taken up keeps its bit and begins at this position, as
    // Start gets startMs when both bits are set.
    channel->command |= kOggSeek;
    channel->startSeconds = seconds;
}

// A source that plays is paused directly, with no wait for the worker. While the play is still a
// waiting request there is nothing to pause, so the request is marked and Start pauses the source
// right after starting it.
void PauseVoice(int32_t voiceIndex) {
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelOf(voiceIndex, &thread);
    if (!channel) return;
    int32_t state = AL_INITIAL;
    alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        alSourcePause(channel->source);
        return;
    }
    if (state == AL_PAUSED) return;
    MutexLock hold(thread->lock);
    if (channel->command & kOggPlay) channel->command |= kOggPausePending;
}

void ResumeVoice(int32_t voiceIndex) {
    OggThread* thread = nullptr;
    SOggChannel* channel = ChannelOf(voiceIndex, &thread);
    if (!channel) return;
    int32_t state = AL_INITIAL;
    alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) {
        alSourcePlay(channel->source);
        return;
    }
    if (state == AL_PLAYING) return;
    MutexLock hold(thread->lock);
    if (channel->command & kOggPlay) channel->command &= static_cast<uint8_t>(~kOggPausePending);
}

// Looks the channel up directly instead of through ChannelOf, so asking for a position does not
// create a thread.
bool ChannelPosition(int32_t voiceIndex, double* buffersPlayed, double* startSeconds) {
    if (voiceIndex < 0 || voiceIndex >= g_ogg.numChannels || g_ogg.numThreads <= 0) return false;
    OggThread& thread = *g_ogg.threads[static_cast<size_t>(voiceIndex % g_ogg.numThreads)];
    if (!thread.created) return false;
    SOggChannel& channel = *thread.channels[static_cast<size_t>(voiceIndex / g_ogg.numThreads)];
    MutexLock hold(thread.lock);
    *buffersPlayed = channel.buffersDone.load();
    *startSeconds = channel.startSeconds;
    return true;
}

void ReadInfo(CAudioAsset* asset) {
    if (!asset) return;
    Ogg_ResolveStreamPath(asset);
    if (asset->streamed && !asset->streamPath) {
        std::string resolved;
        LoadSave_ResolveBundlePath(resolved, asset->fileName ? asset->fileName : "");
        if (!asset->fileName || !LoadSave_BundleFileExists(asset->fileName)) {
            OutputConsole->Output("can't find file for %s at %s\n", Ogg_AssetName(asset), resolved.c_str());
            return;
        }
    }
    SOggChannel scratch;
    if (scratch.Open(asset, nullptr) != 0) return;
    // Link -1 asks for the whole stream in frames: 441000 frames at 44100 Hz give a length of 10
    // seconds. An unreadable total is negative and gives length 0.
    const int64_t total = ov_pcm_total(&scratch.file, -1);
    asset->sampleRate = scratch.Rate();
    asset->channels = scratch.Channels();
    asset->totalFrames = total;
    asset->length =
        total > 0 && asset->sampleRate > 0 ? static_cast<float>(total) / static_cast<float>(asset->sampleRate) : 0.0f;
}

int32_t DecompressOgg(CAudioAsset* asset) {
    if (!asset || !asset->compressedData || asset->compressedLength <= 0) return 0;
    const char* name = Ogg_AssetName(asset);
    OutputConsole->Output("Decoding ogg %s ...\n", name);
    SOggChannel scratch;
    const int32_t opened = scratch.Open(asset, nullptr);
    if (opened != 0) {
        OutputConsole->Output("Error %d opening ogg stream for %s\n", opened, name);
        return 0;
    }
    const int32_t channels = scratch.Channels();
    const int32_t format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    const int64_t total = ov_pcm_total(&scratch.file, -1);
    // Samples are 16-bit, so a frame takes 2 bytes in mono and 4 in stereo. The 64-bit product
    // keeps the limit check below meaningful: 536870912 stereo frames make 2147483648 bytes, one
    // more than INT32_MAX.
    const int64_t size = total * (channels == 1 ? 2 : 4);
    // A length that cannot be read, or one too large for a mixer buffer, leaves the sound silent.
    if (total <= 0 || size > INT32_MAX) {
        OutputConsole->Output("Error %d opening ogg stream for %s\n", total <= 0 ? static_cast<int>(total) : OV_EIMPL,
                              name);
        return 0;
    }
    auto* data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(size), __FILE__, __LINE__, true));
    if (!data) {
        OutputConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n", static_cast<int>(size),
                              name);
        return 0;
    }
    int64_t decoded = 0;
    while (decoded < size) {
        int bitstream = 0;
        const int64_t want = size - decoded < INT32_MAX ? size - decoded : INT32_MAX;
        // ov_read hands out a piece per call, often far less than asked for, so the loop goes on
        // until the size is reached; 0 means the stream ended and a negative value is an error.
        const long got =
            ov_read(&scratch.file, reinterpret_cast<char*>(data) + decoded, static_cast<int>(want), &bitstream);
        if (got > 0) {
            decoded += got;
        } else {
            if (got < 0) OutputConsole->Output("ov_read error: %d\n", static_cast<int>(got));
            break;
        }
    }
    if (decoded != size) {
        // A short result is not a failure here: the buffer below is given the decoded byte count,
        // not the expected size.
        OutputConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int>(decoded),
                              static_cast<int>(size));
    }
    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, format, data, static_cast<int32_t>(decoded), scratch.Rate());
    if (Audio_CheckError("DecompressOgg: alBufferData") != AL_NO_ERROR || buffer == 0) {
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        MemoryManager::Free(data);  // no buffer took it over
        return 0;
    }
    return buffer;
}

void Tick() {
    for (auto& entry : g_ogg.threads) {
        OggThread& thread = *entry;
        if (!thread.created) continue;
        thread.PrintErrors(thread.firstVoice);
        for (auto& channel : thread.channels) {
            // Voices rise by the thread count within a thread, so once one is past the list the
            // rest are too.
            if (channel->voice >= static_cast<int32_t>(g_Audio.voices.size())) break;
            CAudioVoice* voice = g_Audio.voices[static_cast<size_t>(channel->voice)].get();
            if (!voice || !voice->active || !voice->usesOgg) continue;
            bool active = false;
            {
                MutexLock hold(thread.lock);
                active = channel->active != 0;
            }
            if (!active) Audio_ReleaseVoice(voice);
        }
    }
    // Destroyed streams are freed once no channel plays them.
    for (size_t i = g_Audio.streams.size(); i-- > 0;) {
        CAudioAsset* stream = g_Audio.streams[i].get();
        if (!stream || !stream->destroyed) continue;
        bool inUse = false;
        for (auto& entry : g_ogg.threads) {
            if (!entry->created) continue;
            // A worker closes the decoder before it clears active, so an old asset pointer left in
            // an inactive channel does not hold the stream back.
            MutexLock hold(entry->lock);
            for (auto& channel : entry->channels) {
                if (channel->active && (channel->asset == stream || channel->pendingAsset == stream)) inUse = true;
            }
        }
        if (!inUse) g_Audio.streams[i].reset();
    }
    OggSync_Tick();
}

void SetDebugGroup(int32_t group) { g_ogg.debugGroup = group; }
int32_t DebugGroup() { return g_ogg.debugGroup; }

}  // namespace COggAudio

void COggAudio_SetTestTurnMode(bool on) { g_turnMode = on; }

void COggAudio_RunTestTurns() {
    for (auto& thread : g_ogg.threads) {
        // Workers with a real thread run their own turns; running one here as well would have two
        // threads decode on the same channels.
        if (!thread->created || thread->threaded) continue;
        bool sleep = true;
        thread->Turn(&sleep);
    }
    OggSync_RunTestTurns();
}
