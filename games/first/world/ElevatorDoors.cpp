// The elevators' doors at a floor: examined, they call the car, open after a wait and bring the
// room's examine door onto themselves; and the opening and closing pictures that play once and
// hold their last frame.
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"
#include "games/first/player/Inventory.h"

using namespace firstgame;

namespace {

constexpr double kCallSound = 55, kOpenSound = 56, kCallWait = 330, kOpenFrame = 2;
constexpr double kStaircaseRoom = 37, kOpeningHeld = 11, kClosingHeld = 12;

bool Is(CInstance* self, GameVariable slot, double value) { return Equal(Slot(self, slot), Real(value)); }

// if (animationStop == 1) image_index = held;
void HoldWhenStopped(CInstance* self, double held) {
    if (Is(self, VAR_animationStop, 1)) Set(self, BV_image_index, held);
}

// The opening doors: held open once played, and open from the start when the player came up the
// castle staircase.
void OpeningStep(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    HoldWhenStopped(self, kOpeningHeld);
    frame.SetLine(2);
    if (Equal(GetSlotOf(obj::velmari, VAR_roomcamefrom), Real(kStaircaseRoom))) Set(self, BV_image_index, kOpeningHeld);
}

}  // namespace

void zsl_Object_obj_elevatorSprite_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_elevatorSprite_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_doAnimationPlay) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_open) = Real(0);
}

// Examined: the car is called unless it is on its way already.
void zsl_Object_obj_elevatorSprite_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_elevatorSprite_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    if (!Truth(Slot(self, VAR_doAnimationPlay)) && !SoundPlaying(self, other, kCallSound)) {
        frame.SetLine(2);
        AlarmSet(self, other, 0, kCallWait);
        frame.SetLine(3);
        PlaySound(self, other, kCallSound, false);
    }
}

// The car is here: the doors open and the room's examine door moves onto them.
void zsl_Object_obj_elevatorSprite_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_elevatorSprite_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_doAnimationPlay) = Real(1);
    frame.SetLine(2);
    PlaySound(self, other, kOpenSound, false);
    frame.SetLine(3);
    const double nearest =
        CallReal(self, other, FN_instance_nearest, {Get(self, BV_x), Get(self, BV_y), double(obj::object_CheckDoor)});
    frame.SetLine(4);
    SetBuiltinOn(static_cast<int32_t>(nearest), BV_x, GetBuiltin(self, BV_x));
    SetBuiltinOn(static_cast<int32_t>(nearest), BV_y, GetBuiltin(self, BV_y));
}

void zsl_Object_obj_elevatorSprite_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_elevatorSprite_Step_0");
    frame.SetLine(1);
    if (Is(self, VAR_doAnimationPlay, 0)) Set(self, BV_image_index, 0);
    frame.SetLine(2);
    if (Equal(GetBuiltin(self, BV_image_index), Real(kOpenFrame))) Slot(self, VAR_open) = Real(1);
    frame.SetLine(3);
    if (Is(self, VAR_open, 1)) Set(self, BV_image_index, kOpenFrame);
}

void zsl_Object_obj_elevatorSprite_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_elevatorSprite_Other_7");
    frame.SetLine(1);
    Slot(self, VAR_doAnimationPlay) = Real(0);
}

#define ELEVATOR_PICTURE_CREATE(object)                                \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance*) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");      \
        frame.SetLine(1);                                              \
        Slot(self, VAR_animationStop) = Real(0);                       \
    }                                                                  \
    void zsl_Object_##object##_Other_7(CInstance* self, CInstance*) {  \
        DebugFrameGuard frame("zsl_Object_" #object "_Other_7");       \
        frame.SetLine(1);                                              \
        Slot(self, VAR_animationStop) = Real(1);                       \
    }
ELEVATOR_PICTURE_CREATE(obj_elevatorOpening)
ELEVATOR_PICTURE_CREATE(object_elevatorClosing)

// The same code in the begin step, the step and the end step.
#define ELEVATOR_PICTURE_STEP(object, number, body)                         \
    void zsl_Object_##object##_Step_##number(CInstance* self, CInstance*) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_" #number);      \
        body;                                                               \
    }
#define OPENING_STEP(number) ELEVATOR_PICTURE_STEP(obj_elevatorOpening, number, OpeningStep(self, frame))
#define CLOSING_STEP(number) \
    ELEVATOR_PICTURE_STEP(object_elevatorClosing, number, (frame.SetLine(1), HoldWhenStopped(self, kClosingHeld)))
OPENING_STEP(0)
OPENING_STEP(1)
OPENING_STEP(2)
CLOSING_STEP(0)
CLOSING_STEP(1)
CLOSING_STEP(2)
