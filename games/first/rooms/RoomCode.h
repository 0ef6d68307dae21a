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

// What the hub rooms' creation code shares: doors given their target, the darkness of a room's light
// controller, and the four ways a room treats its music.
#include "games/first/GameCode.h"

namespace firstgame::rooms {

// targetroom = room; targetX = x; targetY = y;
inline void Door(CInstance* self, DebugFrameGuard& frame, double room, double x, double y) {
    frame.SetLine(1);
    Slot(self, VAR_targetroom) = Real(room);
    frame.SetLine(2);
    Slot(self, VAR_targetX) = Real(x);
    frame.SetLine(3);
    Slot(self, VAR_targetY) = Real(y);
}

// audio_stop_sound(s) is firstgame::StopSound above.

// audio_play_sound(s, 100, true);
inline void PlayLooping(CInstance* self, CInstance* other, double sound) {
    Local id = Real(sound), priority = Real(100), loop = Real(1), voice;
    Call(self, other, FN_audio_play_sound, &voice, {&id, &priority, &loop});
}

// if (!audio_is_playing(s)) audio_play_sound(s, 100, true);
inline void StartIfSilent(CInstance* self, CInstance* other, double sound) {
    Local id = Real(sound), playing;
    Call(self, other, FN_audio_is_playing, &playing, {&id});
    if (!Truth(playing)) PlayLooping(self, other, sound);
}

// audio_stop_all();
inline void StopAll(CInstance* self, CInstance* other) {
    Local ignored;
    Call(self, other, FN_audio_stop_all, &ignored);
}

// with (velmari) { path_scale = 1; image_xscale = 1; image_yscale = 1; }
inline void PlayerToNormalSize(CInstance* self, CInstance* other) {
    WithIterator_Run(self, other, obj::velmari, [&] {
        SetBuiltin(self, BV_path_scale, Real(1));
        SetBuiltin(self, BV_image_xscale, Real(1));
        SetBuiltin(self, BV_image_yscale, Real(1));
    });
}

}  // namespace firstgame::rooms

// An instance's creation code that makes it a door to a room at a position.
#define FIRST_ROOM_DOOR(room, n, target, x, y)                                 \
    void zsl_RoomCC_##room##_##n##_Create(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_RoomCC_" #room "_" #n "_Create");           \
        firstgame::rooms::Door(self, frame, target, x, y);                     \
    }

// An instance's creation code that sets the darkness of the room's light controller.
#define FIRST_ROOM_DARKNESS(room, n, value)                                             \
    void zsl_RoomCC_##room##_##n##_Create(CInstance* self, CInstance* other) {          \
        DebugFrameGuard frame("zsl_RoomCC_" #room "_" #n "_Create");                    \
        frame.SetLine(1);                                                               \
        firstgame::Slot(self, firstgame::VAR_Blackness_Value) = firstgame::Real(value); \
    }

// An instance's creation code that gives it a sprite.
#define FIRST_ROOM_SPRITE(room, n, sprite)                                                \
    void zsl_RoomCC_##room##_##n##_Create(CInstance* self, CInstance* other) {            \
        DebugFrameGuard frame("zsl_RoomCC_" #room "_" #n "_Create");                      \
        frame.SetLine(1);                                                                 \
        firstgame::SetBuiltin(self, firstgame::BV_sprite_index, firstgame::Real(sprite)); \
    }

// One game variable of the instance set to a real.
#define FIRST_ROOM_SLOT(roomName, n, slot, value)                            \
    void zsl_RoomCC_##roomName##_##n##_Create(CInstance* self, CInstance*) { \
        DebugFrameGuard frame("zsl_RoomCC_" #roomName "_" #n "_Create");     \
        frame.SetLine(1);                                                    \
        firstgame::Slot(self, firstgame::slot) = firstgame::Real(value);     \
    }

// Blackness_Value = value;
#define FIRST_ROOM_LIGHT(roomName, n, value) FIRST_ROOM_SLOT(roomName, n, VAR_Blackness_Value, value)
