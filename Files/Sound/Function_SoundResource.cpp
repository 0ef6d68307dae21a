// The sound family of the resource group. The queries answer from the audio core's assets when the
// game uses the new audio system and from the legacy sound table otherwise; the calls that add,
// change or delete sounds act on the legacy table only and do nothing under the new system.
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Function_Sound.h"
#include "Files/Sound/Sound_Main.h"

namespace {

using Args = ScriptValue*;

// Both arms take the same index, but it is looked up in a different table: under the new system it
// is an audio asset, otherwise a legacy sound. The same function serves sound_name and
// sound_get_name.
void F_SoundName(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t index = VLGetInt32(args, 0);
    Result_SetString(result, Audio_IsNewSystem() ? Audio_GetName(index) : Sound_GetName(index));
}

void F_SoundExists(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t index = VLGetInt32(args, 0);
    Result_SetBool(result, Audio_IsNewSystem() ? Audio_Exists(index) : Sound_Exists(index));
}

// Reads the legacy table under either system; -1 means that the index has no sound there.
void F_SoundGetKind(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const CSound* sound = Sound_Get(VLGetInt32(args, 0));
    Result_SetReal(result, sound ? sound->kind : -1);
}

// An index without a sound also gives false, so sound_exists is needed to tell the two cases
// apart.
void F_SoundGetPreload(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const CSound* sound = Sound_Get(VLGetInt32(args, 0));
    Result_SetBool(result, sound && sound->preload);
}

// A missing sound is passed over without a report here and in F_SoundRestore, unlike in
// F_SoundDelete.
void F_SoundDiscard(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (Audio_IsNewSystem()) return;
    if (CSound* sound = Sound_Get(VLGetInt32(args, 0))) sound->Discard();
}

void F_SoundRestore(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (Audio_IsNewSystem()) return;
    if (CSound* sound = Sound_Get(VLGetInt32(args, 0))) sound->LoadIntoHardware();
}

void F_SoundAdd(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // Returns before any argument is fetched, so the result is left as the caller set it and
    // argument types go unchecked.
    if (Audio_IsNewSystem()) return;
    const char* fileName = VLGetString(args, 0);
    const int32_t kind = VLGetInt32(args, 1);
    const bool preload = VLGetBool(args, 2);
    Result_SetReal(result, Sound_Add(fileName, kind, preload));
}

void F_SoundReplace(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    if (Audio_IsNewSystem()) return;
    const int32_t index = VLGetInt32(args, 0);
    // The index is checked before the other arguments are read: a missing sound gives false, with
    // no report and no type check of the rest.
    if (!Sound_Exists(index)) {
        Result_SetBool(result, false);
        return;
    }
    const char* fileName = VLGetString(args, 1);
    const int32_t kind = VLGetInt32(args, 2);
    const bool preload = VLGetBool(args, 3);
    Result_SetBool(result, Sound_Replace(index, fileName, kind, preload));
}

// Also registered as audio_delete.
void F_SoundDelete(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    if (Audio_IsNewSystem()) return;
    const int32_t index = VLGetInt32(args, 0);
    if (!Sound_Exists(index)) {
        // The script goes on after this report, so the result still has to be set to false.
        Error_Report("Trying to delete non-existing sound.", false);
        Result_SetBool(result, false);
        return;
    }
    Result_SetBool(result, Sound_Delete(index));
}

// The number is the argument count and must cover the highest index the function fetches:
// F_SoundReplace reads 0 to 3, hence 4.
const BuiltinRow kRows[] = {
    {"sound_name", F_SoundName, 1},
    {"sound_exists", F_SoundExists, 1},
    {"sound_get_name", F_SoundName, 1},
    {"sound_get_kind", F_SoundGetKind, 1},
    {"sound_get_preload", F_SoundGetPreload, 1},
    {"sound_discard", F_SoundDiscard, 1},
    {"sound_restore", F_SoundRestore, 1},
    {"sound_add", F_SoundAdd, 3},
    {"sound_replace", F_SoundReplace, 4},
    {"sound_delete", F_SoundDelete, 1},
    {"audio_delete", F_SoundDelete, 1},
};

}  // namespace

// A const at namespace scope is private to its file by default; the extern declaration in
// Function_Sound.h is what makes this table visible elsewhere.
const BuiltinTable SoundResource_Builtins = kRows;
