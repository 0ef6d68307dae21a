// Voices: one playback of a sound on one mixer source. How a play finds its voice (reuse, growth,
// stealing by priority), starting, the stop fade, pausing and the channel count.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/LoadSave.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Mixer/AL.h"
#include "Platform/MemoryManager.h"

namespace {

// Hands out voices, each tied by sourceIndex to one mixer source, and carries them through a play.
// Audio_PlaySound checks the asset, allocates a voice, prepares it with a fresh id and starts it;
// Ogg sounds go on to COggAudio, while others play straight on the source. A normal stop mutes the
// voice and lets Audio_TickVoices finish it a few ticks later, so that tick has to keep running.
// The voices, sources and emitters share g_Audio, and emitters hold plain pointers to voices,
// which must be dropped before a voice is reused or destroyed.
bool IsQueueId(int32_t id) { return id >= kPlayQueueBase && id < kStreamBase; }

int32_t SourceState(const CAudioVoice* voice) {
    // Preset so that a failed query reads as a source that has never played.
    int32_t state = AL_INITIAL;
    alGetSourcei(Audio_VoiceSource(voice), AL_SOURCE_STATE, &state);
    return state;
}

CAudioAsset* AssetOf(const CAudioVoice* voice) { return Audio_GetSound(voice->soundId); }

// Every voice that an id names: the one voice of a voice id, else every voice of the sound.
template <typename Act>
void ForVoicesOf(int32_t id, Act act) {
    // The lookup by voice id skips a voice that is fading out, whereas the loop by sound below
    // still reaches it.
    if (id >= kVoiceBase) {
        if (CAudioVoice* voice = Audio_FindVoice(id)) act(voice);
        return;
    }
    for (auto& voice : g_Audio.voices) {
        if (voice->soundId == id) act(voice.get());
    }
}

}  // namespace

// Returns 0 when the voice is null or its index lies outside the source table; callers can test
// for that, as 0 names no source.
int32_t Audio_VoiceSource(const CAudioVoice* voice) {
    if (!voice || voice->sourceIndex < 0 || voice->sourceIndex >= static_cast<int32_t>(g_Audio.sources.size())) {
        return 0;
    }
    return g_Audio.sources[voice->sourceIndex];
}

// A voice that is stopping no longer answers to its id, so it cannot be stopped or paused twice
// through it. The active check matters because a released voice keeps its old id until its next
// play.
CAudioVoice* Audio_FindVoice(int32_t voiceId) {
    for (auto& voice : g_Audio.voices) {
        if (voice->active && voice->stopCount == 0 && voice->voiceId == voiceId) return voice.get();
    }
    return nullptr;
}

// Unlike Audio_FindVoice this does not ask for an active voice, so a queue finds its voice again
// even before it starts or after it has run dry.
CAudioVoice* Audio_FindVoiceBySound(int32_t soundId) {
    for (auto& voice : g_Audio.voices) {
        if (voice->stopCount == 0 && voice->soundId == soundId) return voice.get();
    }
    return nullptr;
}

