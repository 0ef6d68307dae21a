// The two powers of the top-down worlds and what the hub makes of them: touching a power plays its
// sound, after 120 steps it is obtained (the world changes) and 600 steps later the player is back
// in the hub. There an indicator lights for each power held and takes the door beside it away, and
// the port switches the floor layers; with both powers it opens, and a wall goes with it.
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

// The three values go to different calls: 73 is a sound, 306 becomes the port's sprite_index and
// 86 is the room handed to room_goto.
constexpr double kPickupSound = 73, kPortOpening = 306, kHub = 86;
constexpr double kObtainSteps = 120, kReturnSteps = 600, kOpenSteps = 180;

bool Is(const ScriptValue& value, double real) { return Equal(value, Real(real)); }

// The destroy call takes its arguments as a count and an address, so the target needs a local of
// its own. Elsewhere the same call with a count of 0 destroys the calling instance instead.
void DestroyInstance(CInstance* self, CInstance* other, double target) {
    ScriptValue id = Real(target);
    ZSL_instance_destroy(self, other, 1, &id);
}

// Both flags must be 0 before the first touch, since PowerTouched reads them. powered records that
// the pickup sound was started, alarmSet that the countdown was.
void PowerCreate(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Slot(self, VAR_powered) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_alarmSet) = Real(0);
}

// if (!audio_is_playing(73) && powered == 0) { audio_play_sound(73, 100, false); powered = 1; }
// if (powered == 1 && !alarmSet) { alarm_set(0, 120); alarmSet = 1; }
void PowerTouched(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    // If sound 73 is already playing from somewhere else, powered stays 0 and this touch does
    // nothing. The collision event repeats while the two overlap, so a later step can still
    // succeed.
    if (!SoundPlaying(self, other, kPickupSound) && Is(Slot(self, VAR_powered), 0)) {
        frame.SetLine(2);
        PlaySound(self, other, kPickupSound, false);
        frame.SetLine(3);
        Slot(self, VAR_powered) = Real(1);
    }
    frame.SetLine(4);
    // powered is read afresh here, so the first successful touch starts both the sound and the
    // countdown in one call. Without alarmSet, every further step of contact would put alarm 0
    // back to 120 and delay the power for as long as the player stood on it.
    if (Is(Slot(self, VAR_powered), 1) && !Truth(Slot(self, VAR_alarmSet))) {
        frame.SetLine(5);
        AlarmSet(self, other, 0, kObtainSteps);
        frame.SetLine(6);
        Slot(self, VAR_alarmSet) = Real(1);
    }
}

// if (!instance_exists(obj_controller_wave_rpgEvent)) { room_goto(rpgNexus); rpgVelmari.x = 128;
//     rpgVelmari.y = 96; }
void PowerReturn(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    // The check is made when alarm 1 fires: while a wave controller exists, neither the room nor
    // the player's position is touched.
    if (ZSL_instance_exists(self, other, obj::obj_controller_wave_rpgEvent)) return;
    frame.SetLine(2);
    // room_goto only requests the change, which happens after the event has ended. The two
    // position lines therefore still run, and they write to the rpgVelmari that exists now.
    CallReal(self, other, FN_room_goto, {kHub});
    frame.SetLine(3);
    SetBuiltinOn(obj::rpgVelmari, BV_x, Real(128));
    frame.SetLine(4);
    SetBuiltinOn(obj::rpgVelmari, BV_y, Real(96));
}

// var door = instance_nearest(x, y, rpgDoor); if (power == 1) instance_destroy(door);
void IndicatorCreate(CInstance* self, CInstance* other, DebugFrameGuard& frame, GameVariable power) {
    frame.SetLine(1);
    // The search starts at the indicator's own position, so where the indicator is placed in the
    // room decides which door belongs to it. Moving one without the other can remove a different
    // door.
    const double door = CallReal(self, other, FN_instance_nearest, {Get(self, BV_x), Get(self, BV_y), obj::rpgDoor});
    frame.SetLine(2);
    if (Is(Global(power), 1)) DestroyInstance(self, other, door);
}

