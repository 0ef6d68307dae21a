// The first room's creation code: the pitch of seven sounds for the whole run, the random seed,
// then on to the main menu.
#include "games/second/GameCode.h"

namespace secondgame {

// audio_sound_pitch(1, 0.5); ... audio_sound_pitch(18, 0.25); randomize(); room_goto(1);
void zsl_Room_room_init_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_room_init_Create");
    static const double pitches[][2] = {{1, 0.5}, {3, 1}, {2, 1}, {16, 0.5}, {15, 1}, {6, 1}, {18, 0.25}};
    int32_t line = 1;
    Local ignored;
    for (const auto& pitch : pitches) {
        frame.SetLine(line++);
        Local sound = Real(pitch[0]), value = Real(pitch[1]);
        Call(self, other, FN_audio_sound_pitch, &ignored, {&sound, &value});
    }
    frame.SetLine(line++);
    Call(self, other, FN_randomize, &ignored);
    frame.SetLine(line);
    Local menu = Real(room::room_mainMenu);
    Call(self, other, FN_room_goto, &ignored, {&menu});
}

}  // namespace secondgame