// A paused voice counts as playing. For Ogg sounds the source state is not asked: the voice counts
// for as long as it is active.
bool Audio_VoiceIsPlaying(const CAudioVoice* voice) {
    if (!voice || !voice->active) return false;
    CAudioAsset* asset = AssetOf(voice);
    if (!asset) return false;
    if (asset->UsesOgg()) return true;
    const int32_t state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool Audio_VoiceIsPaused(const CAudioVoice* voice) { return voice && voice->active && SourceState(voice) == AL_PAUSED; }

// Finds a voice in three steps: reuse one that is free or finished, add a new one while below
// maxVoices, then steal one of lower priority. Returns null when none of them works, and the
// caller then has to give up the play.
CAudioVoice* Audio_AllocateVoice(int32_t soundId, float priority) {
    if (Audio_NoAudio()) return nullptr;
    const int32_t count = static_cast<int32_t>(g_Audio.voices.size());
    CAudioAsset* asset = Audio_GetSound(soundId);
    const bool ogg = asset && asset->UsesOgg();
    // A queue keeps to one voice, since its buffers are queued on that voice's source.
    if (asset && asset->isQueue) {
        if (CAudioVoice* voice = Audio_FindVoiceBySound(soundId)) return voice;
    }
    for (auto& entry : g_Audio.voices) {
        CAudioVoice* voice = entry.get();
        if (IsQueueId(voice->soundId)) {
            int32_t queued = 0;
            alGetSourcei(Audio_VoiceSource(voice), AL_BUFFERS_QUEUED, &queued);
            // A queue's voice with buffers still on its source is not free, even if it is
            // inactive.
            if (queued > 0) continue;
        }
        if (!voice->active) return voice;
        if (!voice->usesOgg) {
            const int32_t state = SourceState(voice);
            // A plain sound that ran to its end is noticed here, by its source state, and has to
            // be released first so that its emitter and buffer let go of the voice.
            if (state == AL_STOPPED || state == AL_INITIAL) {
                Audio_ReleaseVoice(voice);
                return voice;
            }
            continue;
        }
        // An Ogg voice that was told to stop may still be active, so it is reused only for another
        // Ogg sound and only once its stop count is back at 0. It never went through
        // Audio_ReleaseVoice, so the emitter link is cut here.
        if (voice->stopped && ogg && voice->stopCount == 0) {
            if (voice->emitter) voice->emitter->RemoveVoice(voice);
            return voice;
        }
    }
    if (count < g_Audio.maxVoices) {
        auto voice = std::make_unique<CAudioVoice>();
        // Voice number n uses source number n. This holds because voices are only added at the end
        // and are removed all at once.
        voice->sourceIndex = count;
        voice->listenerMask = g_Audio.listenerMask;
        g_Audio.voices.push_back(std::move(voice));
        return g_Audio.voices.back().get();
    }
    // Steal the lowest priority below the new one; the first of equals wins; an Ogg voice only
    // for an Ogg sound.
    CAudioVoice* best = nullptr;
    float bound = priority;
    for (auto& entry : g_Audio.voices) {
        CAudioVoice* voice = entry.get();
        // The strict comparison does the choosing: for a new priority of 10 against voices of 5, 3
        // and 3, the bound drops to 5 and then 3, and the second 3 does not replace the first. A
        // voice with priority 10 would not be stolen.
        if (voice->priority < bound && (!voice->usesOgg || ogg)) {
            best = voice;
            bound = voice->priority;
        }
    }
    if (!best) return nullptr;
    Audio_StopVoice(best, true);
    return best;
}

// Null has two meanings here, and the optional flag separates them: true means the sound exists
// but its audio group is not loaded, false that there is no such sound.
CAudioAsset* Audio_PlayableSound(int32_t soundId, bool* groupNotLoaded) {
    if (groupNotLoaded) *groupNotLoaded = false;
    CAudioAsset* asset = Audio_GetSound(soundId);
    if (!asset) {
        OutputConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return nullptr;
    }
    if (!AudioGroup_IsLoaded(asset->group)) {
        OutputConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), asset->group);
        if (groupNotLoaded) *groupNotLoaded = true;
        return nullptr;
    }
    return asset;
}

// Gives the voice a new id and clears what the last play left in gain and fade. It does not mark
// the voice active; Audio_StartVoice does that once the sound has really started.
void Audio_PrepareVoice(CAudioVoice* voice, int32_t soundId, int32_t loop, double priority) {
    voice->voiceId = g_Audio.nextVoiceId++;
    voice->soundId = soundId;
    voice->loop = loop > 0;
    voice->priority = static_cast<float>(priority);
    voice->gain = 1.0f;
    voice->fade = GainFade{};
}

