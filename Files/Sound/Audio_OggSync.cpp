// Sync groups: layers of one piece of music decoded by a thread of the group's own ("Ogg Sync
// Thread") and mixed into one 16-bit stream on a source of its own, each layer following the group
// clock modulo its own length.
#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Debug/DebugOverlayDrawing.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_OggChannel.h"
#include "Files/Sound/Mixer/AL.h"
#include "Platform/Thread.h"

namespace {

// Below this gain a layer counts as silent and its decoding is skipped, which saves work for muted
// layers.
constexpr float kSilentGain = 0.01f;
// Has to be a power of two, because Create rounds the address up with a bit mask.
constexpr size_t kMixAlignment = 128;

// One group and its worker. Callers leave requests and added sounds here under the lock; each turn
// takes them over, then mixes and queues blocks without holding the lock. Create has to succeed
// before turns run, and DestroyGroup stops the worker before the object goes.
struct OggSyncThread : OggOwner {
    ~OggSyncThread() override { Free(); }
    bool Create(int32_t id, int32_t capacity);
    void Free();
    bool Turn(bool* sleep) override;
    void Leave() override;
    bool OpenChannels(int32_t n, bool loopAll, int32_t startMs);
    int32_t DecodeAndMix(SOggChannel& channel, bool loopThis);
    void Mix(const uint8_t* samples, int32_t bytes, float startGain, float endGain);
    void MixChannels(int32_t n, bool loopAll);
    int16_t* CurrentMix() { return mixBuffers[currentMix]; }

