// The audio built-ins: thin wrappers that convert their arguments, call one operation of the
// audio core and store its answer. Under -noaudio each answers at once, without the core: a
// built-in with a result gives the value the core gives when audio is unavailable (-1 for ids,
// 0 for flags, "<undefined>" for names), so that game code can go on computing with it; one
// without a result leaves it as the caller gave it. audio_system_is_available,
// audio_sound_is_playable and audio_stop_recording answer as ever. Results the operation does not
// give are written as the real 0, so that scripts read the same value every time.
#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Function_Sound.h"

// Connects script names such as audio_play_sound to the audio core. A call comes in through a row
// of kRows, which Audio_Builtins hands to the rest of the program; the function reads its
// arguments by index, passes them on and writes the answer into result. The functions hold no
// state between calls, so ids, gains and masks live in the core. BUILTIN gives them the one
// signature the table needs. It leaves the instances and the argument count unnamed, so a body
// cannot check how many arguments came and relies on the count in its row.
#define BUILTIN(name) void name(ScriptValue& result, CInstance*, CInstance*, int, [[maybe_unused]] ScriptValue* args)
// Expands to a bare if whose semicolon comes from the place of use, and the return leaves the
// built-in itself. It has to be the first statement, so that with audio off no argument is
// converted and no operation is called.
#define AUDIO_ON_OR_RETURN \
    if (Audio_NoAudio()) return
// Relies on the parameter being called result, as BUILTIN names it. The value is evaluated only
// when audio is off, and the semicolon written after the macro is then just an empty statement.
#define AUDIO_ON_OR_ANSWER(value)        \
    if (Audio_NoAudio()) {               \
        Result_SetReal(result, (value)); \
        return;                          \
    }
// Kept apart from the numeric form so that a name built-in gives a string with audio on or off; a
// script that joins the result to other text needs no special case.
#define AUDIO_ON_OR_ANSWER_TEXT(text)     \
    if (Audio_NoAudio()) {                \
        Result_SetString(result, (text)); \
        return;                           \
    }

