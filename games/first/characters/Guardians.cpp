// The guardians that hunt a player in an ability form (the restaurant's and the city's), the figure
// that bounces off walls in the eight compass directions, the swimming eel, the crows and the
// umbrella ghost that shows only in the lantern's darkness.
#include <cmath>

#include "Files/Object/Function_Instance.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Support/Support_Math.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kColdStorage = 73;
constexpr double kAlarmCall = 66, kRestaurantLoop = 67, kCityChase = 30, kCrowCall = 68;

double CompassDirection() { return ChooseReal({135, 90, 45, 180, 0, 225, 270, 315}); }

// image_angle += 0.5; if (image_angle >= 360) image_angle = 0;
void Spin(CInstance* self) {
    Set(self, BV_image_angle, Get(self, BV_image_angle) + 0.5);
    if (!Less(GetBuiltin(self, BV_image_angle), Real(360))) Set(self, BV_image_angle, 0);
}

// speed += step; move_towards_point(velmari.x, velmari.y, speed);
void Hunt(CInstance* self, CInstance* other, double step) {
    Set(self, BV_speed, Get(self, BV_speed) + step);
    CallReal(self, other, FN_move_towards_point, {PlayerGet(BV_x), PlayerGet(BV_y), Get(self, BV_speed)});
}

// The caught player in an ability form goes to the cold storage room.
void Caught(CInstance* self, CInstance* other) {
    if (Truth(Global(VAR_action))) CallReal(self, other, FN_room_goto, {kColdStorage});
}

}  // namespace

// hspeed = 6; vspeed = 6; alarm_set(0, 30);
void zsl_Object_npc_orvelle_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_orvelle_Create_0");
    frame.SetLine(1);
    Set(self, BV_hspeed, 6);
    frame.SetLine(2);
    Set(self, BV_vspeed, 6);
    frame.SetLine(3);
    AlarmSet(self, other, 0, 30);
}

void zsl_Object_npc_orvelle_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_orvelle_Alarm_0");
    frame.SetLine(1);
    Set(self, BV_direction, CompassDirection());
}

void zsl_Object_npc_orvelle_Collision_357fa790_27ca_4b38_8326_6991c7913898(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_orvelle_Collision_357fa790_27ca_4b38_8326_6991c7913898");
    frame.SetLine(1);
    Set(self, BV_direction, CompassDirection());
}

// speed = 0; audioStop = 0;
void zsl_Object_restaurantRobotGuardian_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_restaurantRobotGuardian_Create_0");
    frame.SetLine(1);
    Set(self, BV_speed, 0);
    frame.SetLine(2);
    Slot(self, VAR_audioStop) = Real(0);
}

// Turns; hunts a player in an ability form, changing the sounds once a life; stands otherwise.
void zsl_Object_restaurantRobotGuardian_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_restaurantRobotGuardian_Step_0");
    frame.SetLine(1);
    Spin(self);
    frame.SetLine(2);
    if (!Truth(Global(VAR_action))) {
        frame.SetLine(7);
        Set(self, BV_speed, 0);
        return;
    }
    frame.SetLine(3);
    Hunt(self, other, 0.01);
    frame.SetLine(4);
    if (!Truth(Slot(self, VAR_audioStop))) {
        StopAllSounds(self, other);
        PlaySound(self, other, kAlarmCall, false);
        PlaySound(self, other, kRestaurantLoop, true);
        frame.SetLine(5);
        Set(self, BV_image_angle, Get(self, BV_image_angle) + Get(self, BV_speed) * 2);
    }
    frame.SetLine(6);
    Slot(self, VAR_audioStop) = Real(1);
}

void zsl_Object_restaurantRobotGuardian_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b(CInstance* self,
                                                                                       CInstance* other) {
    DebugFrameGuard frame("zsl_Object_restaurantRobotGuardian_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b");
    frame.SetLine(1);
    Caught(self, other);
}

// speed = 0.5; audioStop = 0; direction = choose(0, 90, 180, 270); alarm_set(1, 1200);
void zsl_Object_cityGuardian_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cityGuardian_Create_0");
    frame.SetLine(1);
    Set(self, BV_speed, 0.5);
    frame.SetLine(2);
    Slot(self, VAR_audioStop) = Real(0);
    frame.SetLine(3);
    Set(self, BV_direction, ChooseReal({0, 90, 180, 270}));
    frame.SetLine(4);
    AlarmSet(self, other, 1, 1200);
}

