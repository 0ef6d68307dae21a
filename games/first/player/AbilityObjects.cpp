// The objects that carry the player's abilities: the lantern and its glow, which follow the player
// and sit in front of or behind it by the way it faces; the dash, aimed with the arrows and
// launched with Shift, which carries the player along; the lantern's effect on the room; and the
// markers that record an ability as obtained when the player examines them.
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

constexpr int32_t kFakeLightIni = 24, kFakeLightRemove = 25;
constexpr double kDashSpeed = 8, kDashSteps = 20, kDashSound = 57;
constexpr double kDashLeft = 21, kDashRight = 22, kDashUp = 23, kDashDown = 24;

double Get(CInstance* self, BuiltinVariable variable) { return ScriptValue_ToReal(GetBuiltin(self, variable)); }
double GetOf(int32_t target, BuiltinVariable variable) { return ScriptValue_ToReal(GetBuiltinOf(target, variable)); }
double Direction(CInstance* self) { return Get(self, BV_direction); }
void SetDirection(CInstance* self, double direction) { SetBuiltin(self, BV_direction, Real(direction)); }

// The lantern's Create, Step and Room End; the lantern and its glow run the same code.
void LanternCreate(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Slot(self, VAR_velmariY) = GetBuiltinOf(obj::velmari, BV_y);
}

void LanternStep(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::velmari, BV_x));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, Slot(self, VAR_velmariY));
    // Behind the player when it faces left or up, in front when right or down; mirrored for right
    // and up.
    struct Facing {
        GameVariable sprite;
        double depthOffset, xscale;
    };
    const Facing facings[] = {{VAR_Left, 1, 1}, {VAR_Right, -1, -1}, {VAR_Down, -1, 1}, {VAR_Up, 1, -1}};
    int32_t line = 3;
    for (const Facing& facing : facings) {
        frame.SetLine(line++);
        Local sprite = GetBuiltinOf(obj::velmari, BV_sprite_index);
        if (!Equal(sprite, Global(facing.sprite))) continue;
        SetBuiltin(self, BV_depth, Real(GetOf(obj::velmari, BV_depth) + facing.depthOffset));
        SetBuiltin(self, BV_image_xscale, Real(facing.xscale));
    }
    frame.SetLine(7);
    Local frameIndex = GetBuiltinOf(obj::velmari, BV_image_index);
    const double y = GetOf(obj::velmari, BV_y);
    Slot(self, VAR_velmariY) = Real(Less(frameIndex, Real(1)) ? y : y + 1);
}

void LanternRoomEnd(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    SetBuiltin(self, BV_image_xscale, Real(1));
    frame.SetLine(2);
    SetBuiltin(self, BV_image_yscale, Real(1));
}

// Registers self with the fake-light system at its own sprite.
void FakeLight(CInstance* self, CInstance* other, double xscale, double yscale) {
    Local id = GetBuiltin(self, BV_id), sprite = GetBuiltin(self, BV_sprite_index), sx = Real(xscale),
          sy = Real(yscale), colour = Real(c_white), flicker = Real(1), ignored;
    ScriptValue* args[] = {&id, &sprite, &sx, &sy, &colour, &flicker};
    Script_CallByIndex(self, other, &ignored, 6, kFakeLightIni, args);
}

// An examined marker: the ability counts as obtained, and the marker goes.
void Obtain(CInstance* self, CInstance* other, DebugFrameGuard& frame, GameVariable flag) {
    frame.SetLine(1);
    Global(flag) = Real(1);
    frame.SetLine(2);
    ZSL_instance_destroy(self, other, 0, nullptr);
}

}  // namespace

void zsl_Object_objLantern_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objLantern_Create_0");
    LanternCreate(self, frame);
}
void zsl_Object_objLantern_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objLantern_Step_0");
    LanternStep(self, frame);
}
void zsl_Object_objLantern_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objLantern_Other_5");
    LanternRoomEnd(self, frame);
}
void zsl_Object_objLanternLight_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objLanternLight_Create_0");
    LanternCreate(self, frame);
}
void zsl_Object_objLanternLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objLanternLight_Step_0");
    LanternStep(self, frame);
}
void zsl_Object_objLanternLight_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objLanternLight_Other_5");
    LanternRoomEnd(self, frame);
}