namespace {

// This is ordinary text, not the undefined kind of value. The core gives the same text for an id
// it doesn't know, such as audio_get_name(-1), so scripts see one answer for both cases.
constexpr char kUndefinedName[] = "<undefined>";

// Fractions are dropped on the way to an integer: a loop argument of 0.5 arrives as 0 and the
// sound doesn't loop. Flags and ids read through here follow that rule.
int32_t Int(ScriptValue* args, int i) { return VLGetInt32(args, i); }
double Real(ScriptValue* args, int i) { return VLGetReal(args, i); }
float Float(ScriptValue* args, int i) { return VLGetFloat(args, i); }

// The mask is widened as an unsigned number, so bit 31 doesn't turn the result negative:
// 0x80000001 reaches the script as 2147483649, where a signed conversion would give -2147483647. A
// double holds each 32-bit value exactly.
void SetMask(ScriptValue& result, uint32_t mask) { Result_SetReal(result, static_cast<double>(mask)); }
// A result the operation leaves without a value.
void SetMarked(ScriptValue& result) { Result_SetReal(result, 0.0); }

// ---- sounds, voices and master gain --------------------------------------------------------------

BUILTIN(F_AudioPlaySound) {
    AUDIO_ON_OR_ANSWER(-1);
    // The answer is the id of the new voice, which scripts hand back to calls such as
    // audio_stop_sound. A refused request and -noaudio both have to stay apart from a real id,
    // hence -1 in the guard.
    Result_SetReal(result, Audio_PlaySound(Int(args, 0), Real(args, 1), Int(args, 2)));
}
BUILTIN(F_AudioStopSound) {
    AUDIO_ON_OR_RETURN;
    Audio_StopSound(Int(args, 0));
}
BUILTIN(F_AudioPauseSound) {
    AUDIO_ON_OR_RETURN;
    Audio_PauseSound(Int(args, 0));
}
BUILTIN(F_AudioResumeSound) {
    AUDIO_ON_OR_RETURN;
    Audio_ResumeSound(Int(args, 0));
}
BUILTIN(F_AudioPauseAll) {
    AUDIO_ON_OR_RETURN;
    Audio_PauseAll();
}
BUILTIN(F_AudioResumeAll) {
    AUDIO_ON_OR_RETURN;
    Audio_ResumeAll();
}
BUILTIN(F_AudioStopAll) {
    AUDIO_ON_OR_RETURN;
    // The flag is fixed here and scripts have no way to set it; the row for audio_stop_all takes
    // no arguments.
    Audio_StopAll(false);
}
BUILTIN(F_AudioIsPlaying) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetBool(result, Audio_IsPlaying(Int(args, 0)));
}
BUILTIN(F_AudioIsPaused) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetBool(result, Audio_IsPaused(Int(args, 0)));
}
BUILTIN(F_AudioExists) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetBool(result, Audio_Exists(Int(args, 0)));
}
// Asks the same question as F_AudioExists but has no guard, so under -noaudio the call still
// reaches Audio_Exists. The tests expect 0 then, even for a sound that was added, and that 0 has
// to come from the core.
BUILTIN(F_AudioSoundIsPlayable) { Result_SetBool(result, Audio_Exists(Int(args, 0))); }
BUILTIN(F_AudioGetType) {
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_GetType(Int(args, 0)));
}
BUILTIN(F_AudioGetName) {
    AUDIO_ON_OR_ANSWER_TEXT(kUndefinedName);
    Result_SetString(result, Audio_GetName(Int(args, 0)));
}
BUILTIN(F_AudioSoundGain) {
    AUDIO_ON_OR_RETURN;
    // The gain is read straight as a float and the third argument as an integer, so a fractional
    // third argument loses its fraction before the core sees it.
    Audio_SoundSetGain(Int(args, 0), Float(args, 1), Int(args, 2));
}
BUILTIN(F_AudioSoundGetGain) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetReal(result, Audio_SoundGetGain(Int(args, 0)));
}
BUILTIN(F_AudioSoundPitch) {
    AUDIO_ON_OR_RETURN;
    Audio_SoundSetPitch(Int(args, 0), Float(args, 1));
}
BUILTIN(F_AudioSoundGetPitch) {
    // Pitch answers 1 here where gain answers 0. A script may multiply or divide by the pitch, and
    // 1 leaves such a calculation unchanged, while 0 would wipe it out or divide by zero.
    AUDIO_ON_OR_ANSWER(1);
    Result_SetReal(result, Audio_SoundGetPitch(Int(args, 0)));
}
BUILTIN(F_AudioSoundLength) {
    // A length of -1 can't be mistaken for that of a very short or empty sound, which 0 could.
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_GetLength(Int(args, 0)));
}
BUILTIN(F_AudioSoundSetTrackPosition) {
    AUDIO_ON_OR_RETURN;
    Audio_SetTrackPos(Int(args, 0), Float(args, 1));
}
BUILTIN(F_AudioSoundGetTrackPosition) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetReal(result, Audio_GetTrackPos(Int(args, 0)));
}
BUILTIN(F_AudioSoundGetListenerMask) {
    // With audio off the mask has bit 0 alone set. The three mask getters share this answer, so
    // change them together.
    AUDIO_ON_OR_ANSWER(1);
    SetMask(result, Audio_SoundGetListenerMask(Int(args, 0)));
}
BUILTIN(F_AudioSoundSetListenerMask) {
    AUDIO_ON_OR_RETURN;
    // The argument is read as a signed integer and the cast keeps its 32 bits: -1 becomes
    // 0xFFFFFFFF and -2147483647 becomes 0x80000001. SetMask gives the same bits back as a
    // positive number.
    Audio_SoundSetListenerMask(Int(args, 0), static_cast<uint32_t>(Int(args, 1)));
}
BUILTIN(F_AudioChannelNum) {
    AUDIO_ON_OR_RETURN;
    Audio_SetChannelCount(Int(args, 0));
}
BUILTIN(F_AudioMasterGain) {
    AUDIO_ON_OR_RETURN;
    // The one-argument form is tied to index 0, while F_AudioSetMasterGain takes the index from
    // the script and finds the gain one place further on. Both end in the same operation, so with
    // index 0 they do the same.
    Audio_SetMasterGain(0, static_cast<float>(Real(args, 0)));
}
BUILTIN(F_AudioSetMasterGain) {
    AUDIO_ON_OR_RETURN;
    Audio_SetMasterGain(Int(args, 0), static_cast<float>(Real(args, 1)));
}
BUILTIN(F_AudioGetMasterGain) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetReal(result, Audio_GetMasterGain(Int(args, 0)));
}

