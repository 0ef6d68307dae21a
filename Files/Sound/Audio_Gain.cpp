// Gains with their linear fades, the gain each source finally gets, pitch, the playback position
// and the length of a sound.
#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Mixer/AL.h"

namespace {

constexpr float kMinPitch = 0.0039f;
constexpr float kMaxPitch = 256.0f;
// The Ogg channel's staging buffers hold this many bytes of 16-bit samples.
constexpr int32_t kOggBufferBytes = 16384;

// Queue ids fill the half-open range from kPlayQueueBase up to, but not including, kStreamBase.
bool IsQueueId(int32_t id) { return id >= kPlayQueueBase && id < kStreamBase; }

// A gain below 0 is 0; so is one that is not a number, which the mixer would refuse on every tick.
float GainInRange(float gain) { return gain >= 0 ? gain : 0.0f; }

// A pitch outside the range takes its nearer end; one that is not a number counts as below it.
float PitchInRange(float pitch) { return std::isnan(pitch) ? kMinPitch : std::clamp(pitch, kMinPitch, kMaxPitch); }

// Only records the fade; Audio_StepFade moves the gain later. The product is 64-bit because a
// 32-bit one would overflow past 2147483 milliseconds. A 500 ms fade ends 500000 clock units after
// its start.
void StartFade(GainFade& fade, float current, float target, int32_t milliseconds) {
    fade.to = target;
    // Starting from the present gain lets a fade replace one that is half done without a jump in
    // volume.
    fade.from = current;
    fade.start = Audio_Now();
    fade.end = fade.start + static_cast<int64_t>(milliseconds) * 1000;
}

// A voice with a stop count keeps the gain its source already has, so a new gain does not disturb
// a stop in progress.
bool Pushable(const CAudioVoice* voice) {
    return voice->active && voice->stopCount == 0 && Audio_VoiceSource(voice) != 0;
}

}  // namespace

// Changes only the number passed in; the caller must still push the result to the mixer. An end of
// 0 or less means no fade. At exactly the end time the gain already equals the target, but the
// fade is cleared by the first later step.
void Audio_StepFade(GainFade& fade, float& gain, int64_t now) {
    if (fade.end <= 0) return;
    if (now > fade.end) {
        gain = fade.to;
        // Clearing the fade stops later steps from overwriting a gain that is set directly
        // afterwards.
        fade = GainFade{};
        return;
    }
    const int64_t t = std::min(now, fade.end);
    const double span = static_cast<double>(fade.end - fade.start);
    // A span of 0 counts as finished, which avoids dividing by 0. Fading from 1.0 to 0.0 over
    // 200000 units, 50000 units in, the part is 0.25 and the gain 0.75.
    const double part = span > 0 ? static_cast<double>(t - fade.start) / span : 1.0;
    gain = static_cast<float>(fade.from + (static_cast<double>(fade.to) - fade.from) * part);
}

// Multiplies the gains of voice, sound and emitter: 0.5, 0.8 and no emitter give 0.4. A missing
// emitter or sound counts as 1, so it leaves the product alone.
float Audio_EffectiveGain(const CAudioVoice* voice) {
    float asset = 1.0f;
    if (!Audio_NoAudio()) {
        if (CAudioAsset* a = Audio_GetSound(voice->soundId)) asset = a->gain;
    }
    const float emitter = voice->emitter ? voice->emitter->gain : 1.0f;
    return voice->gain * asset * emitter;
}

void Audio_UpdateVoiceGain(CAudioVoice* voice) {
    if (voice && Pushable(voice)) alSourcef(Audio_VoiceSource(voice), AL_GAIN, Audio_EffectiveGain(voice));
}

// A sound's gain is a factor in each of its voices, so a change has to be pushed to all of them.
void Audio_UpdateSoundGain(int32_t id) {
    for (auto& voice : g_Audio.voices) {
        if (voice->soundId == id) Audio_UpdateVoiceGain(voice.get());
    }
}

void Audio_SoundSetGain(int32_t id, float gain, int32_t milliseconds) {
    if (!Audio_On()) return;
    gain = GainInRange(gain);
    if (id >= kVoiceBase) {
        if (CAudioVoice* voice = Audio_FindVoice(id)) Audio_VoiceSetGain(voice, gain, milliseconds);
        return;
    }
    CAudioAsset* asset = Audio_GetSound(id);
    if (!asset) return;
    if (milliseconds != 0) {
        StartFade(asset->fade, asset->gain, gain, milliseconds);
        return;
    }
    // An equal gain still has to go through while a fade runs, or the fade would carry the gain
    // away from the value just asked for.
    if (gain != asset->gain || asset->fade.Running()) {
        asset->gain = gain;
        asset->fade = GainFade{};
        Audio_UpdateSoundGain(id);
    }
}

