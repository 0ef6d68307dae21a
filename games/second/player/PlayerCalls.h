#pragma once
// Small call shapes that the player's, camera's, picture's, save point's and menus' code repeats:
// each is one statement of the game's source written through the runner's built-ins.

#include "Files/Variable/Variable_BuiltIn.h"
#include "games/second/GameCode.h"

namespace secondgame {
namespace calls {

inline double Num(const ScriptValue& value) { return ScriptValue_ToReal(value); }

// alarm_set(alarm, steps);
inline void Alarm(CInstance* self, CInstance* other, double alarm, double steps) {
    Local index = Real(alarm), time = Real(steps), ignored;
    Call(self, other, FN_alarm_set, &ignored, {&index, &time});
}

// lerp(a, b, amount)
inline ScriptValue Lerp(CInstance* self, CInstance* other, const ScriptValue& a, double b, double amount) {
    Local from = a, to = Real(b), t = Real(amount), eased;
    Call(self, other, FN_lerp, &eased, {&from, &to, &t});
    return eased;
}
inline ScriptValue Lerp(CInstance* self, CInstance* other, const ScriptValue& a, const ScriptValue& b, double amount) {
    Local from = a, to = b, t = Real(amount), eased;
    Call(self, other, FN_lerp, &eased, {&from, &to, &t});
    return eased;
}

// decimalRound(value, places)
inline ScriptValue DecimalRound(CInstance* self, CInstance* other, const ScriptValue& value, double places) {
    Local v = value, p = Real(places), rounded;
    ScriptValue* arguments[] = {&v, &p};
    zsl_Script_decimalRound(self, other, &rounded, 2, arguments);
    return rounded;
}

// view_camera[0], read afresh.
inline ScriptValue ViewCamera(CInstance* self) {
    ScriptValue camera;
    Variable_GetValue(self, g_tableNameEntries[BV_view_camera].slot, 0, &camera);
    return camera;
}

// place_meeting(x, y, target) at the instance's own position.
inline bool MeetingHere(CInstance* self, CInstance* other, const ScriptValue& target) {
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), object = target, meeting;
    Call(self, other, FN_place_meeting, &meeting, {&x, &y, &object});
    return Truth(meeting);
}

// audio_is_playing(sound)
inline bool Playing(CInstance* self, CInstance* other, const ScriptValue& sound) {
    Local s = sound, playing;
    Call(self, other, FN_audio_is_playing, &playing, {&s});
    return Truth(playing);
}

// audio_play_sound(sound, 1, loop);
inline void PlaySound(CInstance* self, CInstance* other, const ScriptValue& sound, bool loop) {
    Local s = sound, priority = Real(1), looping = Real(loop ? 1 : 0), voice;
    Call(self, other, FN_audio_play_sound, &voice, {&s, &priority, &looping});
}

// room_goto(target);
inline void RoomGoto(CInstance* self, CInstance* other, const ScriptValue& target) {
    Local r = target, ignored;
    Call(self, other, FN_room_goto, &ignored, {&r});
}

// save();
inline void Save(CInstance* self, CInstance* other) {
    Local ignored;
    zsl_Script_save(self, other, &ignored, 0, nullptr);
}

}  // namespace calls

// Drops the post-process objects' record of the surfaces they made: every load starts without one.
void ForgetGlowSurfaces();
// The same for the backdrops' surfaces.
void ForgetBackdropSurfaces();

}  // namespace secondgame