// ---- emitters, positioned playback and falloff -----------------------------------------------------

BUILTIN(F_AudioEmitterCreate) {
    AUDIO_ON_OR_ANSWER(-1);
    // The id given here is the first argument of the other emitter built-ins and of
    // audio_play_sound_on.
    Result_SetReal(result, Audio_CreateEmitter());
}
BUILTIN(F_AudioEmitterFree) {
    AUDIO_ON_OR_RETURN;
    Audio_FreeEmitter(Int(args, 0));
}
BUILTIN(F_AudioEmitterExists) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetBool(result, Audio_EmitterExists(Int(args, 0)));
}
BUILTIN(F_AudioEmitterPosition) {
    AUDIO_ON_OR_RETURN;
    // C++ doesn't fix the order in which the arguments of one call are evaluated. Reading the id
    // in a statement of its own makes sure it is converted before the coordinates; among the three
    // coordinates the order stays open.
    const int32_t emitter = Int(args, 0);
    Audio_EmitterSetPosition(emitter, static_cast<float>(Real(args, 1)), static_cast<float>(Real(args, 2)),
                             static_cast<float>(Real(args, 3)));
}
BUILTIN(F_AudioEmitterVelocity) {
    AUDIO_ON_OR_RETURN;
    const int32_t emitter = Int(args, 0);
    Audio_EmitterSetVelocity(emitter, static_cast<float>(Real(args, 1)), static_cast<float>(Real(args, 2)),
                             static_cast<float>(Real(args, 3)));
}
BUILTIN(F_AudioEmitterGain) {
    AUDIO_ON_OR_RETURN;
    Audio_EmitterSetGain(Int(args, 0), static_cast<float>(Real(args, 1)));
}
BUILTIN(F_AudioEmitterPitch) {
    AUDIO_ON_OR_RETURN;
    Audio_EmitterSetPitch(Int(args, 0), static_cast<float>(Real(args, 1)));
}
BUILTIN(F_AudioEmitterFalloff) {
    AUDIO_ON_OR_RETURN;
    const int32_t emitter = Int(args, 0);
    // The three values follow the id in the order the script gave them, and they are narrowed to
    // float like the positions.
    Audio_EmitterSetFalloff(emitter, static_cast<float>(Real(args, 1)), static_cast<float>(Real(args, 2)),
                            static_cast<float>(Real(args, 3)));
}
BUILTIN(F_AudioEmitterGetGain) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetReal(result, Audio_EmitterGetGain(Int(args, 0)));
}
BUILTIN(F_AudioEmitterGetPitch) {
    // Follows F_AudioSoundGetPitch: the neutral factor 1 and not 0.
    AUDIO_ON_OR_ANSWER(1);
    Result_SetReal(result, Audio_EmitterGetPitch(Int(args, 0)));
}

// One body serves three script names. The table instantiates it with 0 for x, 1 for y and 2 for z,
// and since the index is a template parameter each name still has a plain function of its own to
// register.
template <int kComponent>
BUILTIN(F_AudioEmitterGetPosition) {
    AUDIO_ON_OR_ANSWER(0);
    float position[3];
    // The core hands over all three coordinates at once, so a script that asks for x, y and z
    // makes this call three times and keeps one number from each.
    Audio_EmitterGetPosition(Int(args, 0), position);
    // Coordinates are kept as floats, so a script may not get back the exact number it set: 0.1
    // comes back as the double nearest to 0.1f, about 0.100000001.
    Result_SetReal(result, position[kComponent]);
}
// The same scheme as for positions: 0, 1 and 2 stand behind audio_emitter_get_vx, _vy and _vz. An
// index above 2 would read past the array.
template <int kComponent>
BUILTIN(F_AudioEmitterGetVelocity) {
    AUDIO_ON_OR_ANSWER(0);
    float velocity[3];
    Audio_EmitterGetVelocity(Int(args, 0), velocity);
    Result_SetReal(result, velocity[kComponent]);
}