// direction = 0; depth = velmari.depth - 1000; doDash = 0; dashSprite = 21;
void zsl_Object_dashObject_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_Create_0");
    frame.SetLine(1);
    SetDirection(self, 0);
    frame.SetLine(2);
    SetBuiltin(self, BV_depth, Real(GetOf(obj::velmari, BV_depth) - 1000));
    frame.SetLine(3);
    Slot(self, VAR_doDash) = Real(0);
    frame.SetLine(4);
    Slot(self, VAR_dashSprite) = Real(kDashLeft);
}

// The dash is over: it stops where it is.
void zsl_Object_dashObject_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_Alarm_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_speed, Real(0));
    frame.SetLine(2);
    Slot(self, VAR_doDash) = Real(0);
}

void zsl_Object_dashObject_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_angle, GetBuiltin(self, BV_direction));
    frame.SetLine(2);
    if (!Equal(Slot(self, VAR_doDash), Real(1))) {
        // Idle: the dash sits on the player.
        SetBuiltin(self, BV_x, GetBuiltinOf(obj::velmari, BV_x));
        SetBuiltin(self, BV_y, GetBuiltinOf(obj::velmari, BV_y));
    } else {
        // Dashing: the player is carried along and shows the dash pose.
        frame.SetLine(3);
        SetBuiltinOn(obj::velmari, BV_x, GetBuiltin(self, BV_x));
        SetBuiltinOn(obj::velmari, BV_y, GetBuiltin(self, BV_y));
        SetBuiltinOn(obj::velmari, BV_sprite_index, Slot(self, VAR_dashSprite));
    }
    // The aim's sector picks the side the player faces; the exact diagonals change nothing.
    struct Sector {
        double from, to;  // exclusive bounds
        GameVariable walking;
        double dash;
    };
    constexpr double kNone = 1e9;
    const Sector sectors[] = {{-kNone, 45, VAR_Right, kDashRight},
                              {315, kNone, VAR_Right, kDashRight},
                              {135, 225, VAR_Left, kDashLeft},
                              {45, 135, VAR_Up, kDashUp},
                              {225, 315, VAR_Down, kDashDown}};
    int32_t line = 4;
    for (const Sector& sector : sectors) {
        frame.SetLine(line++);
        Local direction = GetBuiltin(self, BV_direction);
        const bool above = sector.from == -kNone || Less(Real(sector.from), direction);
        const bool below = sector.to == kNone || Less(direction, Real(sector.to));
        if (!above || !below) continue;
        if (Equal(Slot(self, VAR_doDash), Real(0))) SetBuiltinOn(obj::velmari, BV_sprite_index, Global(sector.walking));
        Slot(self, VAR_dashSprite) = Real(sector.dash);
    }
}

// A dash that meets a wall stays where it was this step; it keeps its speed.
void zsl_Object_dashObject_Collision_357fa790_27ca_4b38_8326_6991c7913898(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_Collision_357fa790_27ca_4b38_8326_6991c7913898");
    frame.SetLine(1);
    if (!Equal(Slot(self, VAR_doDash), Real(1))) return;
    frame.SetLine(2);
    SetBuiltin(self, BV_x, GetBuiltin(self, BV_xprevious));
    frame.SetLine(3);
    SetBuiltin(self, BV_y, GetBuiltin(self, BV_yprevious));
}

// The arrows turn the aim: left and right 3 degrees a step, up and down toward 90 and 270.
void zsl_Object_dashObject_Keyboard_37(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_Keyboard_37");
    frame.SetLine(1);
    SetDirection(self, Direction(self) + 3);
}

void zsl_Object_dashObject_Keyboard_39(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_Keyboard_39");
    frame.SetLine(1);
    SetDirection(self, Direction(self) - 3);
}

