// The two hidden doors of the ink hallway: the lantern's darkness reveals one, it plays its opening
// animation once and stays open, and from its open sub-image on it keeps the walk-in door on itself.
// The closed-door picture is sent out of the room when the closed door is revealed.
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

constexpr double kLanternInUse = 522, kOpenImage = 22;

// if (visible == 0) image_index = 0;
// if (place_meeting(x, y, lntrnEffectDark) && lntrnEffectDark.sprite_index == 522) { visible = 1; [passive] }
// if (animationStop == 1) image_index = 22;
// if (image_index == 22) { object_inkHwDoor.x = X; object_inkHwDoor.y = Y; }
void InkDoorStep(CInstance* self, CInstance* other, DebugFrameGuard& frame, double doorX, double doorY,
                 bool sendsPassiveAway) {
    frame.SetLine(1);
    if (Equal(GetBuiltin(self, BV_visible), Real(0))) SetBuiltin(self, BV_image_index, Real(0));
    frame.SetLine(2);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), darkness = Real(obj::lntrnEffectDark), meeting;
    Call(self, other, FN_place_meeting, &meeting, {&x, &y, &darkness});
    if (Truth(meeting) && Equal(GetBuiltinOf(obj::lntrnEffectDark, BV_sprite_index), Real(kLanternInUse))) {
        frame.SetLine(3);
        SetBuiltin(self, BV_visible, Real(1));
        if (sendsPassiveAway) {
            frame.SetLine(4);
            SetBuiltinOn(obj::inkDoorPassive, BV_y, Real(-100));
        }
    }
    frame.SetLine(5);
    if (Equal(Slot(self, VAR_animationStop), Real(1))) SetBuiltin(self, BV_image_index, Real(kOpenImage));
    frame.SetLine(6);
    if (Equal(GetBuiltin(self, BV_image_index), Real(kOpenImage))) {
        SetBuiltinOn(obj::object_inkHwDoor, BV_x, Real(doorX));
        frame.SetLine(7);
        SetBuiltinOn(obj::object_inkHwDoor, BV_y, Real(doorY));
    }
}

}  // namespace

// animationStop = 0;
#define INK_DOOR(object, doorX, doorY, passive)                              \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        frame.SetLine(1);                                                    \
        Slot(self, VAR_animationStop) = Real(0);                             \
    }                                                                        \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {   \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");              \
        InkDoorStep(self, other, frame, doorX, doorY, passive);              \
    }                                                                        \
    void zsl_Object_##object##_Other_7(CInstance* self, CInstance* other) {  \
        DebugFrameGuard frame("zsl_Object_" #object "_Other_7");             \
        frame.SetLine(1);                                                    \
        Slot(self, VAR_animationStop) = Real(1);                             \
    }

INK_DOOR(inkHallwayDoor, 460, 19, false)
INK_DOOR(inkClosedDoor, 456, 0, true)

// image_index = 0;
void zsl_Object_inkDoorPassive_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_inkDoorPassive_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_index, Real(0));
}