BUILTIN(F_AudioEmitterGetListenerMask) {
    AUDIO_ON_OR_ANSWER(1);
    SetMask(result, Audio_EmitterGetListenerMask(Int(args, 0)));
}
BUILTIN(F_AudioEmitterSetListenerMask) {
    AUDIO_ON_OR_RETURN;
    Audio_EmitterSetListenerMask(Int(args, 0), static_cast<uint32_t>(Int(args, 1)));
}
BUILTIN(F_AudioPlaySoundOn) {
    AUDIO_ON_OR_ANSWER(-1);
    // The emitter comes first here and the sound second, whereas audio_play_sound starts with the
    // sound. Declarators in one statement are evaluated from left to right, so arguments 0, 1 and
    // 2 are converted in that order and argument 3 last.
    const int32_t emitter = Int(args, 0), sound = Int(args, 1), loop = Int(args, 2);
    Result_SetReal(result, Audio_PlaySoundOn(emitter, sound, loop, Real(args, 3)));
}
BUILTIN(F_AudioPlaySoundAt) {
    AUDIO_ON_OR_ANSWER(-1);
    const int32_t sound = Int(args, 0);
    // Spreading the nine arguments over separate statements converts them strictly in order, 0 to
    // 8. Passed directly in the call they could be converted in any order. The three reals after
    // the position sit at 4 to 6, so loop is argument 7 and the last value is argument 8.
    const double x = Real(args, 1), y = Real(args, 2), z = Real(args, 3);
    const double reference = Real(args, 4), maximum = Real(args, 5), factor = Real(args, 6);
    const int32_t loop = Int(args, 7);
    Result_SetReal(result, Audio_PlaySoundAt(sound, x, y, z, reference, maximum, factor, loop, Real(args, 8)));
}
BUILTIN(F_AudioFalloffSetModel) {
    AUDIO_ON_OR_RETURN;
    Audio_SetFalloffModel(Int(args, 0));
}

// ---- listeners --------------------------------------------------------------------------------------

BUILTIN(F_AudioListenerPosition) {
    AUDIO_ON_OR_RETURN;
    // The listener built-ins without "set" in their names are tied to listener 0. Their
    // coordinates therefore start at argument 0, one place earlier than in
    // F_AudioListenerSetPosition.
    Audio_ListenerSetPosition(0, static_cast<float>(Real(args, 0)), static_cast<float>(Real(args, 1)),
                              static_cast<float>(Real(args, 2)));
}
BUILTIN(F_AudioListenerVelocity) {
    AUDIO_ON_OR_RETURN;
    Audio_ListenerSetVelocity(0, static_cast<float>(Real(args, 0)), static_cast<float>(Real(args, 1)),
                              static_cast<float>(Real(args, 2)));
}
// Shared by both orientation built-ins; first is the index where the six numbers begin. It is 0
// when the listener is implied, which reads arguments 0 to 5, and 1 when the script names the
// listener, which reads 1 to 6.
void Orientation(int32_t listener, ScriptValue* args, int first) {
    float v[6];
    // The loop converts the numbers in ascending order, which six conversions inside the call
    // below would not promise.
    for (int i = 0; i < 6; ++i) v[i] = static_cast<float>(Real(args, first + i));
    Audio_ListenerSetOrientation(listener, v[0], v[1], v[2], v[3], v[4], v[5]);
}
BUILTIN(F_AudioListenerOrientation) {
    AUDIO_ON_OR_RETURN;
    Orientation(0, args, 0);
}
BUILTIN(F_AudioListenerSetPosition) {
    AUDIO_ON_OR_RETURN;
    const int32_t listener = Int(args, 0);
    Audio_ListenerSetPosition(listener, static_cast<float>(Real(args, 1)), static_cast<float>(Real(args, 2)),
                              static_cast<float>(Real(args, 3)));
}
BUILTIN(F_AudioListenerSetVelocity) {
    AUDIO_ON_OR_RETURN;
    const int32_t listener = Int(args, 0);
    Audio_ListenerSetVelocity(listener, static_cast<float>(Real(args, 1)), static_cast<float>(Real(args, 2)),
                              static_cast<float>(Real(args, 3)));
}
BUILTIN(F_AudioListenerSetOrientation) {
    AUDIO_ON_OR_RETURN;
    const int32_t listener = Int(args, 0);
    // The listener was converted above, before the six numbers, so the arguments are read in the
    // order the script wrote them.
    Orientation(listener, args, 1);
}
BUILTIN(F_AudioListenerGetData) {
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_GetListenerData(Int(args, 0)));
}
BUILTIN(F_AudioGetListenerCount) {
    // A count of 0 lets a script that loops over the listeners skip its loop under -noaudio.
    AUDIO_ON_OR_ANSWER(0);
    Result_SetReal(result, Audio_GetListenerCount());
}
BUILTIN(F_AudioGetListenerInfo) {
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_GetListenerInfo(Int(args, 0)));
}
BUILTIN(F_AudioGetListenerMask) {
    AUDIO_ON_OR_ANSWER(1);
    SetMask(result, Audio_GetListenerMask());
}
BUILTIN(F_AudioSetListenerMask) {
    AUDIO_ON_OR_RETURN;
    // The same signed to unsigned step as for sounds and emitters. This built-in takes no id: the
    // mask is argument 0.
    Audio_SetListenerMask(static_cast<uint32_t>(Int(args, 0)));
}

