// Positional sound: emitters and the voices played on them, plays at a fixed point, the one
// listener with the master gain, listener masks and the falloff model. The core stores the values
// and hands them to the mixer's sources; the mixer computes the attenuation.
#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Mixer/AL.h"

namespace {

// The emitter table grows by this many slots at once, though Audio_CreateEmitter builds a record
// just for the first new slot. The other seven stay null until a later call reaches them.
constexpr int32_t kEmitterGrowth = 8;
// The position in this table is the model number held in g_Audio.falloffModel, so the order is
// part of the interface: 0 switches attenuation off and 2 gives AL_INVERSE_DISTANCE_CLAMPED.
// Reordering the entries would change what stored numbers mean.
constexpr int32_t kMixerModels[] = {AL_NONE,
                                    AL_INVERSE_DISTANCE,
                                    AL_INVERSE_DISTANCE_CLAMPED,
                                    AL_LINEAR_DISTANCE,
                                    AL_LINEAR_DISTANCE_CLAMPED,
                                    AL_EXPONENT_DISTANCE,
                                    AL_EXPONENT_DISTANCE_CLAMPED};
constexpr int32_t kModelCount = static_cast<int32_t>(std::size(kMixerModels));

// A valid emitter index names a slot that holds a record, active or not.
CAudioEmitter* ValidEmitter(int32_t index) {
    // The negative test has to come before the subscript. An index in range can still yield null,
    // because slots added by growth start without a record.
    if (index < 0 || index >= static_cast<int32_t>(g_Audio.emitters.size())) return nullptr;
    return g_Audio.emitters[index].get();
}

// Gate for the per-emitter setters and getters. It does not look at the active flag, so a freed
// emitter's values can still be read and written until Audio_CreateEmitter reuses the slot and
// resets it.
CAudioEmitter* EmitterWhenOn(int32_t index) { return Audio_IsNewSystem() ? ValidEmitter(index) : nullptr; }

// There is one listener, so any index other than 0 gives null and the callers fall back to their
// defaults.
CAudioListener* ListenerAt(int32_t index) { return index == 0 ? g_Audio.listener.get() : nullptr; }

// The voice still sounds: Ogg voices count while active, others while their source plays.
bool VoiceStillPlays(const CAudioVoice* voice) { return Audio_VoiceIsPlaying(voice); }

}  // namespace

// ---- records ------------------------------------------------------------------------------------

void CAudioEmitter::Reset() {
    *this = CAudioEmitter{};
    // This has to follow the assignment above, which overwrites the whole record. A new emitter
    // thus starts with the global mask of the moment, and later changes to that mask do not reach
    // it.
    listenerMask = g_Audio.listenerMask;
}

// Puts the voice in the first slot that is empty or holds an inactive voice, and appends only if
// there is none: with slots {active, null, active} it lands in slot 1. The voice takes a copy of
// the emitter's listener mask here, so changing the emitter's mask later leaves this voice as it
// is.
void CAudioEmitter::AddVoice(CAudioVoice* voice) {
    voice->emitter = this;
    voice->listenerMask = listenerMask;
    for (CAudioVoice*& slot : voices) {
        if (!slot || !slot->active) {
            slot = voice;
            return;
        }
    }
    voices.push_back(voice);
}

// Clears the matching slots instead of erasing them, so the list keeps its length and the other
// voices keep their positions.
void CAudioEmitter::RemoveVoice(CAudioVoice* voice) {
    for (CAudioVoice*& slot : voices) {
        if (slot == voice) slot = nullptr;
    }
    voice->emitter = nullptr;
}

// Sends the stored position, velocity and orientation to the mixer. The listener setters below
// only write the record, so their values take effect once this runs. The gain is not sent here;
// SetGain passes it on itself.
void CAudioListener::Apply() const {
    alListener3f(AL_POSITION, x, y, z);
    // alGetError returns the pending error and clears it, so checking after each call ties the
    // message to that one call.
    if (int32_t error = alGetError()) OutputConsole->Output("Error setting listener position %d\n", error);
    alListener3f(AL_VELOCITY, vx, vy, vz);
    if (int32_t error = alGetError()) OutputConsole->Output("Error setting listener velocity %d\n", error);
    // AL_ORIENTATION takes six floats in this order: the look-at vector first, then the up vector.
    const float orientation[6] = {lookX, lookY, lookZ, upX, upY, upZ};
    alListenerfv(AL_ORIENTATION, orientation);
    if (int32_t error = alGetError()) OutputConsole->Output("Error setting listener orientation %d\n", error);
}