void Audio_VoiceSetGain(CAudioVoice* voice, float gain, int32_t milliseconds) {
    if (Audio_NoAudio() || !voice) return;
    gain = GainInRange(gain);
    if (milliseconds != 0) {
        StartFade(voice->fade, voice->gain, gain, milliseconds);
        return;
    }
    if (gain == voice->gain && !voice->fade.Running()) return;
    voice->gain = gain;
    voice->fade = GainFade{};
    Audio_UpdateVoiceGain(voice);
}

// The index in the asset list is the sound id. Each sound fades from its own present gain, so
// sounds of one group may start apart and meet at the target.
void Audio_GroupSetGain(int32_t group, float gain, int32_t milliseconds) {
    for (size_t i = 0; i < g_Audio.assets.size(); ++i) {
        if (g_Audio.assets[i] && g_Audio.assets[i]->group == group) {
            Audio_SoundSetGain(static_cast<int32_t>(i), gain, milliseconds);
        }
    }
}

float Audio_SoundGetGain(int32_t id) {
    if (!Audio_IsNewSystem()) return 0.0f;
    if (id >= kVoiceBase) {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice ? voice->gain : 0.0f;
    }
    CAudioAsset* asset = Audio_GetSound(id);
    return asset ? asset->gain : 0.0f;
}

// Unknown sounds give 1, the neutral factor, whereas Audio_SoundGetGain gives 0 for them.
float Audio_GetAssetGain(int32_t id) {
    if (Audio_NoAudio()) return 1.0f;
    CAudioAsset* asset = Audio_GetSound(id);
    return asset ? asset->gain : 1.0f;
}

void Audio_SoundSetPitch(int32_t id, float pitch) {
    if (!Audio_On()) return;
    pitch = PitchInRange(pitch);
    if (id >= kVoiceBase) {
        CAudioVoice* voice = Audio_FindVoice(id);
        if (!voice) return;
        voice->pitch = pitch;
        if (int32_t source = Audio_VoiceSource(voice)) alSourcef(source, AL_PITCH, pitch);
        return;
    }
    if (CAudioAsset* asset = Audio_GetSound(id)) asset->pitch = pitch;
    for (auto& voice : g_Audio.voices) {
        if (voice->soundId != id || !voice->active || voice->stopCount != 0) continue;
        const float emitter = voice->emitter ? voice->emitter->pitch : 1.0f;
        alSourcef(Audio_VoiceSource(voice.get()), AL_PITCH, pitch * emitter);
    }
}

float Audio_SoundGetPitch(int32_t id) {
    if (!Audio_IsNewSystem()) return 1.0f;
    if (id >= kVoiceBase) {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice ? voice->pitch : 1.0f;
    }
    CAudioAsset* asset = Audio_GetSound(id);
    return asset ? asset->pitch : 1.0f;
}

// With a length of 3, a position of 7.5 becomes 1.5 when looping and 3 when not. A position equal
// to the length is returned unchanged in both cases.
float Audio_WrapTrackPosition(double position, float length, bool loop) {
    if (position <= length) return static_cast<float>(position);
    // A length the decoder could not tell (0) leaves the position as it is: no division by 0.
    if (length <= 0) return static_cast<float>(position);
    return loop ? static_cast<float>(std::fmod(position, static_cast<double>(length))) : length;
}