// ---- audio groups --------------------------------------------------------------------------------

BUILTIN(F_AudioGroupIsLoaded) {
    // Under -noaudio this is 0 for group 0 too, which otherwise counts as loaded from the start. A
    // script that waits for this to become 1 won't see it happen with audio off.
    AUDIO_ON_OR_ANSWER(0);
    Result_SetBool(result, AudioGroup_IsLoaded(Int(args, 0)));
}
BUILTIN(F_AudioGroupLoadProgress) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetReal(result, AudioGroup_GetLoadProgress(Int(args, 0)));
}
BUILTIN(F_AudioGroupName) {
    AUDIO_ON_OR_ANSWER_TEXT(kUndefinedName);
    Result_SetString(result, AudioGroup_GetName(Int(args, 0)));
}
BUILTIN(F_AudioGroupStopAll) {
    AUDIO_ON_OR_RETURN;
    Audio_GroupStopAll(Int(args, 0));
}
BUILTIN(F_AudioGroupLoad) {
    AUDIO_ON_OR_ANSWER(0);
    // The flag tells whether a load was begun, not whether the group can be used: group 0 gives 0
    // because it is loaded already.
    Result_SetBool(result, AudioGroup_LoadGroup(Int(args, 0)));
}
BUILTIN(F_AudioGroupUnload) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetBool(result, AudioGroup_UnloadGroup(Int(args, 0)));
}
BUILTIN(F_AudioGroupSetGain) {
    AUDIO_ON_OR_RETURN;
    Audio_GroupSetGain(Int(args, 0), Float(args, 1), Int(args, 2));
}

// ---- buffer sounds, play queues, recording ---------------------------------------------------------

BUILTIN(F_AudioCreateBufferSound) {
    AUDIO_ON_OR_ANSWER(-1);
    // The six integers go to the core by position. Their conversion order is open here, which
    // matters only if converting one of them has an effect of its own.
    Result_SetReal(result, Audio_CreateBufferSound(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4),
                                                   Int(args, 5)));
}
BUILTIN(F_AudioFreeBufferSound) {
    // Freeing answers 0 with audio off although creating answers -1. Only the creating call
    // returns an id, so only it needs a value that can't be one.
    AUDIO_ON_OR_ANSWER(0);
    Result_SetReal(result, Audio_FreeBufferSound(Int(args, 0)));
}
BUILTIN(F_AudioCreatePlayQueue) {
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_CreatePlayQueue(Int(args, 0), Int(args, 1), Int(args, 2)));
}
BUILTIN(F_AudioFreePlayQueue) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetReal(result, Audio_FreePlayQueue(Int(args, 0)));
}
BUILTIN(F_AudioQueueSound) {
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_QueueSound(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3)));
}
BUILTIN(F_AudioStartRecording) {
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_StartRecording(Int(args, 0)));
}
// Unguarded, so the request goes to the core under -noaudio as well and the script gets whatever
// the core answers then.
BUILTIN(F_AudioStopRecording) { Result_SetReal(result, Audio_StopRecording(Int(args, 0))); }
BUILTIN(F_AudioGetRecorderCount) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetReal(result, Audio_GetRecorderCount());
}
BUILTIN(F_AudioGetRecorderInfo) {
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_GetRecorderInfo(Int(args, 0)));
}

// ---- streams and sync groups --------------------------------------------------------------------