// Keeps a copy for Audio_GetMasterGain to read back and passes the value to the mixer at once. It
// does no range check; Audio_SetMasterGain does that before calling.
void CAudioListener::SetGain(float value) {
    gain = value;
    alListenerf(AL_GAIN, value);
}

// ---- emitters -----------------------------------------------------------------------------------

int32_t Audio_CreateEmitter() {
    if (!Audio_IsNewSystem()) return -1;
    auto& table = g_Audio.emitters;
    int32_t chosen = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        // An empty slot gets its record first, so the active test below has something to read.
        if (!table[i]) table[i] = std::make_unique<CAudioEmitter>();
        if (!table[i]->active) {
            chosen = static_cast<int32_t>(i);
            break;
        }
    }
    // No free slot was found, so the new index is the old table size, taken before the resize
    // changes it. With 8 active emitters the index is 8, the table grows to 16 and slots 9 to 15
    // stay null.
    if (chosen < 0) {
        chosen = static_cast<int32_t>(table.size());
        table.resize(table.size() + kEmitterGrowth);
        table[chosen] = std::make_unique<CAudioEmitter>();
    }
    // The flag is set after Reset because Reset overwrites the whole record, the active flag
    // included.
    table[chosen]->Reset();
    table[chosen]->active = true;
    return chosen;
}

// Stops the emitter's voices and marks it inactive. The record stays in its slot for
// Audio_CreateEmitter to reuse, so Audio_CountEmitters still counts it.
void Audio_FreeEmitter(int32_t index) {
    if (!Audio_On()) return;
    CAudioEmitter* emitter = ValidEmitter(index);
    if (!emitter) return;
    // The loop walks a copy, so changes to the emitter's own list while a sound is being stopped
    // cannot disturb it.
    const std::vector<CAudioVoice*> voices = emitter->voices;
    for (CAudioVoice* voice : voices) {
        if (voice && voice->active && voice->stopCount == 0 && Audio_VoiceSource(voice) != 0) {
            Audio_StopSound(voice->voiceId);
        }
    }
    emitter->active = false;
}

// A freed emitter still has a record, so the active flag decides here and not the index alone.
bool Audio_EmitterExists(int32_t index) {
    if (Audio_NoAudio()) return false;
    CAudioEmitter* emitter = ValidEmitter(index);
    return emitter && emitter->active;
}

// Also returns the record of a freed emitter; a caller that needs a live one has to check active
// itself.
CAudioEmitter* Audio_GetEmitter(int32_t index) { return ValidEmitter(index); }

// Only stores the position. Audio_TickEmitters carries it to voices that are already playing, and
// Audio_PlaySoundOn uses it for new ones.
void Audio_EmitterSetPosition(int32_t index, float x, float y, float z) {
    if (CAudioEmitter* e = EmitterWhenOn(index)) e->x = x, e->y = y, e->z = z;
}

void Audio_EmitterSetVelocity(int32_t index, float x, float y, float z) {
    if (CAudioEmitter* e = EmitterWhenOn(index)) e->vx = x, e->vy = y, e->vz = z;
}

// Writes all three elements in every case, with zeros when there is no emitter, so the caller need
// not initialise the array.
void Audio_EmitterGetPosition(int32_t index, float out[3]) {
    CAudioEmitter* e = EmitterWhenOn(index);
    out[0] = e ? e->x : 0;
    out[1] = e ? e->y : 0;
    out[2] = e ? e->z : 0;
}

void Audio_EmitterGetVelocity(int32_t index, float out[3]) {
    CAudioEmitter* e = EmitterWhenOn(index);
    out[0] = e ? e->vx : 0;
    out[1] = e ? e->vy : 0;
    out[2] = e ? e->vz : 0;
}