namespace {
bool Between(double low, CInstance* self, double high) {
    Local direction = GetBuiltin(self, BV_direction);
    return Less(Real(low), direction) && Less(direction, Real(high));
}
bool Outside(double low, CInstance* self, double high) {
    Local direction = GetBuiltin(self, BV_direction);
    return Less(direction, Real(low)) || Less(Real(high), direction);
}
}  // namespace

void zsl_Object_dashObject_Keyboard_38(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_Keyboard_38");
    frame.SetLine(1);
    if (Between(90, self, 270)) SetDirection(self, Direction(self) - 6);
    frame.SetLine(2);
    if (Outside(90, self, 270)) SetDirection(self, Direction(self) + 6);
    frame.SetLine(3);
    if (Between(90, self, 100)) SetDirection(self, 90);
}

// The last test snaps 260 < direction < 270 to 270, the mirror of the up arrow's snap, so that a
// turn from the upper half settles on straight down.
void zsl_Object_dashObject_Keyboard_40(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_Keyboard_40");
    frame.SetLine(1);
    if (Between(90, self, 270)) SetDirection(self, Direction(self) + 6);
    frame.SetLine(2);
    if (Outside(90, self, 270)) SetDirection(self, Direction(self) - 6);
    frame.SetLine(3);
    if (Between(260, self, 270)) SetDirection(self, 270);
}

// speed = 8; alarm_set(0, 20); doDash = 1; audio_play_sound(57, 100, false);
void zsl_Object_dashObject_KeyPress_16(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_KeyPress_16");
    frame.SetLine(1);
    SetBuiltin(self, BV_speed, Real(kDashSpeed));
    frame.SetLine(2);
    Local alarm = Real(0), steps = Real(kDashSteps), ignored;
    Call(self, other, FN_alarm_set, &ignored, {&alarm, &steps});
    frame.SetLine(3);
    Slot(self, VAR_doDash) = Real(1);
    frame.SetLine(4);
    Local sound = Real(kDashSound), priority = Real(100), loop = Real(0), voice;
    Call(self, other, FN_audio_play_sound, &voice, {&sound, &priority, &loop});
}

void zsl_Object_dashObject_KeyRelease_16(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashObject_KeyRelease_16");
    frame.SetLine(1);
    SetBuiltin(self, BV_speed, Real(0));
    frame.SetLine(2);
    Slot(self, VAR_doDash) = Real(0);
}

void zsl_Object_dashCircle_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashCircle_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::dashObject, BV_x));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::dashObject, BV_y));
}

void zsl_Object_lntrnEffectLight_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_lntrnEffectLight_Step_2");
    frame.SetLine(1);
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::velmari, BV_x));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::velmari, BV_y));
}

void zsl_Object_lntrnEffectDark_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_lntrnEffectDark_Create_0");
    frame.SetLine(1);
    FakeLight(self, other, 1, 1);
}

// The dark room's lantern light follows the player and flickers: its size jitters up to 2%.
void zsl_Object_lntrnEffectDark_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_lntrnEffectDark_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::velmari, BV_x));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::velmari, BV_y));
    frame.SetLine(3);
    Local id = GetBuiltin(self, BV_id), ignored;
    ScriptValue* args[] = {&id};
    Script_CallByIndex(self, other, &ignored, 1, kFakeLightRemove, args);
    frame.SetLine(4);
    const double sx = Math_RandomRange(0.98, 1), sy = Math_RandomRange(0.98, 1);
    FakeLight(self, other, sx, sy);
}

void zsl_Object_tearSaver_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_tearSaver_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    Obtain(self, other, frame, VAR_gotTear);
}
void zsl_Object_inkSaver_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_inkSaver_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    Obtain(self, other, frame, VAR_gotInk);
}
void zsl_Object_lanternSaver_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_lanternSaver_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    Obtain(self, other, frame, VAR_gotLantern);
}
void zsl_Object_dashSaver_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dashSaver_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    Obtain(self, other, frame, VAR_gotDash);
}
