// Wisps: small burning lights made of particles only. An emitter stands where the wisp burns and,
// on each step it burns, makes one particle of each of its kinds (a heart, smoke, sparks) at its
// own position. The clock wisps rest and burn in turns of random length kept by two alarms; some
// burn only where the camera can see them.
#include <initializer_list>

#include "Files/Support/Support_Math.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

struct Kind {
    GameVariable system, type;
};
constexpr Kind kFireHeart = {VAR_fireHeartSystem, VAR_fireHeartParticle};
constexpr Kind kBlueHeart = {VAR_blueHeartSystem, VAR_blueHeartParticle};
constexpr Kind kPurpleHeart = {VAR_fireHeartPurpleSystem, VAR_fireHeartPurpleParticle};
constexpr Kind kSmoke = {VAR_flameSmokeSystem, VAR_flameSmokeParticle};
constexpr Kind kSparks = {VAR_flameSparkSystem, VAR_flameSparkParticle};
constexpr Kind kBlueSparks = {VAR_flameSparkBlueSystem, VAR_flameSparkBlueParticle};

const std::initializer_list<Kind> kWisp = {kFireHeart, kBlueHeart, kSmoke, kSparks};
const std::initializer_list<Kind> kBlueWisp = {kBlueHeart, kBlueSparks};
const std::initializer_list<Kind> kPurpleWisp = {kPurpleHeart, kBlueHeart, kSparks};

// Rest (alarm 0) and burn (alarm 1) ranges of the clock wisps.
struct Rhythm {
    double restLow, restHigh, burnLow, burnHigh;
};
constexpr Rhythm kClock = {100, 160, 200, 450};
constexpr Rhythm kSlow = {300, 800, 200, 350};

void SystemsAtOwnDepth(CInstance* self, CInstance* other, std::initializer_list<Kind> kinds, DebugFrameGuard& frame) {
    int32_t line = 1;
    for (const Kind& kind : kinds) {
        frame.SetLine(line++);
        Local depth = GetBuiltin(self, BV_depth), ignored;
        Call(self, other, FN_part_system_depth, &ignored, {&Global(kind.system), &depth});
    }
}

// One particle of each kind at the emitter, in order.
void Burn(CInstance* self, CInstance* other, std::initializer_list<Kind> kinds) {
    for (const Kind& kind : kinds) {
        Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), one = Real(1), ignored;
        Call(self, other, FN_part_particles_create, &ignored, {&Global(kind.system), &x, &y, &Global(kind.type), &one});
    }
}

// Whether the emitter stands in view 0's camera rectangle, stretched right and down by `stretch`.
bool InView(CInstance* self, CInstance* other, double stretch) {
    Local camera;
    Variable_GetValue(self, g_builtinVariableEntries[BV_view_camera].slot, 0, &camera);
    const double c = Num(camera);
    const double left = CallReal(self, other, FN_camera_get_view_x, {c});
    const double top = CallReal(self, other, FN_camera_get_view_y, {c});
    const double right = left + stretch * CallReal(self, other, FN_camera_get_view_width, {c});
    const double bottom = top + stretch * CallReal(self, other, FN_camera_get_view_height, {c});
    return CallReal(self, other, FN_point_in_rectangle, {Get(self, BV_x), Get(self, BV_y), left, top, right, bottom}) >
           0.5;
}

bool Burning(CInstance* self) { return Equal(Slot(self, VAR_doParticleCreate), Real(1)); }

void ClockCreate(CInstance* self, CInstance* other, const Rhythm& rhythm, DebugFrameGuard& frame) {
    SystemsAtOwnDepth(self, other, kWisp, frame);
    frame.SetLine(5);
    Slot(self, VAR_doParticleCreate) = Real(0);
    frame.SetLine(6);
    AlarmSet(self, other, 0, Math_RandomRange(rhythm.restLow, rhythm.restHigh));
}

// The rest is over: alarm_set(1, burn time); doParticleCreate = 1;
void ClockStartBurning(CInstance* self, CInstance* other, const Rhythm& rhythm, DebugFrameGuard& frame) {
    frame.SetLine(1);
    AlarmSet(self, other, 1, Math_RandomRange(rhythm.burnLow, rhythm.burnHigh));
    frame.SetLine(2);
    Slot(self, VAR_doParticleCreate) = Real(1);
}

// The burn is over: alarm_set(0, rest time); doParticleCreate = 0;
void ClockStartResting(CInstance* self, CInstance* other, const Rhythm& rhythm, DebugFrameGuard& frame) {
    frame.SetLine(1);
    AlarmSet(self, other, 0, Math_RandomRange(rhythm.restLow, rhythm.restHigh));
    frame.SetLine(2);
    Slot(self, VAR_doParticleCreate) = Real(0);
}

}  // namespace

// Wisps that burn every step, or while they stand inside the doubled view.
#define FIRST_STEADY_WISP(object, kinds, condition)                          \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        SystemsAtOwnDepth(self, other, kinds, frame);                        \
    }                                                                        \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {   \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");              \
        frame.SetLine(1);                                                    \
        if (condition) Burn(self, other, kinds);                             \
    }

FIRST_STEADY_WISP(virvatuliCaller, kWisp, true)
FIRST_STEADY_WISP(blueVirvaTuliCaller, kBlueWisp, true)
FIRST_STEADY_WISP(purpleVirvatuliCaller, kPurpleWisp, InView(self, other, 2))

// The clock wisps: rest first, then burn and rest in turns.
#define FIRST_CLOCK_WISP(object, rhythm, condition)                          \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        ClockCreate(self, other, rhythm, frame);                             \
    }                                                                        \
    void zsl_Object_##object##_Alarm_0(CInstance* self, CInstance* other) {  \
        DebugFrameGuard frame("zsl_Object_" #object "_Alarm_0");             \
        ClockStartBurning(self, other, rhythm, frame);                       \
    }                                                                        \
    void zsl_Object_##object##_Alarm_1(CInstance* self, CInstance* other) {  \
        DebugFrameGuard frame("zsl_Object_" #object "_Alarm_1");             \
        ClockStartResting(self, other, rhythm, frame);                       \
    }                                                                        \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {   \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");              \
        frame.SetLine(1);                                                    \
        if (condition) Burn(self, other, kWisp);                             \
    }

FIRST_CLOCK_WISP(virvatuliCallerClock, kClock, InView(self, other, 1) && Burning(self))
FIRST_CLOCK_WISP(virvatuliCallerClockSlowGarden, kSlow, InView(self, other, 1) && Burning(self))
FIRST_CLOCK_WISP(virvatuliCallerClockSlow, kSlow, Burning(self))