void Audio_EmitterSetGain(int32_t index, float gain) {
    // NaN needs its own test because NaN < 0 is false. A refused value leaves the old gain in
    // place.
    if (std::isnan(gain) || gain < 0) return;
    if (CAudioEmitter* e = EmitterWhenOn(index)) e->gain = gain;
}

float Audio_EmitterGetGain(int32_t index) {
    CAudioEmitter* e = EmitterWhenOn(index);
    return e ? e->gain : 0.0f;
}

// Unlike the gain, a new pitch is sent at once to the voices already on the emitter.
void Audio_EmitterSetPitch(int32_t index, float pitch) {
    if (std::isnan(pitch) || pitch < 0) return;
    CAudioEmitter* e = EmitterWhenOn(index);
    if (!e) return;
    e->pitch = pitch;
    for (CAudioVoice* voice : e->voices) {
        if (!voice || !voice->active || voice->stopCount != 0) continue;
        const int32_t source = Audio_VoiceSource(voice);
        CAudioAsset* asset = Audio_GetSound(voice->soundId);
        // The sound's own pitch stays a factor, just as in Audio_PlaySoundOn: a sound at 1.5 on an
        // emitter at 2 plays at 3.
        if (source != 0 && asset) alSourcef(source, AL_PITCH, asset->pitch * e->pitch);
    }
}

float Audio_EmitterGetPitch(int32_t index) {
    CAudioEmitter* e = EmitterWhenOn(index);
    // 1 is the neutral pitch factor, whereas Audio_EmitterGetGain answers 0 for a missing emitter.
    return e ? e->pitch : 1.0f;
}

// Stores the falloff for later plays and also updates the voices that are still playing, so a
// change is heard without restarting them.
void Audio_EmitterSetFalloff(int32_t index, float reference, float maximum, float factor) {
    CAudioEmitter* e = EmitterWhenOn(index);
    if (!e || Audio_NoAudio()) return;
    e->referenceDistance = reference;
    e->maxDistance = maximum;
    e->falloffFactor = factor;
    for (CAudioVoice* voice : e->voices) {
        if (!VoiceStillPlays(voice)) continue;
        const int32_t source = Audio_VoiceSource(voice);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        if (alGetError() != AL_NO_ERROR) OutputConsole->Output("Error updating emitter\n");
    }
}

uint32_t Audio_EmitterGetListenerMask(int32_t index) {
    CAudioEmitter* e = EmitterWhenOn(index);
    // 1 is the bit of listener 0, the same mask Audio_GetListenerInfo reports.
    return e ? e->listenerMask : 1u;
}

void Audio_EmitterSetListenerMask(int32_t index, uint32_t mask) {
    if (CAudioEmitter* e = EmitterWhenOn(index)) e->listenerMask = mask;
}