// Returns the new voice's id. A missing sound gives 0, while audio being off, an unloaded group or
// the lack of a voice gives -1.
int32_t Audio_PlaySound(int32_t soundId, double priority, int32_t loop) {
    if (!Audio_On()) return -1;
    bool groupNotLoaded = false;
    CAudioAsset* asset = Audio_PlayableSound(soundId, &groupNotLoaded);
    if (!asset) return groupNotLoaded ? -1 : 0;
    CAudioVoice* voice = Audio_AllocateVoice(soundId, static_cast<float>(priority));
    if (!voice) return -1;
    // A queue that is already playing is left before the voice is prepared, so the running
    // playback keeps its id.
    if (IsQueueId(soundId) && SourceState(voice) == AL_PLAYING) return -1;
    // Reading the error also clears it, so the check after the start reports on this play and not
    // on an earlier call.
    int32_t error = alGetError();
    if (error != AL_NO_ERROR) OutputConsole->Output("Error before playing sample %d\n", error);
    Audio_PrepareVoice(voice, soundId, loop, priority);
    voice->listenerMask = g_Audio.listenerMask;
    const int32_t source = Audio_VoiceSource(voice);
    alSourcef(source, AL_MAX_DISTANCE, g_Audio.defaultMaxDistance);
    alSourcef(source, AL_GAIN, asset->gain);
    alSourcef(source, AL_PITCH, asset->pitch);
    // The source may last have served a sound placed in the world. Relative to the listener and at
    // position 0 the sound is heard without direction or distance, and the zero velocity removes
    // any Doppler shift.
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    Audio_StartVoice(asset, voice);
    error = alGetError();
    if (error != AL_NO_ERROR) OutputConsole->Output("Error playing simple sound %d\n", error);
    return voice->voiceId;
}

// Takes one of three routes by the kind of asset: a queue already has its buffers on the source,
// an Ogg sound goes to the Ogg manager, and a decoded sound is attached as one buffer. Returns
// false if none of them started.
bool Audio_StartVoice(CAudioAsset* asset, CAudioVoice* voice) {
    if (Audio_NoAudio() || !asset || !voice) return false;
    const int32_t source = Audio_VoiceSource(voice);
    bool started = false;
    if (asset->isQueue) {
        alSourcePlay(source);
        started = true;
    } else if (asset->UsesOgg()) {
        // A bundled stream has its full path worked out on the first play and stored in the asset
        // for later ones.
        if (asset->streamed && !asset->streamPath && asset->fileName) {
            char path[1024];
            LoadSave_ResolveBundlePath(path, sizeof path, asset->fileName);
            if (LoadSave_BundleFileExists(asset->fileName)) {
                size_t length = std::strlen(path);
                asset->streamPath = static_cast<char*>(Mem_Alloc(length + 1));
                std::memcpy(asset->streamPath, path, length + 1);
            }
        }
        // The last value, -1, says that this playback belongs to no sync group.
        OggPlayRequest request{voice->sourceIndex, asset, voice->loop, asset->startOffset, voice->listenerMask, -1};
        started = COggAudio::PlaySound(request) != -1;
    } else if (asset->mixerBuffer > 0) {
        alSourcei(source, AL_BUFFER, asset->mixerBuffer);
        VLOpenAL_SetBufferName(asset->mixerBuffer, asset->fileName);
        if (alGetError() != AL_NO_ERROR) OutputConsole->Output("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice->loop ? 1 : 0);
        // The offset is set after the buffer is attached, because it is a position within that
        // buffer, and before the play call, which then starts from there.
        if (asset->startOffset > 0) {
            alSourcef(source, AL_SEC_OFFSET, asset->startOffset);
            Audio_CheckError("set track position offset failed");
        }
        // The mask is set without naming a source, so it goes directly before the play call it is
        // meant for.
        VLOpenAL_SetPlayListenerMask(voice->listenerMask);
        alSourcePlay(source);
        started = true;
    }
    // The state changes only after a successful start. usesOgg is remembered in the voice so that
    // the search for a free one can tell the two kinds apart without fetching the asset.
    if (started) {
        voice->stopped = false;
        voice->usesOgg = asset->UsesOgg();
        voice->active = true;
    } else if (voice->emitter) {
        voice->emitter->RemoveVoice(voice);
    }
    return started;
}

// Without immediate the voice is muted and a countdown begins, which Audio_TickVoices brings to
// the real stop. With immediate it is stopped at once. An inactive voice is ignored unless it
// belongs to a queue, which may still hold buffers.
void Audio_StopVoice(CAudioVoice* voice, bool immediate) {
    if (Audio_NoAudio() || !voice) return;
    if (!voice->active && !IsQueueId(voice->soundId)) return;
    const int32_t source = Audio_VoiceSource(voice);
    if (!immediate) {
        // A second request during the countdown changes nothing, so repeated stops cannot keep
        // putting off the end.
        if (voice->stopCount != 0) return;
        voice->stopCount = 1;
        voice->gain = 0.0f;
        voice->priority = kStoppingPriority;
        alSourcef(source, AL_GAIN, 0.0f);
        return;
    }
    // Set before the Ogg branch leaves, because Audio_AllocateVoice looks for this flag on Ogg
    // voices.
    voice->stopped = true;
    CAudioAsset* asset = AssetOf(voice);
    if (asset && asset->UsesOgg()) {
        COggAudio::StopVoice(voice->sourceIndex);
        // The voice is not released here and this function leaves it active.
        return;
    }
    alSourceStop(source);
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) {
        OutputConsole->Output("Error stopping sound %d error code %d\n", voice->soundId, error);
    }
    Audio_ReleaseVoice(voice);
}

