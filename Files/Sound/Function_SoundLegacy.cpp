// The legacy sound built-ins of the "Sound.." group. Most do nothing when the game uses the new
// audio system or under -noaudio; a sound index that names no legacy sound is reported as a
// script error that the game goes on from.
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Function_Sound.h"
#include "Files/Sound/LegacySound.h"
#include "Files/Sound/Sound_Main.h"

namespace {

using Args = ScriptValue*;

bool NewSystem() { return Audio_IsNewSystem(); }
bool Off() { return Audio_IsNewSystem() || Audio_NoAudio(); }

CSound* FindOrReport(int32_t index) {
    CSound* sound = Sound_Get(index);
    if (!sound) Error_Report("Sound does not exist.", false);
    return sound;
}

// Reads the arguments after the sound by their kinds ('r' real, 'i' int), for the type errors a
// script expects even where no hardware sits behind the call.
void FetchRest(Args args, const char* kinds) {
    for (int i = 0; kinds[i]; ++i) {
        if (kinds[i] == 'i')
            VLGetInt32(args, i + 1);
        else
            VLGetReal(args, i + 1);
    }
}

void PlayLegacy(Args args, bool loop, bool convertFirst) {
    int32_t index = convertFirst ? VLGetInt32(args, 0) : 0;
    if (Off()) return;
    if (!convertFirst) index = VLGetInt32(args, 0);
    CSound* sound = FindOrReport(index);
    if (!sound) return;
    LegacySound_Play(sound->fileName.c_str(), sound->Prepare(), loop);
    LegacySound_SetVolume(sound->Prepare(), sound->volume, 1);
}

void F_SoundPlay(ScriptValue&, CInstance*, CInstance*, int, Args args) { PlayLegacy(args, false, true); }
void F_SoundLoop(ScriptValue&, CInstance*, CInstance*, int, Args args) { PlayLegacy(args, true, false); }

void F_SoundStop(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const int32_t index = VLGetInt32(args, 0);
    if (Off()) return;
    if (CSound* sound = FindOrReport(index)) LegacySound_Stop(sound->fileName.c_str(), sound->Prepare());
}

void F_SoundStopAll(ScriptValue&, CInstance*, CInstance*, int, Args) {
    if (!Off()) LegacySound_StopAll();
}

void F_SoundIsPlaying(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // Off, nothing plays: false, which game code can compare (undefined would stop it).
    if (Off()) {
        result = ScriptValue::Real(0.0);
        return;
    }
    CSound* sound = Sound_Get(VLGetInt32(args, 0));
    const bool playing = sound && LegacySound_IsPlaying(sound->fileName.c_str(), sound->Prepare());
    result = ScriptValue::Real(playing ? 1.0 : 0.0);
}

void F_SoundVolume(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (Off()) return;
    CSound* sound = FindOrReport(VLGetInt32(args, 0));
    if (!sound) return;
    sound->volume = VLGetReal(args, 1);
    LegacySound_SetVolume(sound->Prepare(), sound->volume, 1);
}

// A fade leaves the stored volume alone: the next play goes back to it.
void F_SoundFade(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (Off()) return;
    CSound* sound = FindOrReport(VLGetInt32(args, 0));
    if (!sound) return;
    const double volume = VLGetReal(args, 1);
    const int32_t milliseconds = VLGetInt32(args, 2);
    LegacySound_SetVolume(sound->Prepare(), volume, milliseconds);
}

void F_SoundGlobalVolume(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (Off()) return;
    LegacySound_SetMasterVolume(VLGetFloat(args, 0));
}

// Tempo and the search directory have nothing behind them.
void F_SoundBackgroundTempo(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (!Off()) VLGetReal(args, 0);
}
void F_SoundSetSearchDirectory(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (!Off()) VLGetString(args, 0);
}

// The calls that load the sound and then set something the hardware does not have (pan, effects,
// 3D settings). `newSystemToo`: the 3D calls that only -noaudio stops.
template <char const* kKinds, bool kNewSystemToo>
void PrepareOnly(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (Audio_NoAudio() || (!kNewSystemToo && NewSystem())) return;
    CSound* sound = FindOrReport(VLGetInt32(args, 0));
    if (!sound) return;
    FetchRest(args, kKinds);
    sound->Prepare();
}

constexpr char kPan[] = "r";
constexpr char kEffectSet[] = "i";
constexpr char kChorus[] = "rrrriri";
constexpr char kCompressor[] = "rrrrrr";
constexpr char kEcho[] = "rrrri";
constexpr char kGargle[] = "ii";
constexpr char kEqualizer[] = "rrr";
constexpr char kReverb[] = "rrrr";
constexpr char kPosition[] = "rrr";
constexpr char kDistance[] = "rr";
constexpr char kCone[] = "rrriir";
// Chorus and flanger take the same arguments but are two functions.
constexpr char kFlanger[] = "rrrriri";
constexpr char kVelocity[] = "rrr";

const BuiltinRow kLegacyRows[] = {
    {"sound_play", F_SoundPlay, 1},
    {"sound_loop", F_SoundLoop, 1},
    {"sound_stop", F_SoundStop, 1},
    {"sound_stop_all", F_SoundStopAll, 0},
    {"sound_isplaying", F_SoundIsPlaying, 1},
    {"sound_volume", F_SoundVolume, 2},
    {"sound_fade", F_SoundFade, 3},
    {"sound_pan", PrepareOnly<kPan, false>, 2},
    {"sound_background_tempo", F_SoundBackgroundTempo, 1},
    {"sound_global_volume", F_SoundGlobalVolume, 1},
    {"sound_set_search_directory", F_SoundSetSearchDirectory, 1},
    {"sound_effect_set", PrepareOnly<kEffectSet, false>, 2},
    {"sound_effect_chorus", PrepareOnly<kChorus, false>, 8},
    {"sound_effect_compressor", PrepareOnly<kCompressor, false>, 7},
    {"sound_effect_echo", PrepareOnly<kEcho, false>, 6},
    {"sound_effect_flanger", PrepareOnly<kFlanger, false>, 8},
    {"sound_effect_gargle", PrepareOnly<kGargle, false>, 3},
    {"sound_effect_equalizer", PrepareOnly<kEqualizer, false>, 4},
    {"sound_effect_reverb", PrepareOnly<kReverb, false>, 5},
    {"sound_3d_set_sound_position", PrepareOnly<kPosition, false>, 4},
    {"sound_3d_set_sound_velocity", PrepareOnly<kVelocity, true>, 4},
    {"sound_3d_set_sound_distance", PrepareOnly<kDistance, true>, 3},
    {"sound_3d_set_sound_cone", PrepareOnly<kCone, true>, 7},
};

}  // namespace

const BuiltinTable SoundLegacy_Builtins = kLegacyRows;
