// The CD built-ins and MCI_command of the "Sound.." group; they work whichever sound system the
// game uses, and -noaudio does not stop them.
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Sound/CD_Audio.h"
#include "Files/Sound/Function_Sound.h"

namespace {

using Args = ScriptValue*;

// Adapts the CD functions to the signature that the built-in table needs. An operation without
// arguments is given as a template parameter to one of three wrappers, chosen by what it returns:
// nothing, a flag or a number. Operations with arguments have small functions of their own.
// Nothing here checks the -noaudio switch.
template <void (*kOperation)()>
void Command(ScriptValue&, CInstance*, CInstance*, int, Args) {
    kOperation();
}
template <bool (*kQuery)()>
void Truth(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetBool(result, kQuery());
}
template <int32_t (*kQuery)()>
void Number(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetReal(result, kQuery());
}

void F_CdTrackLength(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // The track number goes on unchecked; the tests show that 0 and a track past the disc both
    // give 0.
    Result_SetReal(result, CD_TrackLength(VLGetInt32(args, 0)));
}
void F_CdPlay(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    // Converted in its own statement so that the first track is read before the last; inside one
    // call the order would be open.
    const int32_t first = VLGetInt32(args, 0);
    CD_Play(first, VLGetInt32(args, 1));
}
void F_CdSetPosition(ScriptValue&, CInstance*, CInstance*, int, Args args) { CD_SetPosition(VLGetInt32(args, 0)); }
void F_CdSetTrackPosition(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    CD_SetTrackPosition(VLGetInt32(args, 0));
}
void F_MciCommand(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // The text is handed over whole, and a command without a reply gives an empty string, not
    // undefined.
    Result_SetString(result, MCI_Command(VLGetString(args, 0)));
}

// Naming an operation in a row creates its wrapper. Rows using Command leave result undefined.
const BuiltinRow kCdRows[] = {
    {"cd_init", Command<CD_Init>, 0},
    {"cd_present", Truth<CD_Present>, 0},
    {"cd_number", Number<CD_Number>, 0},
    {"cd_playing", Truth<CD_Playing>, 0},
    {"cd_paused", Truth<CD_Paused>, 0},
    {"cd_track", Number<CD_Track>, 0},
    {"cd_length", Number<CD_Length>, 0},
    {"cd_track_length", F_CdTrackLength, 1},
    {"cd_position", Number<CD_Position>, 0},
    {"cd_track_position", Number<CD_TrackPosition>, 0},
    {"cd_play", F_CdPlay, 2},
    {"cd_stop", Command<CD_Stop>, 0},
    {"cd_pause", Command<CD_Pause>, 0},
    {"cd_resume", Command<CD_Resume>, 0},
    {"cd_set_position", F_CdSetPosition, 1},
    {"cd_set_track_position", F_CdSetTrackPosition, 1},
    {"cd_open_door", Command<CD_OpenDoor>, 0},
    {"cd_close_door", Command<CD_CloseDoor>, 0},
    {"MCI_command", F_MciCommand, 1},
};

}  // namespace

const BuiltinTable Cd_Builtins = kCdRows;