// Makes the voice free for reuse. The source has to be stopped by now, since OpenAL refuses to
// change the buffer of one that is playing or paused.
void Audio_ReleaseVoice(CAudioVoice* voice) {
    if (!voice) return;
    voice->active = false;
    voice->stopCount = 0;
    voice->stopped = false;
    if (voice->emitter) voice->emitter->RemoveVoice(voice);
    // A queue's finished regions go back to their queue before the source lets go of them.
    Audio_ReleaseQueueBuffers(voice, voice->soundId, true);
    alSourcei(Audio_VoiceSource(voice), AL_BUFFER, 0);
}

// Takes a voice id or a sound id. An unknown or already fading voice id yields a null voice, which
// Audio_StopVoice ignores.
void Audio_StopSound(int32_t id) {
    if (!Audio_On()) return;
    if (id >= kVoiceBase) {
        Audio_StopVoice(Audio_FindVoice(id), false);
        return;
    }
    for (auto& voice : g_Audio.voices) {
        if (voice->soundId == id && !voice->stopped) Audio_StopVoice(voice.get(), false);
    }
}

void Audio_PauseVoice(CAudioVoice* voice) {
    if (!voice || !voice->active) return;
    CAudioAsset* asset = AssetOf(voice);
    if (!asset) return;
    if (asset->UsesOgg()) {
        COggAudio::PauseVoice(voice->sourceIndex);
        return;
    }
    // A source that is not playing is left alone, so a finished sound does not turn into a paused
    // one.
    if (SourceState(voice) != AL_PLAYING) return;
    alSourcePause(Audio_VoiceSource(voice));
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) OutputConsole->Output("Error pausing sound %d error code %d\n", voice->soundId, error);
}

void Audio_ResumeVoice(CAudioVoice* voice) {
    if (!voice || !voice->active) return;
    CAudioAsset* asset = AssetOf(voice);
    if (!asset) return;
    if (asset->UsesOgg()) {
        COggAudio::ResumeVoice(voice->sourceIndex);
        return;
    }
    // Playing a source that is not paused would start it from the beginning, so only a paused one
    // is continued.
    if (SourceState(voice) != AL_PAUSED) return;
    // Resuming is a play call as well, so the voice's own mask has to be put back first.
    VLOpenAL_SetPlayListenerMask(voice->listenerMask);
    alSourcePlay(Audio_VoiceSource(voice));
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) OutputConsole->Output("Error resuming sound %d error code %d\n", voice->soundId, error);
}

void Audio_PauseSound(int32_t id) {
    if (Audio_On()) ForVoicesOf(id, Audio_PauseVoice);
}

void Audio_ResumeSound(int32_t id) {
    if (Audio_On()) ForVoicesOf(id, Audio_ResumeVoice);
}

