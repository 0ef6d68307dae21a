// The legacy sound built-ins and the CD built-ins with MCI_command. Their engines (the legacy sound
// system, CD audio) are not built yet: each name has its place and a body that leaves the result
// undefined.
#include "Files/Code/ScriptValue.h"
#include "Files/Sound/Function_Sound.h"

namespace {

// One body per name, so that every name keeps a function of its own.
template <int>
void Unbuilt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

#define ROW(name, count) BuiltinRow{name, Unbuilt<__COUNTER__>, count}

const BuiltinRow kLegacyRows[] = {
    ROW("sound_play", 1), ROW("sound_loop", 1), ROW("sound_stop", 1), ROW("sound_stop_all", 0),
    ROW("sound_isplaying", 1), ROW("sound_volume", 2), ROW("sound_fade", 3), ROW("sound_pan", 2),
    ROW("sound_background_tempo", 1), ROW("sound_global_volume", 1), ROW("sound_set_search_directory", 1),
    ROW("sound_effect_set", 2), ROW("sound_effect_chorus", 8), ROW("sound_effect_compressor", 7),
    ROW("sound_effect_echo", 6), ROW("sound_effect_flanger", 8), ROW("sound_effect_gargle", 3),
    ROW("sound_effect_equalizer", 4), ROW("sound_effect_reverb", 5), ROW("sound_3d_set_sound_position", 4),
    ROW("sound_3d_set_sound_velocity", 4), ROW("sound_3d_set_sound_distance", 3),
    ROW("sound_3d_set_sound_cone", 7),
};

const BuiltinRow kCdRows[] = {
    ROW("cd_init", 0), ROW("cd_present", 0), ROW("cd_number", 0), ROW("cd_playing", 0), ROW("cd_paused", 0),
    ROW("cd_track", 0), ROW("cd_length", 0), ROW("cd_track_length", 1), ROW("cd_position", 0),
    ROW("cd_track_position", 0), ROW("cd_play", 2), ROW("cd_stop", 0), ROW("cd_pause", 0), ROW("cd_resume", 0),
    ROW("cd_set_position", 1), ROW("cd_set_track_position", 1), ROW("cd_open_door", 0), ROW("cd_close_door", 0),
    ROW("MCI_command", 1),
};

#undef ROW

}  // namespace

const BuiltinTable SoundLegacy_Builtins = kLegacyRows;
const BuiltinTable Cd_Builtins = kCdRows;