// if (!audio_is_playing(30)) audio_play_sound(30, 100, true);
void zsl_Object_cityGuardian_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cityGuardian_Alarm_0");
    frame.SetLine(1);
    if (!SoundPlaying(self, other, kCityChase)) PlaySound(self, other, kCityChase, true);
}

void zsl_Object_cityGuardian_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cityGuardian_Alarm_1");
    frame.SetLine(1);
    Set(self, BV_direction, ChooseReal({0, 90, 180, 270}));
}

// Spins; hunts a player in an ability form; the first hunting step silences everything, calls
// twice and arms the chase music.
void zsl_Object_cityGuardian_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cityGuardian_Step_0");
    frame.SetLine(1);
    Spin(self);
    frame.SetLine(2);
    if (!Truth(Global(VAR_action))) return;
    frame.SetLine(3);
    Hunt(self, other, 0.001);
    frame.SetLine(4);
    if (!Truth(Slot(self, VAR_audioStop))) {
        StopAllSounds(self, other);
        if (!SoundPlaying(self, other, kAlarmCall)) {
            PlaySound(self, other, kAlarmCall, false);
            AlarmSet(self, other, 0, 40);
        }
        frame.SetLine(5);
        PlaySound(self, other, kAlarmCall, false);
        Set(self, BV_image_angle, Get(self, BV_image_angle) + Get(self, BV_speed) * 2);
    }
    frame.SetLine(6);
    Slot(self, VAR_audioStop) = Real(1);
}

void zsl_Object_cityGuardian_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cityGuardian_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b");
    frame.SetLine(1);
    Caught(self, other);
}

// direction = (direction + 180) mod 360;
void zsl_Object_cityGuardian_Other_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cityGuardian_Other_1");
    frame.SetLine(1);
    Set(self, BV_direction, std::fmod(Get(self, BV_direction) + 180, 360));
}

void zsl_Object_npc_eel_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_eel_Create_0");
    frame.SetLine(1);
    Set(self, BV_speed, -2);
}

// A stroke backwards at full speed each time the animation passes frame 0; between strokes it
// slows, stops and drifts forwards.
void zsl_Object_npc_eel_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_eel_Step_0");
    frame.SetLine(1);
    if (Equal(GetBuiltin(self, BV_image_index), Real(0)) && Less(Real(-2), GetBuiltin(self, BV_speed))) {
        Set(self, BV_speed, -2);
    }
    frame.SetLine(2);
    if (Less(Real(0), GetBuiltin(self, BV_image_index)) && !Truth(GetBuiltin(self, BV_speed))) {
        Set(self, BV_speed, Get(self, BV_speed) + 0.02);
    }
    frame.SetLine(3);
    SetBuiltin(self, BV_direction, GetBuiltin(self, BV_image_angle));
}

// x = random_range(0, room_width); y = random_range(0, room_height);
void zsl_Object_npc_eel_Other_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_eel_Other_0");
    frame.SetLine(1);
    Set(self, BV_x, Math_RandomRange(0, Get(self, BV_room_width)));
    frame.SetLine(2);
    Set(self, BV_y, Math_RandomRange(0, Get(self, BV_room_height)));
}

void zsl_Object_npc_cyberCrow_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_cyberCrow_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_turn) = Real(0);
}

// event_inherited(); if (turn == 1) image_xscale = x < velmari.x ? -1 : 1;
void zsl_Object_npc_cyberCrow_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_cyberCrow_Step_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    if (!Equal(Slot(self, VAR_turn), Real(1))) return;
    frame.SetLine(3);
    Set(self, BV_image_xscale, Less(GetBuiltin(self, BV_x), GetBuiltinOf(obj::velmari, BV_x)) ? -1 : 1);
}

// Examined: the crow calls unless it is calling already.
void zsl_Object_npc_cyberCrow_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_cyberCrow_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    if (!SoundPlaying(self, other, kCrowCall)) PlaySound(self, other, kCrowCall, false);
}

// Fades in to 0.75 while the lantern's darkness exists and vanishes at once without it; then the
// depth rule.
void zsl_Object_ghostUmbrella_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_ghostUmbrella_Step_0");
    frame.SetLine(1);
    if (ZSL_instance_exists(self, other, obj::lntrnEffectDark)) {
        if (Less(GetBuiltin(self, BV_image_alpha), Real(0.75))) {
            Set(self, BV_image_alpha, Get(self, BV_image_alpha) + 0.01);
        }
    } else {
        frame.SetLine(2);
        Set(self, BV_image_alpha, 0);
    }
    frame.SetLine(3);
    DepthRule(self);
}
