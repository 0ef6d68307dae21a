// Will-o'-wisps: flames at one point, a handful of rising particles every step exactly at the
// wisp's position. The clock wisps burn and go dark in turn for random spans kept by two alarms;
// some burn only while they stand inside the view (edges included), the purple one inside a
// rectangle twice the view's size.
#include "games/second/ambience/AmbienceCode.h"
#include "games/second/player/PlayerCalls.h"

namespace secondgame {

using namespace ambience;

namespace {

// The create event of every wisp: the four flame systems to its own depth.
void FlameDepths(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    Code code(self, other);
    int32_t line = 1;
    for (GameVariable system : {VAR_fireHeartSystem, VAR_blueHeartSystem, VAR_flameSmokeSystem, VAR_flameSparkSystem}) {
        frame.SetLine(line++);
        SystemToOwnDepth(code, system);
    }
}

// part_particles_create(system, x, y, type, 1) for each pair, at the wisp's own position.
void Flame(CInstance* self, CInstance* other, std::initializer_list<std::pair<GameVariable, GameVariable>> parts) {
    Code code(self, other);
    for (const auto& [system, type] : parts) {
        Emit(code, system, BuiltinN(self, BV_x), BuiltinN(self, BV_y), type);
    }
}

// Fire, blue fire, smoke and spark: the flame of the plain and clock wisps.
void PlainFlame(CInstance* self, CInstance* other) {
    Flame(self, other,
          {{VAR_fireHeartSystem, VAR_fireHeartParticle},
           {VAR_blueHeartSystem, VAR_blueHeartParticle},
           {VAR_flameSmokeSystem, VAR_flameSmokeParticle},
           {VAR_flameSparkSystem, VAR_flameSparkParticle}});
}

// point_in_rectangle(x, y, left, top, left + reach * width, top + reach * height) for view 0's camera.
bool InView(CInstance* self, CInstance* other, double reach) {
    Code code(self, other);
    Local camera = calls::ViewCamera(self);
    const double left = code.N(FN_camera_get_view_x, camera);
    const double top = code.N(FN_camera_get_view_y, camera);
    const double right = left + reach * code.N(FN_camera_get_view_width, camera);
    const double bottom = top + reach * code.N(FN_camera_get_view_height, camera);
    Local inside =
        code(FN_point_in_rectangle, GetBuiltin(self, BV_x), GetBuiltin(self, BV_y), left, top, right, bottom);
    return Truth(inside);
}

// alarm_set(alarm, random_range(low, high));
void ArmFor(CInstance* self, CInstance* other, double alarm, double low, double high) {
    Code code(self, other);
    const double steps = Math_RandomRange(low, high);
    Drop(code(FN_alarm_set, alarm, steps));
}

struct Clock {
    double darkMin, darkMax, burnMin, burnMax;
};
constexpr Clock kQuickClock{100, 160, 200, 450}, kSlowClock{300, 800, 200, 350};

void ClockCreate(CInstance* self, CInstance* other, DebugFrameGuard& frame, const Clock& clock) {
    FlameDepths(self, other, frame);
    frame.SetLine(5);
    Slot(self, VAR_doParticleCreate) = Real(0);
    frame.SetLine(6);
    ArmFor(self, other, 0, clock.darkMin, clock.darkMax);
}

// The end of a dark span: burn for a while.
void ClockLight(CInstance* self, CInstance* other, DebugFrameGuard& frame, const Clock& clock) {
    frame.SetLine(1);
    ArmFor(self, other, 1, clock.burnMin, clock.burnMax);
    frame.SetLine(2);
    Slot(self, VAR_doParticleCreate) = Real(1);
}

// The end of a burning span: dark for a while.
void ClockDarken(CInstance* self, CInstance* other, DebugFrameGuard& frame, const Clock& clock) {
    frame.SetLine(1);
    ArmFor(self, other, 0, clock.darkMin, clock.darkMax);
    frame.SetLine(2);
    Slot(self, VAR_doParticleCreate) = Real(0);
}

bool Burning(CInstance* self) { return Equal(Slot(self, VAR_doParticleCreate), Real(1)); }

}  // namespace

void zsl_Object_virvatuliCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCaller_Create_0");
    FlameDepths(self, other, frame);
}

void zsl_Object_virvatuliCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCaller_Step_0");
    frame.SetLine(1);
    PlainFlame(self, other);
}

void zsl_Object_virvatuliCallerClock_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClock_Create_0");
    ClockCreate(self, other, frame, kQuickClock);
}

void zsl_Object_virvatuliCallerClock_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClock_Alarm_0");
    ClockLight(self, other, frame, kQuickClock);
}

void zsl_Object_virvatuliCallerClock_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClock_Alarm_1");
    ClockDarken(self, other, frame, kQuickClock);
}

void zsl_Object_virvatuliCallerClock_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClock_Step_0");
    frame.SetLine(1);
    if (InView(self, other, 1) && Burning(self)) PlainFlame(self, other);
}

void zsl_Object_virvatuliCallerClockSlowGarden_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClockSlowGarden_Create_0");
    ClockCreate(self, other, frame, kSlowClock);
}

void zsl_Object_virvatuliCallerClockSlowGarden_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClockSlowGarden_Alarm_0");
    ClockLight(self, other, frame, kSlowClock);
}

void zsl_Object_virvatuliCallerClockSlowGarden_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClockSlowGarden_Alarm_1");
    ClockDarken(self, other, frame, kSlowClock);
}

void zsl_Object_virvatuliCallerClockSlowGarden_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClockSlowGarden_Step_0");
    frame.SetLine(1);
    if (InView(self, other, 1) && Burning(self)) PlainFlame(self, other);
}

void zsl_Object_virvatuliCallerClockSlow_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClockSlow_Create_0");
    ClockCreate(self, other, frame, kSlowClock);
}

void zsl_Object_virvatuliCallerClockSlow_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClockSlow_Alarm_0");
    ClockLight(self, other, frame, kSlowClock);
}

void zsl_Object_virvatuliCallerClockSlow_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClockSlow_Alarm_1");
    ClockDarken(self, other, frame, kSlowClock);
}

// The slow wisp burns wherever the view is.
void zsl_Object_virvatuliCallerClockSlow_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_virvatuliCallerClockSlow_Step_0");
    frame.SetLine(1);
    if (Burning(self)) PlainFlame(self, other);
}

void zsl_Object_blueVirvaTuliCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_blueVirvaTuliCaller_Create_0");
    FlameDepths(self, other, frame);
}

void zsl_Object_blueVirvaTuliCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_blueVirvaTuliCaller_Step_0");
    frame.SetLine(1);
    Flame(self, other,
          {{VAR_blueHeartSystem, VAR_blueHeartParticle}, {VAR_flameSparkBlueSystem, VAR_flameSparkBlueParticle}});
}

void zsl_Object_purpleVirvatuliCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_purpleVirvatuliCaller_Create_0");
    FlameDepths(self, other, frame);
}

void zsl_Object_purpleVirvatuliCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_purpleVirvatuliCaller_Step_0");
    frame.SetLine(1);
    if (!InView(self, other, 2)) return;
    frame.SetLine(2);
    Flame(self, other,
          {{VAR_fireHeartPurpleSystem, VAR_fireHeartPurpleParticle},
           {VAR_blueHeartSystem, VAR_blueHeartParticle},
           {VAR_flameSparkSystem, VAR_flameSparkParticle}});
}

}  // namespace secondgame
