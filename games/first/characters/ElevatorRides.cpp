// Elevator rides: the castle elevator's call panels, and the timers of the ride rooms that bring
// the player to the other floor after a fixed wait.
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"
#include "games/first/player/Inventory.h"

using namespace firstgame;

namespace {

constexpr double kPanelSound = 85;

void DestroyAll(CInstance* self, CInstance* other, double object) {
    ScriptValue target = Real(object);
    ZSL_instance_destroy(self, other, 1, &target);
}

// Examined: the probe is spent, the panel sounds unless it still does, and the ride room follows.
void Panel(CInstance* self, CInstance* other, DebugFrameGuard& frame, double rideRoom) {
    frame.SetLine(1);
    SetBuiltinOn(obj::object_check, BV_mask_index, Real(-4));
    frame.SetLine(2);
    if (!SoundPlaying(self, other, kPanelSound)) PlaySound(self, other, kPanelSound, false);
    frame.SetLine(3);
    CallReal(self, other, FN_room_goto, {rideRoom});
}

}  // namespace

void zsl_Object_trigger_elevator1_up_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_elevator1_up_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    Panel(self, other, frame, 43);
}

void zsl_Object_trigger_elevator1_down_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self,
                                                                                      CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_elevator1_down_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    Panel(self, other, frame, 45);
}

// A ride timer: alarm_set(0, wait) at creation, room_goto(arrival) when it rings.
#define RIDE_TIMER(object, wait, arrival)                                    \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        frame.SetLine(1);                                                    \
        AlarmSet(self, other, 0, wait);                                      \
    }                                                                        \
    void zsl_Object_##object##_Alarm_0(CInstance* self, CInstance* other) {  \
        DebugFrameGuard frame("zsl_Object_" #object "_Alarm_0");             \
        frame.SetLine(1);                                                    \
        CallReal(self, other, FN_room_goto, {arrival});                      \
    }
RIDE_TIMER(elevator1up_clock, 900, 44)
RIDE_TIMER(elevator1down_clock, 900, 42)
RIDE_TIMER(apartElevatorTrigger1f, 300, 61)
RIDE_TIMER(apartElevatorTrigger2f, 300, 62)
RIDE_TIMER(backElevatorTrigger1f, 300, 66)
RIDE_TIMER(backElevatorTrigger2f, 300, 65)

// The castle rides end without the arrival fade the player leaves behind.
#define RIDE_END(object)                                                    \
    void zsl_Object_##object##_Other_5(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Other_5");            \
        frame.SetLine(1);                                                   \
        DestroyAll(self, other, obj::object_SecondFade);                    \
    }
RIDE_END(elevator1up_clock)
RIDE_END(elevator1down_clock)
