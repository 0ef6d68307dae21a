// The sound family of the resource group. The legacy sound system is not built: the names that
// only ask about a sound answer from the audio core's table of sounds; the others have their place
// and a body that leaves the result undefined.
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Function_Sound.h"

namespace {

template <int>
void Unbuilt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

#define UNBUILT(name, count) BuiltinRow{name, Unbuilt<__COUNTER__>, count}

bool IsSound(int32_t index) { return index >= 0 && index < Audio_GetCount() && Audio_GetNameAt(index) != nullptr; }

void F_SoundName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t index = VLGetInt32(args, 0);
    Result_SetString(result, IsSound(index) ? Audio_GetNameAt(index) : "");
}

void F_SoundExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, IsSound(VLGetInt32(args, 0)));
}

const BuiltinRow kRows[] = {
    {"sound_name", F_SoundName, 1},
    {"sound_exists", F_SoundExists, 1},
    {"sound_get_name", F_SoundName, 1},
    UNBUILT("sound_get_kind", 1),
    UNBUILT("sound_get_preload", 1),
    UNBUILT("sound_discard", 1),
    UNBUILT("sound_restore", 1),
    UNBUILT("sound_add", 3),
    UNBUILT("sound_replace", 4),
    UNBUILT("sound_delete", 1),
    UNBUILT("audio_delete", 1),
};

}  // namespace

const BuiltinTable SoundResource_Builtins = kRows;