BUILTIN(F_AudioCreateStream) {
    AUDIO_ON_OR_ANSWER(-1);
    // The text goes to the core as the script wrote it. For a file that can't be found the core
    // prints a line and gives -1, which equals the answer with audio off.
    Result_SetReal(result, Audio_CreateStream(VLGetString(args, 0)));
}
BUILTIN(F_AudioDestroyStream) {
    // An unknown stream also gives -1, so this guard differs from the 0 used for destroying a sync
    // group, where the operation reports nothing.
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_DestroyStream(Int(args, 0)));
}
BUILTIN(F_AudioCreateSyncGroup) {
    AUDIO_ON_OR_ANSWER(-1);
    // The fraction goes before the comparison: 0.5 becomes 0 and so false, 1 is true, and negative
    // numbers are false.
    Result_SetReal(result, Audio_CreateSyncGroup(Int(args, 0) > 0));
}
BUILTIN(F_AudioDestroySyncGroup) {
    AUDIO_ON_OR_ANSWER(0);
    Audio_DestroySyncGroup(Int(args, 0));
    // The operation returns nothing, and without this line result would stay undefined. As the
    // guard also gives 0, a script can't tell from the answer whether the group was destroyed.
    SetMarked(result);
}
BUILTIN(F_AudioPlayInSyncGroup) {
    AUDIO_ON_OR_ANSWER(-1);
    // Only the first two arguments are read, although the row registers four. The tests hold the
    // count at four, so scripts have to keep passing that many.
    Result_SetReal(result, Audio_PlayInSyncGroup(Int(args, 0), Int(args, 1)));
}
// Writes a whole built-in for an operation that takes one integer and has no answer to report.
// Anything the operation returns is dropped and the script gets the real 0. A new request of this
// shape needs one line below and a row in kRows.
#define SYNC_GROUP_REQUEST(name, operation) \
    BUILTIN(name) {                         \
        AUDIO_ON_OR_ANSWER(0);              \
        operation(Int(args, 0));            \
        SetMarked(result);                  \
    }
// Audio_SyncGroupDebug receives its integer unchanged, unlike F_AudioDebug, which reduces it to
// true or false. It has to, because 0 is a valid group there and a negative number turns the
// display off.
SYNC_GROUP_REQUEST(F_AudioStartSyncGroup, Audio_StartSyncGroup)
SYNC_GROUP_REQUEST(F_AudioPauseSyncGroup, Audio_PauseSyncGroup)
SYNC_GROUP_REQUEST(F_AudioResumeSyncGroup, Audio_ResumeSyncGroup)
SYNC_GROUP_REQUEST(F_AudioStopSyncGroup, Audio_StopSyncGroup)
SYNC_GROUP_REQUEST(F_AudioSyncGroupDebug, Audio_SyncGroupDebug)
#undef SYNC_GROUP_REQUEST
BUILTIN(F_AudioSyncGroupGetTrackPos) {
    // The core gives -1 for a group it doesn't know too, so 0 stays free to mean the start of the
    // track.
    AUDIO_ON_OR_ANSWER(-1);
    Result_SetReal(result, Audio_SyncGroupGetTrackPos(Int(args, 0)));
}
BUILTIN(F_AudioSyncGroupIsPlaying) {
    AUDIO_ON_OR_ANSWER(0);
    Result_SetBool(result, Audio_SyncGroupIsPlaying(Int(args, 0)));
}

// ---- system, debug, deprecated music ----------------------------------------------------------------

BUILTIN(F_AudioSystem) {
    AUDIO_ON_OR_ANSWER(0);
    // 1 means that the newer audio system is in use. A 0 can mean either the older one or
    // -noaudio, so the number alone doesn't separate those two.
    Result_SetReal(result, Audio_IsNewSystem() ? 1 : 0);
}
// A constant without a guard: scripts get 1 under -noaudio too.
BUILTIN(F_AudioSystemIsAvailable) { Result_SetReal(result, 1); }
BUILTIN(F_AudioDebug) {
    AUDIO_ON_OR_ANSWER(0);
    // The integer conversion comes first, so 0.9 counts as 0 and switches the display off; it
    // takes at least 1 to switch it on.
    Audio_SetDebug(Int(args, 0) > 0);
    SetMarked(result);
}

// The guard stands before the message, so -noaudio silences the line as well. Arguments are
// accepted and ignored, and result stays undefined, which is why the query audio_music_is_playing
// can't be built with this macro.
#define DEPRECATED(name, text)                                      \
    BUILTIN(name) {                                                 \
        AUDIO_ON_OR_RETURN;                                         \
        OutputConsole->Output("%s :: deprecated function\n", text); \
    }
