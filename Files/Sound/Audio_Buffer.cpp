// Sounds made from script buffers: a buffer sound is one region of one buffer played in place; a
// play queue is a sound without data whose voice plays buffer regions one after another and
// reports each finished region with the audio playback event, so that scripts can refill it.
#include <cstring>
#include <iterator>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Mixer/AL.h"

namespace {

// A rate outside these limits is moved to the nearer one, not refused.
constexpr int32_t kMinRate = 1000;
constexpr int32_t kMaxRate = 48000;
constexpr int32_t kBufferSoundGrowth = 16;
constexpr float kQueuePriority = 10.0f;

bool IsSampleType(int32_t type) { return type == eBuffer_U8 || type == eBuffer_S16; }
// The kinds are 0 for mono, 1 for stereo and 2 for 3D.
bool IsChannelKind(int32_t kind) { return kind >= 0 && kind <= 2; }
// A voice whose soundId lies in this range belongs to a play queue.
bool IsQueueId(int32_t id) { return id >= kPlayQueueBase && id < kStreamBase; }

// Types other than eBuffer_U8 are taken as 16-bit, so the type must have passed IsSampleType
// first. Only kind 1 is stereo; a 3D sound is mixed from mono data.
int32_t MixerFormat(int32_t type, int32_t kind) {
    const bool stereo = kind == 1;
    if (type == eBuffer_U8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// The first empty slot of the buffer-sound table; the table grows by 16 when none is left.
int32_t FreeBufferSoundSlot() {
    auto& table = g_Audio.bufferSounds;
    for (size_t slot = 0; slot < table.size(); ++slot) {
        if (!table[slot]) return static_cast<int32_t>(slot);
    }
    const size_t first = table.size();
    table.resize(first + kBufferSoundGrowth);
    // The old size is the first new slot: a full table of 16 becomes 32 and slot 16 is returned.
    // The slot stays empty until the caller fills it.
    return static_cast<int32_t>(first);
}

int32_t FreePlayQueueSlot() {
    auto& table = g_Audio.playQueues;
    for (size_t slot = 0; slot < table.size(); ++slot) {
        if (!table[slot]) return static_cast<int32_t>(slot);
    }
    table.emplace_back();
    return static_cast<int32_t>(table.size() - 1);
}

// Null for an id outside the table and also for a queue already freed, whose slot is empty.
CAudioAsset* PlayQueue(int32_t id) {
    const int32_t slot = id - kPlayQueueBase;
    if (slot < 0 || slot >= static_cast<int32_t>(g_Audio.playQueues.size())) return nullptr;
    return g_Audio.playQueues[slot].get();
}

// Frees the buffer sound that plays this mixer buffer; its script buffer index, or -1 when no
// buffer sound has it.
int32_t FreeBufferSoundOf(int32_t mixerBuffer) {
    for (size_t slot = 0; slot < g_Audio.bufferSounds.size(); ++slot) {
        CAudioAsset* sound = g_Audio.bufferSounds[slot].get();
        if (!sound || sound->mixerBuffer != mixerBuffer) continue;
        // Read now, because the next call destroys the sound.
        const int32_t buffer = sound->bufferIndex;
        Audio_FreeBufferSound(kBufferSoundBase + static_cast<int32_t>(slot));
        return buffer;
    }
    return -1;
}

// Reports one region. queue_shutdown tells a script whether the region ran out, and may be
// replaced, or came back because its queue is being freed.
void PostPlayback(int32_t queue, int32_t buffer, bool shutdown) {
    const DsMapPair pairs[] = {
        {"queue_id", static_cast<double>(queue), nullptr},
        {"buffer_id", static_cast<double>(buffer), nullptr},
        {"queue_shutdown", shutdown ? 1.0 : 0.0, nullptr},
    };
    Async_PostEvent(DsMap_CreateWithPairs(static_cast<int32_t>(std::size(pairs)), pairs), kAsyncAudioPlayback);
}

// Takes the finished regions off a source, frees their buffer sounds and reports them.
void TakeBackProcessed(CAudioVoice* voice, int32_t queue, bool shutdown) {
    const int32_t source = Audio_VoiceSource(voice);
    int32_t processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        int32_t mixerBuffer = 0;
        // Unqueueing yields the mixer buffer's name, the only link back to the buffer sound. It
        // comes before the free so that the source has let go of the region when the script
        // buffer's count drops and its memory may move.
        alSourceUnqueueBuffers(source, 1, &mixerBuffer);
        const int32_t buffer = FreeBufferSoundOf(mixerBuffer);
        if (IsQueueId(voice->soundId)) PostPlayback(queue, buffer, shutdown);
    }
}

}  // namespace

// Checks the arguments, then wraps the region in a mixer buffer and files the sound in the table.
// Returns the sound's id, or -1 with a message for refused arguments. The script buffer's count
// goes up only on success.
int32_t Audio_CreateBufferSound(int32_t bufferIndex, int32_t type, int32_t rate, int32_t offset, int32_t length,
                                int32_t channelKind) {
    if (!IsSampleType(type)) {
        Error_Show("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) {
        OutputConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferIndex);
        return -1;
    }
    // Counts the bytes written, not the buffer's capacity, so a large buffer nobody has written to
    // is empty here.
    const int64_t used = buffer->m_UsedSize;
    if (used <= 0) {
        OutputConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferIndex);
        return -1;
    }
    rate = rate < kMinRate ? kMinRate : rate > kMaxRate ? kMaxRate : rate;
    if (!IsChannelKind(channelKind)) {
        Error_Show("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    // The region must lie inside what was written, whatever the sizes: the mixer reads it in place.
    const int64_t from = offset < 0 ? 0 : offset;
    // Comparing with the bytes left, in 64 bits, avoids a sum that could wrap. With 250 bytes
    // written and offset 100, length 150 fits and 200 is refused.
    if (from > used || length < 0 || static_cast<int64_t>(length) > used - from) {
        OutputConsole->Output(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d\n",
            static_cast<int32_t>(from), length);
        return -1;
    }
    // Length 0 asks for the rest: 250 bytes written and offset 100 give 150.
    const int64_t bytes = length == 0 ? used - from : length;

    // The slot is only looked up here and filled at the end, so a failure in between leaves the
    // table without a half-made sound.
    const int32_t slot = FreeBufferSoundSlot();
    auto sound = std::make_unique<CAudioAsset>();
    int32_t mixerBuffer = 0;
    alGenBuffers(1, &mixerBuffer);
    if (Audio_CheckError("Audio_CreateBufferSound(1)") != AL_NO_ERROR || mixerBuffer == 0) return -1;
    alBufferData(mixerBuffer, MixerFormat(type, channelKind), buffer->m_pData + from, static_cast<int32_t>(bytes),
                 rate);
    if (Audio_CheckError("Audio_CreateBufferSound(2)") != AL_NO_ERROR) {
        // No sound owns the mixer buffer yet, so it has to be deleted here.
        alDeleteBuffers(1, &mixerBuffer);
        OutputConsole->Output(
            "audio_create_buffer_sound: can't create buffer from this data - please check the parameters\n");
        return -1;
    }
    const int32_t channels = channelKind == 1 ? 2 : 1;
    const int32_t bytesPerSample = type == eBuffer_U8 ? 1 : 2;
    sound->mixerBuffer = mixerBuffer;
    sound->bufferIndex = bufferIndex;
    sound->channels = channels;
    sound->sampleRate = rate;
    // Seconds are bytes divided by bytes per second: 44100 bytes of 16-bit stereo at 44100 Hz last
    // 44100 / (44100 * 2 * 2) = 0.25 s.
    sound->length =
        static_cast<float>(static_cast<double>(bytes) / (static_cast<double>(rate) * channels * bytesPerSample));
    sound->gain = 1.0f;
    sound->pitch = 1.0f;
    sound->group = 0;
    g_Audio.bufferSounds[slot] = std::move(sound);
    // Pairs with Buffer_ReleaseAudioRef in Audio_FreeBufferSound. While the count is above 0 the
    // buffer cannot be resized, which keeps the memory the mixer reads in place.
    Buffer_AddAudioRef(buffer);
    return kBufferSoundBase + slot;
}

// Returns 1 when a sound was freed and 0 when the id names none, so freeing twice is harmless to
// the count.
int32_t Audio_FreeBufferSound(int32_t id) {
    const int32_t slot = id - kBufferSoundBase;
    if (slot < 0 || slot >= static_cast<int32_t>(g_Audio.bufferSounds.size()) || !g_Audio.bufferSounds[slot]) return 0;
    // Voices playing this sound stop before it is destroyed. A queue's voice carries the queue's
    // id, so it does not match and plays on to its next region.
    for (auto& voice : g_Audio.voices) {
        if (voice->soundId == id) Audio_StopVoice(voice.get(), true);
    }
    CAudioAsset* sound = g_Audio.bufferSounds[slot].get();
    // A buffer deleted in the meantime has no count left to lower.
    if (IBuffer* buffer = Buffer_Get(sound->bufferIndex)) Buffer_ReleaseAudioRef(buffer);
    g_Audio.bufferSounds[slot].reset();
    return 1;
}

int32_t Audio_CreatePlayQueue(int32_t type, int32_t rate, int32_t channelKind) {
    if (!IsChannelKind(channelKind)) {
        Error_Show("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    // Only the lower limit is applied here; the upper one follows where the rate is stored.
    if (rate < kMinRate) rate = kMinRate;
    if (!IsSampleType(type)) {
        Error_Show("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    const int32_t slot = FreePlayQueueSlot();
    auto queue = std::make_unique<CAudioAsset>();
    // A queue has no data of its own; its regions bring their own mixer buffers.
    queue->mixerBuffer = -1;
    queue->channels = 1;
    queue->length = 0;
    queue->sampleRate = rate < kMaxRate ? rate : kMaxRate;
    // Kept so that Audio_QueueSound can create the regions in the queue's format.
    queue->queueFormat = type;
    queue->queueChannelKind = channelKind;
    queue->isQueue = true;
    g_Audio.playQueues[slot] = std::move(queue);
    const int32_t id = kPlayQueueBase + slot;
    OutputConsole->Output("create queue %d\n", id);
    return id;
}

// Makes a buffer sound of the region and appends it to the source of the queue's voice. It does
// not start playback; that is left to the caller. Returns the voice's id or -1.
int32_t Audio_QueueSound(int32_t queueId, int32_t bufferIndex, int32_t offset, int32_t length) {
    if (!Audio_On()) return -1;
    CAudioAsset* queue = PlayQueue(queueId);
    if (!queue) {
        OutputConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    // Type, rate and channel kind come from the queue, so the regions on one source share a
    // format, as OpenAL requires.
    const int32_t soundId = Audio_CreateBufferSound(bufferIndex, queue->queueFormat, queue->sampleRate, offset, length,
                                                    queue->queueChannelKind);
    CAudioAsset* sound = Audio_GetSound(soundId);
    if (!sound) {
        OutputConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    // The first region gives the queue its voice; later ones find it again and leave its settings
    // alone.
    CAudioVoice* voice = Audio_FindVoiceBySound(queueId);
    if (!voice) {
        voice = Audio_AllocateVoice(queueId, kQueuePriority);
        if (!voice) {
            // The region's sound already exists and holds a count on the script buffer, so it is
            // given back.
            Audio_FreeBufferSound(soundId);
            return -1;
        }
        voice->voiceId = g_Audio.nextVoiceId++;
        voice->soundId = queueId;
        voice->gain = 1.0f;
        voice->fade = GainFade{};
        voice->listenerMask = g_Audio.listenerMask;
        voice->loop = false;
        voice->priority = kQueuePriority;
        const int32_t source = Audio_VoiceSource(voice);
        alSourcef(source, AL_MAX_DISTANCE, kDefaultMaxDistance);
        alSourcef(source, AL_GAIN, queue->gain);
        alSourcef(source, AL_PITCH, queue->pitch);
        // A position of 0 relative to the listener, without velocity or distance model, plays the
        // queue unpanned and without distance falloff.
        alSourcei(source, AL_SOURCE_RELATIVE, 1);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSource3f(source, AL_VELOCITY, 0, 0, 0);
        alSourcei(source, AL_DISTANCE_MODEL, 0);
    }
    const int32_t source = Audio_VoiceSource(voice);
    if (sound->mixerBuffer != 0) {
        alSourceQueueBuffers(source, 1, &sound->mixerBuffer);
        // alGetError clears the error it returns, so the check further down reports only what was
        // raised after this one.
        if (alGetError() != AL_NO_ERROR)
            OutputConsole->Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        // OpenAL counts no buffer of a looping source as processed, so with looping on no region
        // would come back.
        alSourcei(source, AL_LOOPING, 0);
    }
    if (alGetError() != AL_NO_ERROR)
        OutputConsole->Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return voice->voiceId;
}

void Audio_ReleaseQueueBuffers(CAudioVoice* voice, int32_t queue, bool shutdown) {
    // Only queue voices hold regions of their own; a buffer sound played alone keeps its sound.
    if (!voice || !IsQueueId(voice->soundId)) return;
    TakeBackProcessed(voice, queue, shutdown);
}

int32_t Audio_FreePlayQueue(int32_t queueId) {
    if (!PlayQueue(queueId)) return 0;
    if (CAudioVoice* voice = Audio_FindVoiceBySound(queueId)) {
        // Playing then stopping marks every queued region as finished, so all of them come back.
        const int32_t source = Audio_VoiceSource(voice);
        alSourcePlay(source);
        alSourceStop(source);
        // Must run while the voice still has its source and the queue its id; the voice is stopped
        // and the slot emptied only afterwards.
        TakeBackProcessed(voice, queueId, true);
        Audio_StopVoice(voice, true);
    }
    g_Audio.playQueues[queueId - kPlayQueueBase].reset();
    return 1;
}

// Polls the queues for finished regions. A queue nothing was added to has no voice, and the null
// is turned away by Audio_ReleaseQueueBuffers.
void Audio_TickQueues() {
    for (size_t slot = 0; slot < g_Audio.playQueues.size(); ++slot) {
        if (!g_Audio.playQueues[slot]) continue;
        const int32_t id = kPlayQueueBase + static_cast<int32_t>(slot);
        Audio_ReleaseQueueBuffers(Audio_FindVoiceBySound(id), id, false);
    }
}