// Frame 1 is written again on every step while the power is held, so the sprite's own animation
// cannot carry it away. Without the power the frame is left alone.
void IndicatorStep(CInstance* self, DebugFrameGuard& frame, GameVariable power) {
    frame.SetLine(1);
    if (Is(Global(power), 1)) Set(self, BV_image_index, 1);
}

// Call takes the addresses of its arguments, so the name and the flag are held in locals until it
// returns. The result is dropped.
void ShowLayer(CInstance* self, CInstance* other, const char* layer, bool visible) {
    Local name = Text(layer), shown = Real(visible ? 1 : 0), ignored;
    Call(self, other, FN_layer_set_visible, &ignored, {&name, &shown});
}

}  // namespace

// Events that both powers share, with the object's name pasted into the function name and the
// frame name alike. Alarm 0 is missing because each power changes the world in its own way; those
// handlers follow below and set alarm 1, which leads to PowerReturn. Other_5 is the room end
// event, where all sounds are stopped before the next room.
#define POWER_EVENTS(object)                                                                                       \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) {                                       \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");                                                  \
        PowerCreate(self, frame);                                                                                  \
    }                                                                                                              \
    void zsl_Object_##object##_Collision_3c4f8ee4_4f02_45d0_8095_360f286597ae(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Collision_3c4f8ee4_4f02_45d0_8095_360f286597ae");            \
        PowerTouched(self, other, frame);                                                                          \
    }                                                                                                              \
    void zsl_Object_##object##_Alarm_1(CInstance* self, CInstance* other) {                                        \
        DebugFrameGuard frame("zsl_Object_" #object "_Alarm_1");                                                   \
        PowerReturn(self, other, frame);                                                                           \
    }                                                                                                              \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {                                         \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");                                                    \
        frame.SetLine(1);                                                                                          \
        DepthRule(self);                                                                                           \
    }                                                                                                              \
    void zsl_Object_##object##_Other_5(CInstance* self, CInstance* other) {                                        \
        DebugFrameGuard frame("zsl_Object_" #object "_Other_5");                                                   \
        frame.SetLine(1);                                                                                          \
        StopAllSounds(self, other);                                                                                \
    }
POWER_EVENTS(rpgPower1)
POWER_EVENTS(rpgPower2)

// image_index = 1; elmnt_rpgRainGround.visible = false; global.rpg1power = 1; alarm_set(1, 600);
void zsl_Object_rpgPower1_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgPower1_Alarm_0");
    frame.SetLine(1);
    Set(self, BV_image_index, 1);
    frame.SetLine(2);
    SetBuiltinOn(obj::elmnt_rpgRainGround, BV_visible, Real(0));
    frame.SetLine(3);
    // The global outlives the room, which is how the indicator and the port learn of the power
    // when they are created in the hub.
    Global(VAR_rpg1power) = Real(1);
    frame.SetLine(4);
    // Alarm 1 starts only now, so the return comes 120 + 600 = 720 steps after the touch that set
    // alarm 0.
    AlarmSet(self, other, 1, kReturnSteps);
}

// image_index = 1; global.rpg2power = 1; rpgGhostNpc.visible = true; rpgVelmariGhost.visible = true;
// rpgVelmariGhost.x = random_range(rpgVelmari.x - 100, rpgVelmari.x + 100); (y likewise)
// alarm_set(1, 600);
void zsl_Object_rpgPower2_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgPower2_Alarm_0");
    frame.SetLine(1);
    Set(self, BV_image_index, 1);
    frame.SetLine(2);
    Global(VAR_rpg2power) = Real(1);
    frame.SetLine(3);
    SetBuiltinOn(obj::rpgGhostNpc, BV_visible, Real(1));
    frame.SetLine(4);
    SetBuiltinOn(obj::rpgVelmariGhost, BV_visible, Real(1));
    frame.SetLine(5);
    // The ghost's x and y are drawn separately, so it lands anywhere in a square 200 pixels wide
    // centred on the player, not in a circle. With the player at x = 300, its x lies between 200
    // and 400.
    const double px = Num(GetBuiltinOf(obj::rpgVelmari, BV_x));
    SetBuiltinOn(obj::rpgVelmariGhost, BV_x, Real(Math_RandomRange(px - 100, px + 100)));
    frame.SetLine(6);
    const double py = Num(GetBuiltinOf(obj::rpgVelmari, BV_y));
    SetBuiltinOn(obj::rpgVelmariGhost, BV_y, Real(Math_RandomRange(py - 100, py + 100)));
    frame.SetLine(7);
    AlarmSet(self, other, 1, kReturnSteps);
}