// The text has to be kept equal to the script name in kRows by hand; nothing ties the two
// together.
DEPRECATED(F_AudioPlayMusic, "audio_play_music")
DEPRECATED(F_AudioStopMusic, "audio_stop_music")
DEPRECATED(F_AudioPauseMusic, "audio_pause_music")
DEPRECATED(F_AudioResumeMusic, "audio_resume_music")
DEPRECATED(F_AudioMusicGain, "audio_music_gain")
#undef DEPRECATED
BUILTIN(F_AudioMusicIsPlaying) {
    // The answer is 0 on both paths, so the guard decides only whether the line is printed. A
    // script that waits for the music to end therefore goes on at once.
    AUDIO_ON_OR_ANSWER(0);
    OutputConsole->Output("audio_music_is_playing :: deprecated function\n");
    Result_SetReal(result, 0);
}

// Each row holds the script name, the function and the number of arguments. The functions index
// args without looking at the count they are passed, so a row must register at least the highest
// index read plus one: audio_play_sound_at reads up to 8 and registers 9, and
// audio_listener_set_orientation reads up to 1 + 5 = 6 and registers 7. A new row also changes the
// total that the tests check.
const BuiltinRow kRows[] = {
    {"audio_listener_position", F_AudioListenerPosition, 3},
    {"audio_listener_velocity", F_AudioListenerVelocity, 3},
    {"audio_listener_orientation", F_AudioListenerOrientation, 6},
    {"audio_emitter_position", F_AudioEmitterPosition, 4},
    {"audio_emitter_velocity", F_AudioEmitterVelocity, 4},
    {"audio_system", F_AudioSystem, 0},
    {"audio_emitter_create", F_AudioEmitterCreate, 0},
    {"audio_emitter_free", F_AudioEmitterFree, 1},
    {"audio_play_sound", F_AudioPlaySound, 3},
    {"audio_play_sound_on", F_AudioPlaySoundOn, 4},
    {"audio_play_sound_at", F_AudioPlaySoundAt, 9},
    {"audio_falloff_set_model", F_AudioFalloffSetModel, 1},
    {"audio_stop_sound", F_AudioStopSound, 1},
    {"audio_pause_sound", F_AudioPauseSound, 1},
    {"audio_resume_sound", F_AudioResumeSound, 1},
    {"audio_pause_all", F_AudioPauseAll, 0},
    {"audio_resume_all", F_AudioResumeAll, 0},
    {"audio_is_playing", F_AudioIsPlaying, 1},
    {"audio_is_paused", F_AudioIsPaused, 1},
    {"audio_exists", F_AudioExists, 1},
    {"audio_system_is_available", F_AudioSystemIsAvailable, 0},
    {"audio_sound_is_playable", F_AudioSoundIsPlayable, 1},
    {"audio_master_gain", F_AudioMasterGain, 1},
    {"audio_emitter_exists", F_AudioEmitterExists, 1},
    {"audio_get_type", F_AudioGetType, 1},
    {"audio_emitter_gain", F_AudioEmitterGain, 2},
    {"audio_emitter_pitch", F_AudioEmitterPitch, 2},
    {"audio_emitter_falloff", F_AudioEmitterFalloff, 4},
    {"audio_channel_num", F_AudioChannelNum, 1},
    {"audio_play_music", F_AudioPlayMusic, 2},
    {"audio_stop_music", F_AudioStopMusic, 0},
    {"audio_pause_music", F_AudioPauseMusic, 0},
    {"audio_resume_music", F_AudioResumeMusic, 0},
    {"audio_music_is_playing", F_AudioMusicIsPlaying, 0},
    {"audio_music_gain", F_AudioMusicGain, 2},
    {"audio_sound_gain", F_AudioSoundGain, 3},
    {"audio_sound_pitch", F_AudioSoundPitch, 2},
    {"audio_stop_all", F_AudioStopAll, 0},
    {"audio_sound_length", F_AudioSoundLength, 1},
    {"audio_emitter_get_gain", F_AudioEmitterGetGain, 1},
    {"audio_emitter_get_pitch", F_AudioEmitterGetPitch, 1},
    {"audio_emitter_get_x", F_AudioEmitterGetPosition<0>, 1},
    {"audio_emitter_get_y", F_AudioEmitterGetPosition<1>, 1},
    {"audio_emitter_get_z", F_AudioEmitterGetPosition<2>, 1},
    {"audio_emitter_get_vx", F_AudioEmitterGetVelocity<0>, 1},
    {"audio_emitter_get_vy", F_AudioEmitterGetVelocity<1>, 1},
    {"audio_emitter_get_vz", F_AudioEmitterGetVelocity<2>, 1},
    {"audio_listener_set_position", F_AudioListenerSetPosition, 4},
    {"audio_listener_set_velocity", F_AudioListenerSetVelocity, 4},
    {"audio_listener_set_orientation", F_AudioListenerSetOrientation, 7},
    {"audio_listener_get_data", F_AudioListenerGetData, 1},
    {"audio_set_master_gain", F_AudioSetMasterGain, 2},
    {"audio_get_master_gain", F_AudioGetMasterGain, 1},
    {"audio_sound_get_gain", F_AudioSoundGetGain, 1},
    {"audio_sound_get_pitch", F_AudioSoundGetPitch, 1},
    {"audio_get_name", F_AudioGetName, 1},
    {"audio_sound_set_track_position", F_AudioSoundSetTrackPosition, 2},
    {"audio_sound_get_track_position", F_AudioSoundGetTrackPosition, 1},
    {"audio_group_load", F_AudioGroupLoad, 1},
    {"audio_group_unload", F_AudioGroupUnload, 1},
    {"audio_group_is_loaded", F_AudioGroupIsLoaded, 1},
    {"audio_group_load_progress", F_AudioGroupLoadProgress, 1},
    {"audio_group_name", F_AudioGroupName, 1},
    {"audio_group_stop_all", F_AudioGroupStopAll, 1},
    {"audio_group_set_gain", F_AudioGroupSetGain, 3},
    {"audio_create_buffer_sound", F_AudioCreateBufferSound, 6},
    {"audio_free_buffer_sound", F_AudioFreeBufferSound, 1},
    {"audio_create_play_queue", F_AudioCreatePlayQueue, 3},
    {"audio_free_play_queue", F_AudioFreePlayQueue, 1},
    {"audio_queue_sound", F_AudioQueueSound, 4},
    {"audio_start_recording", F_AudioStartRecording, 1},
    {"audio_stop_recording", F_AudioStopRecording, 1},
    {"audio_get_recorder_count", F_AudioGetRecorderCount, 0},
    {"audio_get_recorder_info", F_AudioGetRecorderInfo, 1},
    {"audio_sound_get_listener_mask", F_AudioSoundGetListenerMask, 1},
    {"audio_sound_set_listener_mask", F_AudioSoundSetListenerMask, 2},
    {"audio_emitter_get_listener_mask", F_AudioEmitterGetListenerMask, 1},
    {"audio_emitter_set_listener_mask", F_AudioEmitterSetListenerMask, 2},
    {"audio_get_listener_mask", F_AudioGetListenerMask, 0},
    {"audio_set_listener_mask", F_AudioSetListenerMask, 1},
    {"audio_get_listener_info", F_AudioGetListenerInfo, 1},
    {"audio_get_listener_count", F_AudioGetListenerCount, 0},
    {"audio_create_sync_group", F_AudioCreateSyncGroup, 1},
    {"audio_destroy_sync_group", F_AudioDestroySyncGroup, 1},
    {"audio_play_in_sync_group", F_AudioPlayInSyncGroup, 4},
    {"audio_start_sync_group", F_AudioStartSyncGroup, 1},
    {"audio_pause_sync_group", F_AudioPauseSyncGroup, 1},
    {"audio_resume_sync_group", F_AudioResumeSyncGroup, 1},
    {"audio_stop_sync_group", F_AudioStopSyncGroup, 1},
    {"audio_sync_group_get_track_pos", F_AudioSyncGroupGetTrackPos, 1},
    {"audio_sync_group_debug", F_AudioSyncGroupDebug, 1},
    {"audio_sync_group_is_playing", F_AudioSyncGroupIsPlaying, 1},
    {"audio_create_stream", F_AudioCreateStream, 1},
    {"audio_destroy_stream", F_AudioDestroyStream, 1},
    {"audio_debug", F_AudioDebug, 1},
};

}  // namespace

// The one name here that other files can reach; the functions and rows sit in an unnamed
// namespace. A const at namespace scope is private to its file unless it was declared extern
// before, so the declaration in the header has to stay.
const BuiltinTable Audio_Builtins = kRows;