    // Set by Turn when a layer will not open. The next turn then returns false, and OggSync_Tick
    // destroys the group.
    uint8_t failed = 0;
    std::vector<std::unique_ptr<SOggChannel>> channels;
    int32_t capacity = 0;
    // Layers added so far, which is also the next free place. It only grows: a layer cannot be
    // taken out again.
    int32_t count = 0;
    int32_t index = -1;
    // Atomic because GetSyncGroupTrackPos reads it without taking the lock.
    std::atomic<int64_t> trackPos{0};
    // The group clock: the frame, counted from the last start, at which the block being mixed
    // begins. It is not wrapped here; MixChannels wraps it for each layer.
    int64_t position = 0;
    // How often the source ran out of buffers and had to be started again; shown in the debug
    // view.
    int32_t fails = 0;
    std::vector<uint8_t> commands;
    // One-shot requests, set under the lock and cleared by the turn that takes them, so two equal
    // requests between turns count as one. A turn handles play first, then stop, pause and resume,
    // whatever order they came in.
    uint8_t stopRequested = 0, playRequested = 0, pauseRequested = 0, resumeRequested = 0;
    uint8_t loop = 0;
    // What callers last asked for, not the state of the source: a pause leaves it set, and so does
    // the end of the layers.
    uint8_t playing = 0;
    // Also tells Free whether the source and buffers exist, so it must stay empty until Create
    // makes them.
    std::vector<uint8_t> mixMemory;
    int16_t* mixBuffers[2] = {nullptr, nullptr};
    int32_t buffers[2] = {0, 0};
    int32_t source = 0;
    int32_t currentMix = 0;
    // Kept by the group's thread between turns.
    int32_t inUse = 0;
    int32_t format = AL_FORMAT_STEREO16;
    int32_t rate = 44100;
    // Frames in one block. A stereo frame takes 4 bytes; Turn works this out again at each start,
    // since a mono frame takes 2.
    int64_t frames = kOggHalfBytes / 4;
};

// A group's id is its index here. Destroying a group leaves a null slot, so the ids of the others
// stay valid and the slot can be reused.
std::vector<std::unique_ptr<OggSyncThread>> g_groups;

// The source must be stopped first: AL gives back only processed buffers, and stopping marks all
// queued ones as processed.
void UnqueueAllOf(int32_t source) {
    int32_t queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (int32_t i = 0; i < queued; ++i) {
        int32_t buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

// Null for an id out of range and for a slot whose group was destroyed, so callers need one test
// for both.
OggSyncThread* GroupAt(int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(g_groups.size())) return nullptr;
    return g_groups[static_cast<size_t>(id)].get();
}

// The worker is started last because its turns use the channels, mix halves and AL objects set up
// before it. If it cannot start, everything is released again.
bool OggSyncThread::Create(int32_t id, int32_t groupCapacity) {
    capacity = groupCapacity;
    index = id;
    for (int32_t i = 0; i < capacity; ++i) {
        auto channel = std::make_unique<SOggChannel>();
        channel->Init(-1, false);
        channel->voice = -1;
        channels.push_back(std::move(channel));
    }
    mixMemory.assign(2 * kOggHalfBytes + kMixAlignment - 1, 0);
    const auto base = reinterpret_cast<uintptr_t>(mixMemory.data());
    // The spare bytes leave room for rounding up: a base of 17 gives (17 + 127) & ~127 = 128, so
    // 111 bytes are skipped and both halves still fit.
    auto* aligned = reinterpret_cast<uint8_t*>((base + kMixAlignment - 1) & ~(kMixAlignment - 1));
    mixBuffers[0] = reinterpret_cast<int16_t*>(aligned);
    mixBuffers[1] = reinterpret_cast<int16_t*>(aligned + kOggHalfBytes);
    alGenSources(1, &source);
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcei(source, AL_DISTANCE_MODEL, AL_NONE);  // distance never attenuates the group
    alSourcei(source, AL_DIRECT_CHANNELS_VL, 1);    // nor is it placed in space
    alGenBuffers(2, buffers);
    currentMix = 0;
    commands.assign(static_cast<size_t>(capacity), 0);
    if (!StartWorker("Ogg Sync Thread", THREAD_PRIORITY_BELOW_NORMAL_KIND)) {
        Free();
        return false;
    }
    created = true;
    return true;
}

// Runs after a failed Create and again from the destructor; the emptied mixMemory keeps the second
// run from deleting the AL objects twice.
void OggSyncThread::Free() {
    if (!mixMemory.empty()) {
        alDeleteBuffers(2, buffers);
        alDeleteSources(1, &source);
        mixMemory.clear();
    }
    channels.clear();
    commands.clear();
    created = false;
}

// Adds a layer onto the current half, which must have been cleared before the first layer. The
// gain moves in a straight line and stops one step short of endGain, where the next block begins:
// from 1 to 0.5 over 4 samples it is 1, 0.875, 0.75, 0.625. With no bytes the loop does not run,
// so nothing is divided by zero.
void OggSyncThread::Mix(const uint8_t* samples, int32_t bytes, float startGain, float endGain) {
    const int32_t m = bytes / 2;
    int16_t* mix = CurrentMix();
    for (int32_t i = 0; i < m; ++i) {
        int16_t sample = 0;
        // The decoder's output is raw bytes, and copying makes no demand on their alignment.
        std::memcpy(&sample, samples + 2 * i, 2);
        const float g = startGain + (static_cast<float>(i) / static_cast<float>(m)) * (endGain - startGain);
        int32_t v = static_cast<int32_t>(g * static_cast<float>(sample) + static_cast<float>(mix[i]));
        // Limits after each layer, so a loud sum saturates instead of wrapping: 0.5 * 30000 +
        // 20000 = 35000 becomes 32767.
        mix[i] = static_cast<int16_t>(std::clamp(v, -32767, 32767));
    }
}

// Returns the bytes mixed, with a decoding error turned into 0, so callers take anything below 1
// as the end of the layer. The channel's half is swapped on every path.
int32_t OggSyncThread::DecodeAndMix(SOggChannel& channel, bool loopThis) {
    const int32_t sum = channel.Decode(this, loopThis);
    if (sum < 0) {
        channel.currentHalf ^= 1;
        return 0;
    }
    const float target = channel.asset ? channel.asset->gain : 0.0f;
    // Ramping from the last block's gain to the asset's present one spreads a volume change over
    // the block, which avoids a click.
    if (sum > 0) Mix(channel.halves[channel.currentHalf], sum, channel.gain, target);
    channel.gain = target;
    channel.currentHalf ^= 1;
    return sum;
}

// Opens the first n layers and mixes their first block. One layer that will not open fails the
// whole group; one that opens but yields no sound is just closed.
bool OggSyncThread::OpenChannels(int32_t n, bool loopAll, int32_t startMs) {
    for (int32_t i = 0; i < n; ++i) {
        SOggChannel& channel = *channels[static_cast<size_t>(i)];
        if (!channel.asset) continue;
        // Starting at the asset's own gain means the first block has no ramp.
        channel.gain = channel.asset->gain;
        if (channel.Open(channel.asset, nullptr) != 0) {
            ReportError("failed to open stream file!");
            return false;
        }
        channel.state = loopAll ? 2 : 1;
        channel.buffersDone = 0;
        // Length in frames; vorbisfile answers with a negative number when it cannot tell.
        channel.syncLength = ov_pcm_total(&channel.file, -1);
        channel.currentHalf = 0;
        // A silent layer stays open without decoding. Once it is audible, MixChannels seeks it to
        // the group clock.
        if (channel.asset->gain < kSilentGain) continue;
        if (startMs > 0) ov_time_seek(&channel.file, startMs);
        if (DecodeAndMix(channel, loopAll) < 1) {
            channel.ClearDecoder();
            channel.state = 0;
            channel.buffersDone = 0;
            channel.MarkInactive(this);
        }
    }
    return true;
}

// Mixes one block of each active layer, starting at position. Layers keep in step because each is
// compared with the clock before it decodes, not because they decode equal amounts.
void OggSyncThread::MixChannels(int32_t n, bool loopAll) {
    for (int32_t i = 0; i < n; ++i) {
        SOggChannel& channel = *channels[static_cast<size_t>(i)];
        if (!channel.asset) continue;
        // A length that is not known gives no clock to wrap on: the layer plays on to its end.
        const bool wraps = channel.syncLength > 0;
        // For a layer of 88200 frames, position 100000 gives frame 11800.
        const int64_t target = wraps ? position % channel.syncLength : position;
        // Both gains have to be low: a layer just muted from 0.5 still gets one block fading from
        // 0.5 to 0, and is skipped from the next one on.
        if (channel.gain < kSilentGain && channel.asset->gain < kSilentGain) continue;
        {
            MutexLock hold(lock);
            // The lock covers just this look at the flag, so callers are not held up while the
            // layer decodes.
            if (!channel.active) continue;
        }
        ++channel.buffersDone;
        bool ended = !channel.decoderOpen;
        // Seeks only when the decoder is not already at the right frame. A failed seek ends a
        // layer of unknown length; one with a known length goes on from where its decoder stands.
        if (!ended && ov_pcm_tell(&channel.file) != target && ov_pcm_seek(&channel.file, target) != 0 && !wraps) {
            ended = true;
        }
        if (!ended && DecodeAndMix(channel, loopAll) < 1) ended = true;
        if (ended) channel.state = 3;
        if (channel.state == 3) {
            // Closing the decoder and marking the layer inactive makes later blocks pass over it
            // while the others play on.
            channel.ClearDecoder();
            channel.state = 0;
            channel.buffersDone = 0;
            channel.MarkInactive(this);
        }
    }
}

// Takes the waiting requests, then starts, stops or refills the source. Returns false once quit or
// failed is set.
bool OggSyncThread::Turn(bool* sleep) {
    *sleep = true;
    bool play = false, stop = false, pause = false, resume = false;
    {
        MutexLock hold(lock);
        if (quit || failed) return false;
        // Requests are copied and cleared in one locked step, so one made during the rest of the
        // turn waits for the next turn and is not lost.
        play = playRequested, stop = stopRequested, pause = pauseRequested, resume = resumeRequested;
        playRequested = stopRequested = pauseRequested = resumeRequested = 0;
        for (size_t k = 0; k < channels.size(); ++k) {
            SOggChannel& channel = *channels[k];
            commands[k] = channel.command;
            // The asset changes only here, so a sound added in mid-turn cannot swap it while the
            // layer is being decoded.
            channel.asset = channel.pendingAsset;
            channel.command = 0;
            channel.startMs = static_cast<int32_t>(channel.startSeconds * 1000.0f);
        }
    }
    int32_t st = AL_INITIAL;
    // Read once, so the steps below see the state from before this turn's own start or stop.
    alGetSourcei(source, AL_SOURCE_STATE, &st);
    bool started = false;
    if (play) {
        // A second start does not rewind the clock or reopen the layers.
        if (st == AL_PLAYING) {
            ReportError("OggSyncThread already playing, ignoring new play request\n");
            *sleep = false;
            return true;
        }
        // Clears both halves in one go, as they lie next to each other.
        std::memset(mixBuffers[0], 0, 2 * kOggHalfBytes);
        position = 0;
        inUse = 0;
        for (int32_t i = 0; i < capacity; ++i) {
            // One past the highest place with an asset. It is worked out at a start only, so a
            // layer added during play is first heard after the next start.
            if (channels[static_cast<size_t>(i)]->asset) inUse = i + 1;
        }
        currentMix = 0;
        if (!OpenChannels(inUse, true, 0)) {
            MutexLock hold(lock);
            // Set under the lock because OggSync_Tick reads it from outside this turn.
            failed = 1;
            *sleep = false;
            return true;
        }
        // The first layer decides the format and rate of the source. Mix adds samples without
        // converting them, so the other layers need the same channel count and rate to sound
        // right.
        SOggChannel& first = *channels[0];
        const int32_t layerChannels =
            first.Channels() > 0 ? first.Channels() : (first.asset ? first.asset->channels : 2);
        format = layerChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        rate = first.Rate() > 0 ? first.Rate()
                                : (first.asset && first.asset->sampleRate > 0 ? first.asset->sampleRate : 44100);
        // A 16384-byte block, for example, holds 4096 stereo or 8192 mono frames.
        frames = kOggHalfBytes / (2 * (layerChannels == 1 ? 1 : 2));
        alBufferData(buffers[0], format, mixBuffers[0], kOggHalfBytes, rate);
        currentMix = 1;
        // The clock has to move on before the second block is mixed, or that block would repeat
        // the first.
        position += frames;
        trackPos = position;
        MixChannels(inUse, loop != 0);
        alBufferData(buffers[1], format, mixBuffers[1], kOggHalfBytes, rate);
        position += frames;
        alSourceQueueBuffers(source, 2, buffers);
        trackPos = position;
        alSourcePlay(source);
        alSourcef(source, AL_GAIN, 1.0f);
        // AL copied the data on upload, so half 0 can be overwritten while its sound is still
        // queued.
        currentMix = 0;
        started = true;
    }
    if (stop) {
        alSourceStop(source);
        UnqueueAllOf(source);
        // With no layers in use, the refill step below does not take the stopped source for one
        // that ran dry and start it again.
        inUse = 0;
    }
    // Refills a playing source, or one that stopped because its queue ran out. After a start in
    // this turn, st still holds the old state, and started keeps that from looking like a dry
    // source. A paused source is left alone.
    if (!stop && (st == AL_PLAYING || (inUse > 0 && st == AL_STOPPED && !started))) {
        int32_t processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (int32_t i = 0; i < processed; ++i) {
            int32_t buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            trackPos = position + frames;
            // Mix adds to what is there, so the old block has to go first. Once all layers have
            // ended, the cleared block is queued as silence and the source runs on until a stop.
            std::memset(CurrentMix(), 0, kOggHalfBytes);
            MixChannels(inUse, loop != 0);
            alBufferData(buffer, format, CurrentMix(), kOggHalfBytes, rate);
            currentMix ^= 1;
            // Moved after mixing, since MixChannels needs the block's first frame: with 4096
            // frames, a block mixed at 8192 leaves the clock at 12288.
            position = trackPos;
            alSourceQueueBuffers(source, 1, &buffer);
        }
        if (st == AL_STOPPED && processed > 0) {
            // AL does not restart a stopped source when buffers are queued, so this has to follow
            // the refill.
            alSourcePlay(source);  // it ran dry
            ++fails;
        }
    }
    if (pause && st == AL_PLAYING) alSourcePause(source);
    if (resume && st == AL_PAUSED) alSourcePlay(source);
    return true;
}

// Takes the buffers off the source, because AL refuses to delete a buffer that is still queued,
// and closes the decoders.
void OggSyncThread::Leave() {
    alSourceStop(source);
    UnqueueAllOf(source);
    MutexLock hold(lock);
    for (auto& channel : channels) {
        channel->ClearDecoder();
        channel->state = 0;
        channel->buffersDone = 0;
        channel->active = 0;
    }
}

// The worker is stopped before its errors are printed, so its last lines are included, and before
// the group it works on is freed.
void DestroyGroup(size_t slot) {
    OggSyncThread* group = g_groups[slot].get();
    if (!group) return;
    if (group->created) {
        group->StopWorker();
        group->PrintErrors(group->index);
    }
    g_groups[slot].reset();
}

}  // namespace

// Returns the layer's place, 0 for an unknown group, or the unchanged count when the group is
// full. The group keeps the asset's pointer, not a copy.
int32_t OggSync_Add(int32_t id, CAudioAsset* asset, bool loopThis, float startSeconds, uint32_t listenerMask) {
    OggSyncThread* group = GroupAt(id);
    if (!group) return 0;
    if (group->count >= group->capacity) {
        OutputConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return group->count;
    }
    const int32_t place = group->count++;
    SOggChannel& channel = *group->channels[static_cast<size_t>(place)];
    MutexLock hold(group->lock);
    channel.command = loopThis ? (kOggPlay | kOggLoop) : kOggPlay;
    if (startSeconds > 0) channel.command |= kOggSeek;
    channel.startSeconds = startSeconds;
    channel.listenerMask = listenerMask;
    channel.pendingAsset = asset;
    channel.active = 1;
    channel.buffersDone = 0;
    return place;
}

// Prints what the groups' threads reported and removes failed groups, printing first so that the
// reason for a failure is seen.
void OggSync_Tick() {
    for (size_t slot = 0; slot < g_groups.size(); ++slot) {
        OggSyncThread* group = g_groups[slot].get();
        if (!group) continue;
        group->PrintErrors(group->index);
        bool failed = false;
        {
            MutexLock hold(group->lock);
            // The lock is let go before DestroyGroup, which frees the group and the lock inside
            // it.
            failed = group->failed != 0;
        }
        if (failed) DestroyGroup(slot);
    }
}

void OggSync_DestroyAll() {
    for (size_t slot = 0; slot < g_groups.size(); ++slot) DestroyGroup(slot);
    g_groups.clear();
}

// Stands in for the workers when groups have no thread: each call gives every such group one turn.
void OggSync_RunTestTurns() {
    for (auto& group : g_groups) {
        if (!group || !group->created || group->threaded) continue;
        bool sleep = true;
        group->Turn(&sleep);
    }
}

namespace COggAudio {

// Takes the first free slot: with 0 and 2 in use, the new group gets id 1.
int32_t CreateSyncGroup(bool loopAll) {
    const int32_t capacity = OggManager_GroupCapacity();
    if (capacity < 1) return -1;  // the audio system is not running
    auto group = std::make_unique<OggSyncThread>();
    // Set before Create starts the worker, which reads it without the lock.
    group->loop = loopAll ? 1 : 0;
    size_t slot = 0;
    while (slot < g_groups.size() && g_groups[slot]) ++slot;
    if (slot == g_groups.size()) g_groups.emplace_back();
    g_groups[slot] = std::move(group);
    g_groups[slot]->Create(static_cast<int32_t>(slot), capacity);
    return static_cast<int32_t>(slot);
}

void DestroySyncGroup(int32_t id) {
    if (GroupAt(id)) DestroyGroup(static_cast<size_t>(id));
}

void StartSyncGroup(int32_t id) {
    OggSyncThread* group = GroupAt(id);
    if (!group) return;
    MutexLock hold(group->lock);
    // An empty group ignores the start, since Turn takes the format from the layer in place 0.
    if (group->count > 0) {
        group->playRequested = 1;
        group->playing = 1;
    }
}

void StopSyncGroup(int32_t id) {
    OggSyncThread* group = GroupAt(id);
    if (!group) return;
    MutexLock hold(group->lock);
    group->stopRequested = 1;
    // Cleared at once, so SyncGroupIsPlaying answers false even before the thread has stopped the
    // source.
    group->playing = 0;
}

void PauseSyncGroup(int32_t id) {
    OggSyncThread* group = GroupAt(id);
    if (!group) return;
    MutexLock hold(group->lock);
    // Takes effect only if the turn that picks it up finds the source playing; a resume likewise
    // needs a paused one.
    group->pauseRequested = 1;
}

void ResumeSyncGroup(int32_t id) {
    OggSyncThread* group = GroupAt(id);
    if (!group) return;
    MutexLock hold(group->lock);
    group->resumeRequested = 1;
}

bool SyncGroupIsPlaying(int32_t id) {
    OggSyncThread* group = GroupAt(id);
    if (!group) return false;
    MutexLock hold(group->lock);
    return group->playing != 0;
}

// Seconds on the group clock, or -1 for an unknown group. The clock is not wrapped, so a group
// looping 2 s layers can answer 3 s.
float GetSyncGroupTrackPos(int32_t id) {
    OggSyncThread* group = GroupAt(id);
    if (!group) return -1.0f;
    CAudioAsset* first = group->channels.empty() ? nullptr : group->channels[0]->pendingAsset;
    int32_t rate = 44100;
    if (first) {
        // The rate may not have been read yet; if it still is not known after ReadInfo, 44100 is
        // used.
        if (first->sampleRate < 1) ReadInfo(first);
        rate = first->sampleRate > 0 ? first->sampleRate : 44100;
    }
    int32_t offset = 0;
    alGetSourcei(group->source, AL_SAMPLE_OFFSET, &offset);
    // An offset of 1000 and a trackPos of 8192 at 44100 Hz give about 0.208 s.
    return static_cast<float>(static_cast<double>(offset + group->trackPos.load()) / rate);
}

}  // namespace COggAudio

namespace {

constexpr int kDebugLeft = 10, kDebugTop = 100;
constexpr float kDebugBoxWidth = 100, kDebugBoxStep = 105;
constexpr uint32_t kDebugWhite = 0xFFFFFFFFu, kDebugMarker = 0xFF0000FFu, kDebugOutline = 0xFF000000u;

// Declared apart from the definition to carry the attribute, which lets the compiler check
// arguments against the format. Text beyond 1023 characters is cut off.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// Looks the asset up by address; one that is not in the list, or has no name there, is shown by
// its file name.
const char* AssetName(const CAudioAsset* asset) {
    if (!asset) return "NULL";
    for (size_t i = 0; i < g_Audio.assets.size() && i < g_Audio.names.size(); ++i) {
        if (g_Audio.assets[i].get() == asset && g_Audio.names[i]) return g_Audio.names[i];
    }
    return asset->fileName ? asset->fileName : "NULL";
}

}  // namespace

namespace COggAudio {

// Collects the texts and boxes without drawing them, so the view can be examined without a screen.
// It is empty when no group is chosen and shows just the count for an unknown one.
OggDebugView DebugView(int lineHeight) {
    OggDebugView view;
    const int32_t id = DebugGroup();
    if (id == -1) return view;
    // Counts slots, including those left empty by destroyed groups.
    const int32_t listed = static_cast<int32_t>(g_groups.size());
    OggSyncThread* group = GroupAt(id);
    if (!group || !group->created) {
        view.texts.push_back({kDebugLeft, kDebugTop, kDebugWhite, Format("Audio Sync Count %d", listed)});
        return view;
    }
    // The added sounds are the main thread's own; their rates are read before the group is locked.
    for (int32_t i = 0; i < group->count && i < static_cast<int32_t>(group->channels.size()); ++i) {
        CAudioAsset* asset = group->channels[static_cast<size_t>(i)]->pendingAsset;
        if (asset && asset->sampleRate < 1) ReadInfo(asset);
    }
    MutexLock hold(group->lock);
    view.texts.push_back(
        {kDebugLeft, kDebugTop, kDebugWhite,
         Format("Audio Sync Count %d Debug %d, %d channels, %d fails", listed, id, group->count, group->fails)});
    const int y = kDebugTop + 2 * lineHeight;
    int32_t queued = 0, offset = 0, state = AL_INITIAL;
    alGetSourcei(group->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(group->source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(group->source, AL_SOURCE_STATE, &state);
    const CAudioAsset* first = group->channels.empty() ? nullptr : group->channels[0]->pendingAsset;
    const int32_t firstChannels = first ? first->channels : 1;
    for (int32_t i = 0; i < queued; ++i) {
        const float x = kDebugLeft + kDebugBoxStep * static_cast<float>(i);
        view.boxes.push_back({x, static_cast<float>(y), kDebugBoxWidth, static_cast<float>(lineHeight), kDebugWhite});
        if (i == 0) {
            // Turns the sample offset into bytes and then into a share of the 100-wide box: 2048
            // stereo samples are 8192 of 16384 bytes, so the marker stands 50 to the right of the
            // box's edge.
            const float marker = kDebugLeft + static_cast<float>(offset) * 2.0f * firstChannels * 100.0f / 16384.0f;
            view.boxes.push_back({marker, static_cast<float>(y), 1, static_cast<float>(lineHeight), kDebugMarker});
        }
    }
    view.texts.push_back({kDebugLeft, y, kDebugWhite, Format("%d buffers queued", queued)});
    const bool sourceRan = state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED;
    for (int32_t i = 0; i < group->count && i < static_cast<int32_t>(group->channels.size()); ++i) {
        const SOggChannel& channel = *group->channels[static_cast<size_t>(i)];
        const CAudioAsset* asset = channel.pendingAsset;
        const int32_t rate = asset && asset->sampleRate > 0 ? asset->sampleRate : 44100;
        // The decoder's total, as the group's thread read it when it opened the layer.
        const int64_t total = sourceRan && channel.state != 0 ? channel.syncLength : 0;
        const int64_t syncLength = channel.syncLength;
        const int64_t wrapped = syncLength > 0 ? group->position % syncLength : group->position;
        // The gain colour, green for audible, lasts only while the source plays; the tests below
        // replace it for the other states.
        uint32_t colour = asset && asset->gain > kSilentGain ? 0xFF00FF00u : 0xFF0000FFu;
        if (state == AL_INITIAL) colour = 0xFF00FFFFu;
        if (state == AL_PAUSED) colour = 0xFFFF0000u;
        if (state == AL_STOPPED) colour = 0xFFFF00FFu;
        view.texts.push_back(
            {kDebugLeft, y + (2 + i) * lineHeight, colour,
             Format("Channel %d : %s : %" PRId64 " bytes %d channels %d hz synclen %" PRId64 " (%" PRId64 ")", i,
                    AssetName(asset), total, asset ? asset->channels : 1, rate, syncLength, wrapped)});
    }
    return view;
}

void DrawDebug() {
    const OggDebugView view = DebugView(DebugViews_LineHeight());
    // Boxes go first so that the texts end up on top of them.
    for (const OggDebugBox& box : view.boxes) DebugViews_DrawRect(box.x, box.y, box.width, box.height, box.colour);
    // Each text is passed as an argument to "%s", so a percent sign in a sound's name is printed
    // as it stands.
    for (const OggDebugText& text : view.texts) {
        DebugViews_PrintOutlined(text.x, text.y, kDebugOutline, text.colour, "%s", text.text.c_str());
    }
}

}  // namespace COggAudio
