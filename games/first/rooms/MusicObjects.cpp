// The objects rooms place to control music and ambience: the home town's opening and loop, the
// apartment's rain, the electric hum that follows the dash form, and the room-end objects that stop
// sounds and put back the pitches rooms changed.
#include "Files/Object/Function_Instance.h"
#include "games/first/rooms/RoomCode.h"

using namespace firstgame;

void zsl_Object_musicStopper_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_musicStopper_Other_5");
    frame.SetLine(1);
    StopAllSounds(self, other);
}

void zsl_Object_cavePitch_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cavePitch_Other_5");
    frame.SetLine(1);
    SetPitch(self, other, 43, 1);
}

// The opening once per creation; the loop once neither plays.
void zsl_Object_homeTownMusic_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_homeTownMusic_Create_0");
    frame.SetLine(1);
    PlaySoundAt100(self, other, 41, false);
}

void zsl_Object_homeTownMusic_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_homeTownMusic_Step_0");
    frame.SetLine(1);
    if (!SoundPlaying(self, other, 41) && !SoundPlaying(self, other, 42)) PlaySoundAt100(self, other, 42, true);
}

void zsl_Object_rainSoundEnd_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSoundEnd_Other_5");
    frame.SetLine(1);
    StopSound(self, other, 49);
    frame.SetLine(2);
    SetPitch(self, other, 49, 1);
}

// Heavy rain outside: the indoor rain loop, held at a low pitch.
void zsl_Object_apartRainSound_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartRainSound_Step_0");
    frame.SetLine(1);
    if (!Equal(Global(VAR_rainSeed), Real(2))) return;
    frame.SetLine(2);
    if (!SoundPlaying(self, other, 49)) PlaySoundAt100(self, other, 49, true);
    frame.SetLine(3);
    SetPitch(self, other, 49, 0.3);
}

void zsl_Object_electricSound_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_electricSound_Step_0");
    frame.SetLine(1);
    if (ZSL_instance_exists(self, other, obj::dashObject)) {
        frame.SetLine(2);
        if (!SoundPlaying(self, other, 45)) PlaySoundAt100(self, other, 45, true);
        return;
    }
    frame.SetLine(3);
    StopSound(self, other, 45);
}

void zsl_Object_pitchNormalise_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_pitchNormalise_Other_5");
    int32_t line = 1;
    for (double sound : {43, 44, 45, 46, 47}) {
        frame.SetLine(line++);
        SetPitch(self, other, sound, 1);
    }
}

// The water drip's create, step and room-end events are empty: it has no effect.
void zsl_Object_sfx_waterDrip_Create_0(CInstance*, CInstance*) {}
void zsl_Object_sfx_waterDrip_Step_0(CInstance*, CInstance*) {}
void zsl_Object_sfx_waterDrip_Other_5(CInstance*, CInstance*) {}