// Returns the voice id on success, 0 when the sound cannot be played, and -1 when audio is off,
// the emitter is missing or inactive, or no voice is free.
int32_t Audio_PlaySoundOn(int32_t index, int32_t soundId, int32_t loop, double priority) {
    if (!Audio_On()) return -1;
    // Reading the error here also clears one left by earlier calls, so the checks further down
    // report on this play.
    if (int32_t error = alGetError()) OutputConsole->Output("Error prior to playing sample 2 %d\n", error);
    CAudioEmitter* emitter = ValidEmitter(index);
    if (!emitter || !emitter->active) {
        OutputConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", index);
        return -1;
    }
    CAudioAsset* asset = Audio_PlayableSound(soundId);
    if (!asset) return 0;
    CAudioVoice* voice = Audio_AllocateVoice(soundId, static_cast<float>(priority));
    if (!voice) return -1;
    Audio_PrepareVoice(voice, soundId, loop, priority);
    // From here on Audio_TickEmitters moves the voice with the emitter and releases it when it
    // ends.
    emitter->AddVoice(voice);
    if (int32_t error = alGetError()) OutputConsole->Output("Error prior to playing sample %d\n", error);
    const int32_t source = Audio_VoiceSource(voice);
    // A source keeps its properties between plays, so the positional ones are all set again.
    // Relative off means the position is in world coordinates, not an offset from the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_MAX_DISTANCE, emitter->maxDistance);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetDistanceModel());
    // Gains multiply: a sound at 0.5 on an emitter at 0.5 starts at 0.25.
    alSourcef(source, AL_GAIN, asset->gain * emitter->gain);
    alSourcef(source, AL_PITCH, asset->pitch * emitter->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->referenceDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
    alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
    alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
    // Starting comes last, so the first samples are already mixed with the right place, gain and
    // pitch.
    Audio_StartVoice(asset, voice);
    if (int32_t error = alGetError()) OutputConsole->Output("Error playing sample %d\n", error);
    return voice->voiceId;
}

// Plays at a fixed point without an emitter, so Audio_TickEmitters never moves this voice. The
// return values follow Audio_PlaySoundOn: the voice id, 0 for an unplayable sound, otherwise -1.
int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double reference, double maximum,
                          double factor, int32_t loop, double priority) {
    if (!Audio_On()) return -1;
    CAudioAsset* asset = Audio_PlayableSound(soundId);
    if (!asset) return 0;
    CAudioVoice* voice = Audio_AllocateVoice(soundId, static_cast<float>(priority));
    if (!voice) return -1;
    Audio_PrepareVoice(voice, soundId, loop, priority);
    // With no emitter to copy a mask from, the voice takes the global one.
    voice->listenerMask = g_Audio.listenerMask;
    const int32_t source = Audio_VoiceSource(voice);
    if (alGetError() != AL_NO_ERROR) OutputConsole->Output("Error prior to playing sample\n");
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_GAIN, asset->gain);
    alSourcef(source, AL_PITCH, asset->pitch);
    if (alGetError() != AL_NO_ERROR) OutputConsole->Output("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, static_cast<float>(maximum));
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetDistanceModel());
    if (alGetError() != AL_NO_ERROR) OutputConsole->Output("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, static_cast<float>(reference));
    alSourcef(source, AL_ROLLOFF_FACTOR, static_cast<float>(factor));
    alSource3f(source, AL_POSITION, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    if (alGetError() != AL_NO_ERROR) OutputConsole->Output("Error updating sample position\n");
    Audio_StartVoice(asset, voice);
    return voice->voiceId;
}

// Counts slots that hold a record, freed emitters included: three created and one freed still
// gives 3. Null slots left by growth do not count.
int32_t Audio_CountEmitters() {
    return static_cast<int32_t>(
        std::count_if(g_Audio.emitters.begin(), g_Audio.emitters.end(), [](const auto& e) { return e != nullptr; }));
}

// Does two jobs for each active emitter: playing voices get its current position and velocity, and
// finished voices are released.
void Audio_TickEmitters() {
    for (auto& entry : g_Audio.emitters) {
        CAudioEmitter* emitter = entry.get();
        if (!emitter || !emitter->active) continue;
        const size_t count = emitter->voices.size();
        for (size_t i = 0; i < count; ++i) {
            CAudioVoice* voice = emitter->voices[i];
            if (!voice) continue;
            if (VoiceStillPlays(voice)) {
                const int32_t source = Audio_VoiceSource(voice);
                alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
                alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
                if (alGetError() != AL_NO_ERROR) OutputConsole->Output("Error updating emitter\n");
                continue;
            }
            // The voice has ended, so its flags are cleared and the link is cut on both sides;
            // neither the voice nor the emitter keeps a pointer to the other.
            voice->active = false;
            voice->stopCount = 0;
            voice->stopped = false;
            voice->emitter = nullptr;
            emitter->voices[i] = nullptr;
        }
    }
}

// ---- the listener -------------------------------------------------------------------------------

void Audio_ListenerSetPosition(int32_t index, float x, float y, float z) {
    if (CAudioListener* l = ListenerAt(index)) l->x = x, l->y = y, l->z = z;
}

void Audio_ListenerSetVelocity(int32_t index, float x, float y, float z) {
    if (CAudioListener* l = ListenerAt(index)) l->vx = x, l->vy = y, l->vz = z;
}

void Audio_ListenerSetOrientation(int32_t index, float lx, float ly, float lz, float ux, float uy, float uz) {
    CAudioListener* l = ListenerAt(index);
    if (!l) return;
    l->lookX = lx, l->lookY = ly, l->lookZ = lz;
    l->upX = ux, l->upY = uy, l->upZ = uz;
}

// Builds a new map on each call and returns its id, or -1 for an index other than 0. The map is a
// snapshot and does not follow later changes to the listener.
int32_t Audio_GetListenerData(int32_t index) {
    CAudioListener* l = ListenerAt(index);
    if (!l) return -1;
    const DsMapPair pairs[] = {
        {"x", l->x, nullptr},
        {"y", l->y, nullptr},
        {"z", l->z, nullptr},
        {"vx", l->vx, nullptr},
        {"vy", l->vy, nullptr},
        {"vz", l->vz, nullptr},
        {"lookat_x", l->lookX, nullptr},
        {"lookat_y", l->lookY, nullptr},
        {"lookat_z", l->lookZ, nullptr},
        {"up_x", l->upX, nullptr},
        {"up_y", l->upY, nullptr},
        {"up_z", l->upZ, nullptr},
    };
    return DsMap_CreateWithPairs(static_cast<int32_t>(std::size(pairs)), pairs);
}

int32_t Audio_GetListenerInfo(int32_t index) {
    if (index != 0) return -1;
    const DsMapPair pairs[] = {
        {"name", 0, "default"},
        {"mask", static_cast<double>(1u << index), nullptr},
        {"index", static_cast<double>(index), nullptr},
    };
    return DsMap_CreateWithPairs(static_cast<int32_t>(std::size(pairs)), pairs);
}

int32_t Audio_GetListenerCount() { return 1; }

void Audio_SetMasterGain(int32_t index, float gain) {
    if (!Audio_On()) return;
    CAudioListener* l = ListenerAt(index);
    if (!l) return;
    // Below 0, or not a number (which the mixer would refuse on every tick): 0.
    l->SetGain(gain >= 0 ? gain : 0.0f);
}

float Audio_GetMasterGain(int32_t index) {
    CAudioListener* l = ListenerAt(index);
    return l ? l->gain : 0.0f;
}

// ---- masks and falloff --------------------------------------------------------------------------

uint32_t Audio_GetListenerMask() { return g_Audio.listenerMask; }
// Affects emitters created and Audio_PlaySoundAt calls made from now on. Existing emitters and
// voices keep the mask they copied.
void Audio_SetListenerMask(uint32_t mask) { g_Audio.listenerMask = mask; }

uint32_t Audio_SoundGetListenerMask(int32_t voiceId) {
    // Ids below kVoiceBase do not name voices and get the default mask, as does a voice that is
    // not found.
    if (!Audio_On() || voiceId < kVoiceBase) return 1;
    CAudioVoice* voice = Audio_FindVoice(voiceId);
    return voice ? voice->listenerMask : 1u;
}

void Audio_SoundSetListenerMask(int32_t voiceId, uint32_t mask) {
    if (!Audio_On() || voiceId < kVoiceBase) return;
    CAudioVoice* voice = Audio_FindVoice(voiceId);
    if (!voice) return;
    voice->listenerMask = mask;
    // The mixer's source has its own mask, so it is updated along with the voice's copy.
    VLOpenAL_SetSourceListenerMask(Audio_VoiceSource(voice), mask);
}

void Audio_SetFalloffModel(int32_t model) {
    if (Audio_NoAudio()) return;
    g_Audio.falloffModel = model;
    // The table covers model numbers 0 to 6; 3, for example, selects AL_LINEAR_DISTANCE.
    if (model >= 0 && model < kModelCount) {
        alDistanceModel(kMixerModels[model]);
    } else {
        OutputConsole->Output("Attempting to set audio falloff to unknown model\n");
    }
}

// Translates the stored model number into the mixer's constant, which both play functions set on
// the source of each new voice.
int32_t Audio_GetDistanceModel() {
    const int32_t model = g_Audio.falloffModel;
    if (model >= 0 && model < kModelCount) return kMixerModels[model];
    OutputConsole->Output("Audio falloff is an unknown model\n");
    return -1;
}
