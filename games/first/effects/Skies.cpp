// Skies that chase the player: each step a leader steers toward the player with a speed chosen by
// its distance, and races at 50 a step once it has fallen out of the view. The rain sky follows only
// while the player walks; the clock sky's reflection settles on the player once it has arrived.
// Followers copy their leader's position every step.
#include "Files/IO/IO_Input.h"
#include "games/first/effects/SceneryCode.h"

using namespace firstgame;

namespace {

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr double kRaceSpeed = 50;

double PlayerDistance(CInstance* self, CInstance* other) {
    return CallReal(self, other, FN_distance_to_point, {PlayerGet(BV_x), PlayerGet(BV_y)});
}

// x = velmari.x - 10; y = velmari.y - 10; moveToPoint = 1; mySpeed = 1;
void LeaderCreate(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Set(self, BV_x, PlayerGet(BV_x) - 10);
    Set(self, BV_y, PlayerGet(BV_y) - 10);
    frame.SetLine(2);
    Slot(self, VAR_moveToPoint) = Real(1);
    Slot(self, VAR_mySpeed) = Real(1);
}

// if (moveToPoint == 1) move_towards_point(velmari.x, velmari.y, mySpeed);
void SteerToPlayer(CInstance* self, CInstance* other) {
    if (Equal(Slot(self, VAR_moveToPoint), Real(1))) {
        CallReal(self, other, FN_move_towards_point, {PlayerGet(BV_x), PlayerGet(BV_y), SlotReal(self, VAR_mySpeed)});
    }
}

// The speed by distance; between 95 and 100 the speed stays as it is.
void ChooseSpeed(CInstance* self, CInstance* other) {
    const ScriptValue d = Real(PlayerDistance(self, other));
    auto below = [&](double limit) { return Less(d, Real(limit)); };
    auto above = [&](double limit) { return Less(Real(limit), d); };
    struct Band {
        double from, to, speed;
    };
    for (const Band& band : {Band{-1, 10, 0.5}, Band{10, 20, 0.6}, Band{20, 30, 0.7}, Band{30, 50, 0.8},
                             Band{50, 70, 0.9}, Band{70, 95, 0.95}}) {
        if ((band.from < 0 || !below(band.from)) && below(band.to)) Slot(self, VAR_mySpeed) = Real(band.speed);
    }
    if (above(100) && !above(150)) Slot(self, VAR_mySpeed) = Real(1);
    if (above(150) && !above(200)) Slot(self, VAR_mySpeed) = Real(1.5);
    if (above(200)) Slot(self, VAR_mySpeed) = Real(2);
}

// if (!point_in_rectangle(x, y, view)) mySpeed = 50;
void RaceWhenOutOfView(CInstance* self, CInstance* other) {
    if (!PositionInView(self, other)) Slot(self, VAR_mySpeed) = Real(kRaceSpeed);
}

void FollowLeader(CInstance* self, double leader) {
    Set(self, BV_x, Num(GetBuiltinOf(static_cast<int32_t>(leader), BV_x)));
    Set(self, BV_y, Num(GetBuiltinOf(static_cast<int32_t>(leader), BV_y)));
}

}  // namespace

void zsl_Object_effect_rainSky_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_rainSky_Create_0");
    LeaderCreate(self, frame);
}

void zsl_Object_effect_rainSky_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_rainSky_Step_0");
    frame.SetLine(1);
    SteerToPlayer(self, other);
    frame.SetLine(2);
    if (Less(Real(5), Real(PlayerDistance(self, other)))) {
        if (Keyboard_Check(kLeft) || Keyboard_Check(kRight) || Keyboard_Check(kUp) || Keyboard_Check(kDown)) {
            Slot(self, VAR_moveToPoint) = Real(1);
        } else {
            Slot(self, VAR_moveToPoint) = Real(0);
            Set(self, BV_speed, 0);
        }
    }
    frame.SetLine(3);
    ChooseSpeed(self, other);
    frame.SetLine(4);
    RaceWhenOutOfView(self, other);
}

void zsl_Object_effect_clockSkyReflection_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_clockSkyReflection_Create_0");
    LeaderCreate(self, frame);
    frame.SetLine(3);
    Slot(self, VAR_moveToVelmari) = Real(0);
}

void zsl_Object_effect_clockSkyReflection_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_clockSkyReflection_Step_0");
    frame.SetLine(1);
    SteerToPlayer(self, other);
    frame.SetLine(2);
    if (Less(Real(PlayerDistance(self, other)), Real(0.1))) {
        Slot(self, VAR_moveToVelmari) = Real(SlotReal(self, VAR_moveToVelmari) + 1);
    }
    frame.SetLine(3);
    if (Less(Real(5), Real(PlayerDistance(self, other)))) Slot(self, VAR_moveToPoint) = Real(1);
    frame.SetLine(4);
    if (!Less(Slot(self, VAR_moveToVelmari), Real(1.00001))) {
        Set(self, BV_x, PlayerGet(BV_x));
        Set(self, BV_y, PlayerGet(BV_y));
        Set(self, BV_speed, 0);
        Slot(self, VAR_moveToVelmari) = Real(0);
        Slot(self, VAR_moveToPoint) = Real(0);
    }
    frame.SetLine(5);
    ChooseSpeed(self, other);
    frame.SetLine(6);
    RaceWhenOutOfView(self, other);
}

// x = effect_rainSky.x; y = effect_rainSky.y;  (in Create and every Step)
#define FOLLOWER_EVENT(object, event, leader)                               \
    void zsl_Object_##object##_##event(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_" #event);            \
        frame.SetLine(1);                                                   \
        FollowLeader(self, leader);                                         \
    }

FOLLOWER_EVENT(rainSkyLight, Create_0, obj::effect_rainSky)
FOLLOWER_EVENT(rainSkyLight, Step_0, obj::effect_rainSky)
FOLLOWER_EVENT(effect_rainSkyReflection, Create_0, obj::effect_rainSky)
FOLLOWER_EVENT(effect_rainSkyReflection, Step_0, obj::effect_rainSky)
FOLLOWER_EVENT(clockSkyLight, Step_0, obj::effect_clockSkyReflection)

// Where its leader starts: x = velmari.x - 10; y = velmari.y - 10;
void zsl_Object_clockSkyLight_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockSkyLight_Create_0");
    frame.SetLine(1);
    Set(self, BV_x, PlayerGet(BV_x) - 10);
    Set(self, BV_y, PlayerGet(BV_y) - 10);
}
