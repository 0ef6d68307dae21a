// The teaser room's music sources: children of the music source whose alarm, destroy and room-end
// events play and stop their sound; each create sets its own scale, sound and falloff.
#include "games/second/world/WorldCode.h"

namespace secondgame {

using namespace world;

namespace {

// image_xscale = image_yscale = scale; soundId = sound; soundEmitter = audio_emitter_create();
// audio_emitter_position(soundEmitter, x, y, 0); audio_falloff_set_model(5);
// audio_emitter_falloff(soundEmitter, 8 * image_xscale, 9 * image_xscale, 6); alarm_set(0, 1);
void CreateSource(CInstance* self, CInstance* other, const char* name, double scale, double sound) {
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    SetBuiltin(self, BV_image_xscale, Real(scale));
    SetBuiltin(self, BV_image_yscale, Real(scale));
    frame.SetLine(2);
    Slot(self, VAR_soundId) = Real(sound);
    frame.SetLine(3);
    Local emitter;
    Call(self, other, FN_audio_emitter_create, &emitter);
    Slot(self, VAR_soundEmitter) = emitter;
    frame.SetLine(4);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), z = Real(0), ignored;
    Call(self, other, FN_audio_emitter_position, &ignored, {&Slot(self, VAR_soundEmitter), &x, &y, &z});
    frame.SetLine(5);
    Local model = Real(5);
    Call(self, other, FN_audio_falloff_set_model, &ignored, {&model});
    frame.SetLine(6);
    Local xscale = GetBuiltin(self, BV_image_xscale);
    Local reference = ScriptValue_IntMul(8, xscale), maximum = ScriptValue_IntMul(9, xscale), factor = Real(6);
    Call(self, other, FN_audio_emitter_falloff, &ignored,
         {&Slot(self, VAR_soundEmitter), &reference, &maximum, &factor});
    frame.SetLine(7);
    SetAlarm(self, other, 0, Real(1));
}

}  // namespace

void zsl_Object_tamselMus_Create_0(CInstance* self, CInstance* other) {
    CreateSource(self, other, "zsl_Object_tamselMus_Create_0", 64, 25);
}

void zsl_Object_tamselLightMus_Create_0(CInstance* self, CInstance* other) {
    CreateSource(self, other, "zsl_Object_tamselLightMus_Create_0", 64, 26);
}

void zsl_Object_vorskMus_Create_0(CInstance* self, CInstance* other) {
    CreateSource(self, other, "zsl_Object_vorskMus_Create_0", 128, 27);
}

// x = tamsel.x; y = tamsel.y;
void zsl_Object_tamselMus_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_tamselMus_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::tamsel, BV_x));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::tamsel, BV_y));
}

}  // namespace secondgame