void Audio_PauseAll() {
    if (!Audio_On()) return;
    for (auto& voice : g_Audio.voices) {
        if (voice->active) Audio_PauseVoice(voice.get());
    }
}

void Audio_ResumeAll() {
    if (!Audio_On()) return;
    for (auto& voice : g_Audio.voices) {
        if (voice->active) Audio_ResumeVoice(voice.get());
    }
}

// For a sound id one playing voice is enough. Voices on their way out do not count, although their
// sources still run muted.
bool Audio_IsPlaying(int32_t id) {
    if (!Audio_On()) return false;
    if (id >= kVoiceBase) return Audio_VoiceIsPlaying(Audio_FindVoice(id));
    for (auto& voice : g_Audio.voices) {
        if (voice->soundId == id && voice->stopCount == 0 && Audio_VoiceIsPlaying(voice.get())) return true;
    }
    return false;
}

bool Audio_IsPaused(int32_t id) {
    if (!Audio_On()) return false;
    if (id >= kVoiceBase) return Audio_VoiceIsPaused(Audio_FindVoice(id));
    for (auto& voice : g_Audio.voices) {
        if (voice->soundId == id && Audio_VoiceIsPaused(voice.get())) return true;
    }
    return false;
}

// Replaces the sources and voices with a new set, which ends whatever is playing. Asking for more
// than kMaxChannelCount shows an error and changes nothing.
void Audio_SetChannelCount(int32_t count) {
    if (!Audio_IsNewSystem()) return;
    if (count > kMaxChannelCount) {
        char text[128];
        std::snprintf(text, sizeof text, "audio_channel_num: at most %d channels can be asked for", kMaxChannelCount);
        Error_Show(text, false);
        return;
    }
    // The count is raised to at least 2, then its remainder by 4 is added: 1 becomes 2 and gives
    // 4, 5 gives 6, 6 gives 8, and 8 stays 8.
    const int32_t c = count < 2 ? 2 : count;
    const int32_t sources = c + c % 4;
    // Compared after the adjustment, so asking for 6 when there are 8 sources does not interrupt
    // the sound.
    if (sources == g_Audio.sourceCount) return;
    OutputConsole->Output("Audio setting channel count to %d\n", sources);
    // Playback and the Ogg manager are shut down first because both use the sources that are
    // deleted next.
    Audio_StopAll(true);
    COggAudio::Shutdown();
    if (g_Audio.sourcesCreated) {
        for (int32_t source : g_Audio.sources) alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(static_cast<int32_t>(g_Audio.sources.size()), g_Audio.sources.data());
        g_Audio.sources.clear();
        g_Audio.sourcesCreated = false;
    }
    // Emitters point at voices they do not own. Those pointers are cleared before the voices are
    // destroyed, or they would be left dangling.
    for (auto& emitter : g_Audio.emitters) {
        if (emitter) std::fill(emitter->voices.begin(), emitter->voices.end(), nullptr);
    }
    g_Audio.voices.clear();
    Audio_CreateSources(sources);
}

// Moves stops and gain fades on by one step, so the length of a stop is counted in calls, not in
// time.
void Audio_TickVoices(int64_t now) {
    for (auto& entry : g_Audio.voices) {
        CAudioVoice* voice = entry.get();
        if (!voice->active) continue;
        if (voice->stopCount > 0) {
            // A stop sets the count to 1; the next tick makes it 2, and the one after makes it 3
            // and stops the voice for real. Releasing a plain voice resets the count. An Ogg voice
            // may still be active with 3, so a further tick reaches 4 and sets it to 0, which lets
            // the voice be reused.
            ++voice->stopCount;
            if (voice->stopCount == 3) {
                Audio_StopVoice(voice, true);
            } else if (voice->stopCount > 3) {
                voice->stopCount = 0;
            }
            // Skipping the rest keeps the gain at 0; the update below would make a stopping voice
            // audible again.
            continue;
        }
        Audio_StepFade(voice->fade, voice->gain, now);
        const int32_t source = Audio_VoiceSource(voice);
        if (source != 0) alSourcef(source, AL_GAIN, Audio_EffectiveGain(voice));
    }
}
