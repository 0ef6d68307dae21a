// Positional music: the listener that follows the player (or sits at the view centre inside a
// listening zone) and the music sources, each looping one sound from its own place through an audio
// emitter whose falloff is set by the instance's horizontal scale.
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Shapes.h"
#include "games/second/world/WorldCode.h"

namespace secondgame {

using namespace world;

// audio_listener_orientation(0, 1, 0, 0, 0, 1); follow = 0;
void zsl_Object_audioListener_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_audioListener_Create_0");
    frame.SetLine(1);
    Local zero = Real(0), one = Real(1), ignored;
    Call(self, other, FN_audio_listener_orientation, &ignored, {&zero, &one, &zero, &zero, &zero, &one});
    frame.SetLine(2);
    Slot(self, VAR_follow) = Real(0);
}

// var cx = camera_get_view_x(view_camera[0]), cy = camera_get_view_y(view_camera[0]);
// if (instance_exists(follow)) { x = follow.x; y = follow.y; }
// if (place_meeting(x, y, localAudioListener))
//     audio_listener_position(cx + global.view_width * 0.5, cy + global.view_height * 0.5, 0);
// else audio_listener_position(x, y, 0);
void zsl_Object_audioListener_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_audioListener_Step_0");
    frame.SetLine(1);
    Local cx = ViewX(self, other);
    frame.SetLine(2);
    Local cy = ViewY(self, other);
    frame.SetLine(3);
    const int32_t follow = static_cast<int32_t>(ScriptValue_ToReal(Slot(self, VAR_follow)));
    if (ZSL_instance_exists(self, other, follow)) {
        frame.SetLine(4);
        SetBuiltin(self, BV_x, GetBuiltinOf(follow, BV_x));
        frame.SetLine(5);
        SetBuiltin(self, BV_y, GetBuiltinOf(follow, BV_y));
    }
    frame.SetLine(6);
    Local z = Real(0), ignored;
    if (Meets(self, other, obj::localAudioListener)) {
        frame.SetLine(7);
        Local x = ScriptValue_Add(cx, ScriptValue_Mul(Global(VAR_view_width), Real(0.5)));
        Local y = ScriptValue_Add(cy, ScriptValue_Mul(Global(VAR_view_height), Real(0.5)));
        Call(self, other, FN_audio_listener_position, &ignored, {&x, &y, &z});
    } else {
        frame.SetLine(9);
        Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y);
        Call(self, other, FN_audio_listener_position, &ignored, {&x, &y, &z});
    }
}

// soundId = 1; soundEmitter = audio_emitter_create(); audio_emitter_position(soundEmitter, x, y, 0);
// audio_falloff_set_model(5); audio_emitter_falloff(soundEmitter, 8 * image_xscale, 9 * image_xscale, 6);
// alarm_set(0, 1);
void zsl_Object_musicEmitter_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_musicEmitter_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_soundId) = Real(1);
    frame.SetLine(2);
    Local emitter;
    Call(self, other, FN_audio_emitter_create, &emitter);
    Slot(self, VAR_soundEmitter) = emitter;
    frame.SetLine(3);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), z = Real(0), ignored;
    Call(self, other, FN_audio_emitter_position, &ignored, {&Slot(self, VAR_soundEmitter), &x, &y, &z});
    frame.SetLine(4);
    Local model = Real(5);
    Call(self, other, FN_audio_falloff_set_model, &ignored, {&model});
    frame.SetLine(5);
    Local scale = GetBuiltin(self, BV_image_xscale);
    Local reference = ScriptValue_IntMul(8, scale), maximum = ScriptValue_IntMul(9, scale), factor = Real(6);
    Call(self, other, FN_audio_emitter_falloff, &ignored,
         {&Slot(self, VAR_soundEmitter), &reference, &maximum, &factor});
    frame.SetLine(6);
    SetAlarm(self, other, 0, Real(1));
}

// audio_play_sound_on(soundEmitter, soundId, true, 1);
void zsl_Object_musicEmitter_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_musicEmitter_Alarm_0");
    frame.SetLine(1);
    Local loop = Real(1), priority = Real(1), voice;
    Call(self, other, FN_audio_play_sound_on, &voice,
         {&Slot(self, VAR_soundEmitter), &Slot(self, VAR_soundId), &loop, &priority});
}

namespace {
// audio_stop_sound(soundId): every voice of the sound, whichever source plays it.
void StopSound(CInstance* self, CInstance* other, const char* name) {
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    Local ignored;
    Call(self, other, FN_audio_stop_sound, &ignored, {&Slot(self, VAR_soundId)});
}
}  // namespace

void zsl_Object_musicEmitter_Destroy_0(CInstance* self, CInstance* other) {
    StopSound(self, other, "zsl_Object_musicEmitter_Destroy_0");
}

void zsl_Object_musicEmitter_Other_5(CInstance* self, CInstance* other) {
    StopSound(self, other, "zsl_Object_musicEmitter_Other_5");
}

// draw_self(); draw_point_colour((16 + image_xscale) * 0.5, (16 + image_yscale) * 0.5, 255);
void zsl_Object_musicEmitter_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_musicEmitter_Draw_0");
    frame.SetLine(1);
    Draw_Self(self);
    frame.SetLine(2);
    const double xscale = ScriptValue_ToReal(GetBuiltin(self, BV_image_xscale));
    const double yscale = ScriptValue_ToReal(GetBuiltin(self, BV_image_yscale));
    Draw_PointColour(static_cast<float>((16 + xscale) * 0.5), static_cast<float>((16 + yscale) * 0.5), 255);
}

}  // namespace secondgame
