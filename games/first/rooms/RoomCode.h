#pragma once
// Small statements the rooms' creation code is made of.

#include "games/first/GameCode.h"

namespace firstgame {

// A door's way: the room it leads to and where the player arrives there.
inline void SetDoor(CInstance* self, double room, double x, double y) {
    Slot(self, VAR_targetroom) = Real(room);
    Slot(self, VAR_targetX) = Real(x);
    Slot(self, VAR_targetY) = Real(y);
}

inline bool SoundPlaying(CInstance* self, CInstance* other, double sound) {
    Local id = Real(sound), playing;
    Call(self, other, FN_audio_is_playing, &playing, {&id});
    return Truth(playing);
}

// audio_play_sound(sound, 100, loop).
inline void PlaySoundAt100(CInstance* self, CInstance* other, double sound, bool loop) {
    Local id = Real(sound), priority = Real(100), looping = Real(loop ? 1 : 0), voice;
    Call(self, other, FN_audio_play_sound, &voice, {&id, &priority, &looping});
}

inline void StartLoopIfSilent(CInstance* self, CInstance* other, double sound) {
    if (!SoundPlaying(self, other, sound)) PlaySoundAt100(self, other, sound, true);
}

inline void StopSound(CInstance* self, CInstance* other, double sound) {
    Local id = Real(sound), ignored;
    Call(self, other, FN_audio_stop_sound, &ignored, {&id});
}

inline void StopAllSounds(CInstance* self, CInstance* other) {
    Local ignored;
    Call(self, other, FN_audio_stop_all, &ignored);
}

inline void SetPitch(CInstance* self, CInstance* other, double sound, double pitch) {
    Local id = Real(sound), p = Real(pitch), ignored;
    Call(self, other, FN_audio_sound_pitch, &ignored, {&id, &p});
}

// Every player instance at (x, y), x first.
inline void PutPlayer(double x, double y) {
    SetBuiltinOn(obj::velmari, BV_x, Real(x));
    SetBuiltinOn(obj::velmari, BV_y, Real(y));
}

// velmari.layer = layer_get_id("Instances");
inline void PlayerOnInstancesLayer(CInstance* self, CInstance* other) {
    Local name = Text("Instances"), layer;
    Call(self, other, FN_layer_get_id, &layer, {&name});
    SetBuiltinOn(obj::velmari, BV_layer, layer);
}

}  // namespace firstgame
