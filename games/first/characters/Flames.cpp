// Flames of the dash course: they rest and flare in a fixed rhythm, show only during a dash, and a
// flare that touches the dashing player throws player and dash back to the start of the course.
// Two of them turn, one each way.
#include "Files/IO/IO_Input.h"
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

// Runs a two-alarm cycle for each flame and tests for a hit in every step. Create arms alarm 0,
// whose event turns state to flaring and arms alarm 1, whose event turns it back and arms alarm 0
// again; the rhythm goes on because each event arms the next. Step reads state to pick the sprite
// and to decide whether contact counts, and ties visibility to the presence of dashObject. The
// three objects share these bodies and differ in the Turn value that the macro hands on.
constexpr double kFlareSprite = 307, kRestSprite = 308;
constexpr double kStartX = 32, kStartY = 704;
constexpr int kAlt = 18;

enum class Turn { None, Left, Right };

// state = 0; alarmLenght = 15; (mySpeed = 1;) alarm_set(0, alarmLenght);
void FlameCreate(CInstance* self, CInstance* other, DebugFrameGuard& frame, Turn turn) {
    frame.SetLine(1);
    Slot(self, VAR_state) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_alarmLenght) = Real(15);
    if (turn != Turn::None) {
        frame.SetLine(3);
        // Only the turning kinds get mySpeed, and FlameStep reads it only in its Left and Right
        // branches, so both functions must be given the same Turn.
        Slot(self, VAR_mySpeed) = Real(1);
    }
    frame.SetLine(4);
    // Starts the cycle: the first flare comes 15 steps after creation. Without this call the flame
    // would rest for good.
    AlarmSet(self, other, 0, SlotReal(self, VAR_alarmLenght));
}

// alarm_set(1, 2); state = 1;
void FlameFlare(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    // The flare lasts 2 steps and the rest 15, so a full cycle takes 17 steps.
    AlarmSet(self, other, 1, 2);
    frame.SetLine(2);
    Slot(self, VAR_state) = Real(1);
}

// alarm_set(0, alarmLenght); state = 0;
void FlameRest(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    AlarmSet(self, other, 0, SlotReal(self, VAR_alarmLenght));
    frame.SetLine(2);
    Slot(self, VAR_state) = Real(0);
}

void FlameStep(CInstance* self, CInstance* other, DebugFrameGuard& frame, Turn turn) {
    frame.SetLine(1);
    // The sprite is set before the contact test, so a flame without a mask of its own is tested
    // with the shape of its current state.
    if (Equal(Slot(self, VAR_state), Real(1))) Set(self, BV_sprite_index, kFlareSprite);
    if (Equal(Slot(self, VAR_state), Real(0))) Set(self, BV_sprite_index, kRestSprite);

    frame.SetLine(2);
    // A resting flame may be overlapped freely, but a player still on it when the flare begins is
    // thrown back then. Holding Alt switches the hit off.
    if (ZSL_instance_exists(self, other, obj::dashObject) &&
        Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::velmari) && Equal(Slot(self, VAR_state), Real(1)) &&
        !Keyboard_Check(kAlt)) {
        frame.SetLine(3);
        SetBuiltinOn(obj::velmari, BV_x, Real(kStartX));
        SetBuiltinOn(obj::velmari, BV_y, Real(kStartY));
        frame.SetLine(4);
        if (ZSL_instance_exists(self, other, obj::dashObject)) {
            SetBuiltinOn(obj::dashObject, BV_x, Real(kStartX));
            SetBuiltinOn(obj::dashObject, BV_y, Real(kStartY));
        }
    }

    frame.SetLine(5);
    const bool dashing = ZSL_instance_exists(self, other, obj::dashObject);
    Set(self, BV_visible, dashing ? 1 : 0);
    // One kind alone switches the layers, so they change only where such a flame exists. They are
    // written each step and return on the first step without a dash.
    if (turn == Turn::Left) {
        // The course's shade and lights go while the dash shows the flames.
        frame.SetLine(6);
        for (const char* name : {"groundShade", "lights"}) {
            Local layer = Text(name), visible = Real(dashing ? 0 : 1), ignored;
            Call(self, other, FN_layer_set_visible, &ignored, {&layer, &visible});
        }
    }

    frame.SetLine(7);
    if (turn == Turn::Left) {
        Set(self, BV_image_angle, Get(self, BV_image_angle) + SlotReal(self, VAR_mySpeed));
        // The wrap follows the addition: 359 is kept, the next step makes 360, and that becomes 0.
        if (Less(Real(359), GetBuiltin(self, BV_image_angle))) Set(self, BV_image_angle, 0);
    } else if (turn == Turn::Right) {
        Set(self, BV_image_angle, Get(self, BV_image_angle) - SlotReal(self, VAR_mySpeed));
        // The mirror case: -359 is kept and -360 becomes 0.
        if (Less(GetBuiltin(self, BV_image_angle), Real(-359))) Set(self, BV_image_angle, 0);
    }
}

}  // namespace

#define FLAME_EVENTS(object, turn)                                           \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        FlameCreate(self, other, frame, turn);                               \
    }                                                                        \
    void zsl_Object_##object##_Alarm_0(CInstance* self, CInstance* other) {  \
        DebugFrameGuard frame("zsl_Object_" #object "_Alarm_0");             \
        FlameFlare(self, other, frame);                                      \
    }                                                                        \
    void zsl_Object_##object##_Alarm_1(CInstance* self, CInstance* other) {  \
        DebugFrameGuard frame("zsl_Object_" #object "_Alarm_1");             \
        FlameRest(self, other, frame);                                       \
    }                                                                        \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {   \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");              \
        FlameStep(self, other, frame, turn);                                 \
    }

FLAME_EVENTS(flameHazard, Turn::None)
FLAME_EVENTS(flameHazardRotating, Turn::Left)
FLAME_EVENTS(flameHazardRotatingRight, Turn::Right)