// power names the global to watch, so each indicator follows one power. The door goes in Create
// only, while the frame is checked on every step.
#define INDICATOR_EVENTS(object, power)                                      \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        IndicatorCreate(self, other, frame, power);                          \
    }                                                                        \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {   \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");              \
        IndicatorStep(self, frame, power);                                   \
    }
INDICATOR_EVENTS(rpgPower1indicator, VAR_rpg1power)
INDICATOR_EVENTS(rpgPower2indicator, VAR_rpg2power)

// The port's frame and the hub's floor layers follow the powers held; with both it opens later.
void zsl_Object_rpgPort_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgPort_Create_0");
    const bool first = Is(Global(VAR_rpg1power), 1), second = Is(Global(VAR_rpg2power), 1);
    // The other power has to equal 0, not merely differ from 1. With neither power held, both
    // blocks below are skipped and the port and layers keep the state the room gave them.
    const bool firstOnly = first && Is(Global(VAR_rpg2power), 0);
    const bool secondOnly = second && Is(Global(VAR_rpg1power), 0);
    frame.SetLine(1);
    if (firstOnly || secondOnly) {
        frame.SetLine(firstOnly ? 2 : 3);
        Set(self, BV_image_index, firstOnly ? 1 : 2);
        ShowLayer(self, other, "floor2", true);
        ShowLayer(self, other, "floor2Detail", true);
        ShowLayer(self, other, "floor1", false);
        ShowLayer(self, other, "floor3", false);
    }
    frame.SetLine(4);
    if (first && second) {
        frame.SetLine(5);
        Set(self, BV_image_index, 3);
        ShowLayer(self, other, "floor2", false);
        ShowLayer(self, other, "floor2Detail", false);
        ShowLayer(self, other, "floor1", false);
        ShowLayer(self, other, "floor3", true);
        frame.SetLine(6);
        // The port shows frame 3 for 180 steps before Alarm_0 swaps in the opening sprite.
        AlarmSet(self, other, 0, kOpenSteps);
    }
}

void zsl_Object_rpgPort_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgPort_Alarm_0");
    frame.SetLine(1);
    Set(self, BV_sprite_index, kPortOpening);
}

// The animation end event. It does not check the sprite, so the first animation end the port
// reaches removes it, and that removal is what rpgWallDeleter waits for.
void zsl_Object_rpgPort_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgPort_Other_7");
    frame.SetLine(1);
    ZSL_instance_destroy(self, other, 0, nullptr);
}

// var wall = instance_nearest(x, y, object_solid);
// if (!instance_exists(rpgPort)) { instance_destroy(wall); instance_destroy(); }
void zsl_Object_rpgWallDeleter_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgWallDeleter_Step_0");
    frame.SetLine(1);
    // The wall is looked up again on every step from the deleter's own position, so the deleter
    // must stand closer to its wall than to any other solid.
    const double wall =
        CallReal(self, other, FN_instance_nearest, {Get(self, BV_x), Get(self, BV_y), obj::object_solid});
    frame.SetLine(2);
    if (ZSL_instance_exists(self, other, obj::rpgPort)) return;
    frame.SetLine(3);
    DestroyInstance(self, other, wall);
    frame.SetLine(4);
    // The deleter has to go along with the wall. If it stayed, the next step would find the port
    // still gone and remove the next nearest solid.
    ZSL_instance_destroy(self, other, 0, nullptr);
}