// The id decides what is reported: a voice or queue id gives the position of the playing voice, a
// plain sound id gives the start offset stored by Audio_SetTrackPos. Anything not found gives 0.
float Audio_GetTrackPos(int32_t id) {
    CAudioVoice* voice = nullptr;
    if (id >= kVoiceBase) {
        voice = Audio_FindVoice(id);
    } else if (IsQueueId(id)) {
        voice = Audio_FindVoiceBySound(id);
    } else if (id >= 0) {
        CAudioAsset* asset = Audio_GetSound(id);
        return asset ? asset->startOffset : 0.0f;
    }
    if (!voice) return 0.0f;
    CAudioAsset* asset = Audio_GetSound(voice->soundId);
    if (!asset) return 0.0f;
    const int32_t source = Audio_VoiceSource(voice);
    if (!asset->UsesOgg()) {
        float seconds = 0;
        alGetSourcef(source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    if (voice->stopped) return 0.0f;
    // The sample rate is the divisor below, so it is read from the Ogg data first if it is still
    // unknown; if it stays below 1 the result is 0.
    if (asset->sampleRate < 1) COggAudio::ReadInfo(asset);
    int32_t sampleOffset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &sampleOffset);
    Audio_CheckError("Audio_GetTrackPos");
    double buffersPlayed = 0, startSeconds = 0;
    if (!COggAudio::ChannelPosition(voice->sourceIndex, &buffersPlayed, &startSeconds) || asset->sampleRate < 1) {
        return 0.0f;
    }
    int32_t processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Each 16-bit sample takes 2 bytes, so a buffer holds 8192 mono or 4096 stereo frames. Unknown
    // channels count as one, which keeps the divisor above 0.
    const int32_t framesPerBuffer = kOggBufferBytes / (std::max(asset->channels, 1) * 2);
    // For stereo at 44100 Hz, 10 buffers played, 1 processed and an offset of 100 give 4096 * 11 +
    // 100 = 45156 frames, about 1.024 seconds, to which the channel's start is added.
    const double position =
        (framesPerBuffer * (buffersPlayed + processed) + sampleOffset) / asset->sampleRate + startSeconds;
    return Audio_WrapTrackPosition(position, asset->length, voice->loop);
}

void Audio_SetTrackPos(int32_t id, float seconds) {
    if (seconds < 0) seconds = 0;
    if (id < kVoiceBase) {
        if (IsQueueId(id)) {
            OutputConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
            return;
        }
        if (id < 0) return;
        CAudioAsset* asset = Audio_GetSound(id);
        // The offset must lie strictly before the end. An unknown length of -1 or 0 therefore
        // refuses every offset, since seconds is at least 0 here.
        if (asset && seconds < Audio_GetLength(id)) asset->startOffset = seconds;
        return;
    }
    CAudioVoice* voice = Audio_FindVoice(id);
    if (!voice) return;
    CAudioAsset* asset = Audio_GetSound(voice->soundId);
    if (!asset) return;
    if (asset->UsesOgg()) {
        COggAudio::SetVoicePosition(voice->sourceIndex, seconds);
    } else if (Audio_VoiceIsPlaying(voice)) {
        alSourcef(Audio_VoiceSource(voice), AL_SEC_OFFSET, seconds);
        Audio_CheckError("Set track position failed");
    }
}

// Gives -1 when audio is off, the id is unknown or a buffer query fails. A length above 0 is
// stored in the asset, so later calls return it without asking again.
float Audio_GetLength(int32_t id) {
    if (!Audio_On()) return -1.0f;
    CAudioAsset* asset = nullptr;
    if (id < kVoiceBase) {
        asset = Audio_GetSound(id);
    } else if (CAudioVoice* voice = Audio_FindVoice(id)) {
        asset = Audio_GetSound(voice->soundId);
    }
    if (!asset) return -1.0f;
    if (asset->length > 0) return asset->length;
    if (asset->UsesOgg()) {
        COggAudio::ReadInfo(asset);
        return asset->length;
    }
    if (asset->mixerBuffer > 0) {
        int32_t size = 0, bits = 0, channels = 0, frequency = 0;
        alGetBufferi(asset->mixerBuffer, AL_SIZE, &size);
        alGetBufferi(asset->mixerBuffer, AL_BITS, &bits);
        alGetBufferi(asset->mixerBuffer, AL_CHANNELS, &channels);
        alGetBufferi(asset->mixerBuffer, AL_FREQUENCY, &frequency);
        if (alGetError() != AL_NO_ERROR) return -1.0f;
        // This is 0 when there are no channels or fewer than 8 bits, the two cases in which the
        // division below would fail.
        const uint32_t bytesPerFrame = static_cast<uint32_t>(channels) * (static_cast<uint32_t>(bits) / 8);
        if (bytesPerFrame == 0 || frequency <= 0) return asset->length;
        // 176400 bytes in 2 channels of 16 bits are 44100 frames, which at 44100 Hz last 1 second.
        const uint32_t frames =
            static_cast<uint32_t>(size) / static_cast<uint32_t>(channels) / (static_cast<uint32_t>(bits) / 8);
        asset->length = static_cast<float>(frames) / static_cast<float>(frequency);
    }
    return asset->length;
}
