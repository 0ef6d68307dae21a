// The emitters rooms stretch over regions: sleet, dust, ash, forest motes, rain at three distances,
// sparks, mycelium, flies and mist. Each moves the systems it feeds to its own depth when created,
// and makes particles at random points of its box; most only while the box overlaps the view-check
// box, and then without drawing a random number when it does not.
#include "Files/Graphics/Shapes.h"
#include "games/second/ambience/AmbienceCode.h"
#include "Files/Function/Function_MathValues.h"

namespace secondgame {

using namespace ambience;

namespace {

// Every emitter's create event: part_system_depth(system, depth) for each system it feeds.
void DepthOf(CInstance* self, CInstance* other, DebugFrameGuard& frame, std::initializer_list<GameVariable> systems) {
    Code code(self, other);
    int32_t line = 1;
    for (GameVariable system : systems) {
        frame.SetLine(line++);
        SystemToOwnDepth(code, system);
    }
}

// repeat (count) part_particles_create(system, px, py, type, 1);
void Burst(Code& code, int count, GameVariable system, GameVariable type) {
    for (int i = 0; i < count; ++i) EmitInBox(code, system, type);
}

// if (place_meeting(x, y, camCheck)) repeat (count) ...
void StepOnScreen(CInstance* self, CInstance* other, DebugFrameGuard& frame, int count, GameVariable system,
                  GameVariable type) {
    Code code(self, other);
    frame.SetLine(1);
    if (!OnScreen(code)) return;
    frame.SetLine(2);
    Burst(code, count, system, type);
}

// The sparks of both colours, one of each.
void Sparks(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    Code code(self, other);
    frame.SetLine(2);
    EmitInBox(code, VAR_flameSparkSystem, VAR_flameSparkParticle);
    frame.SetLine(3);
    EmitInBox(code, VAR_flameSparkBlueSystem, VAR_flameSparkBlueParticle);
}

// choose(0, 0, ... 0, 1): twenty-nine 0s and one 1.
int64_t OneInThirty() {
    ScriptValue values[30];
    ScriptValue* pointers[30];
    for (int i = 0; i < 30; ++i) {
        values[i] = Real(i == 29 ? 1 : 0);
        pointers[i] = &values[i];
    }
    Local chosen;
    Math_Choose(&chosen, 30, pointers);
    return static_cast<int64_t>(Num(chosen));
}

// draw_rectangle(x, y, x + 16 * image_xscale, y + 16 * image_yscale, true);
void Outline(CInstance* self) {
    const double x = BuiltinN(self, BV_x), y = BuiltinN(self, BV_y);
    Draw_Rectangle(static_cast<float>(x), static_cast<float>(y),
                   static_cast<float>(x + 16 * BuiltinN(self, BV_image_xscale)),
                   static_cast<float>(y + 16 * BuiltinN(self, BV_image_yscale)), true);
}

// repeat (10) part_particles_create(global.mistSystem, px, py, global.mist, 1);
void Puff(CInstance* self, CInstance* other) {
    Code code(self, other);
    Burst(code, 10, VAR_mistSystem, VAR_mist);
}

}  // namespace

void zsl_Object_sleetCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleetCaller_Create_0");
    DepthOf(self, other, frame, {VAR_sleetSystem, VAR_sleetSystem1, VAR_sleetLightSystem});
}

// 15 flakes, 2 of the slanting sleet and one speck a step while in view.
void zsl_Object_sleetCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleetCaller_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    if (!OnScreen(code)) return;
    frame.SetLine(2);
    Burst(code, 15, VAR_sleetSystem, VAR_sleetParticle);
    frame.SetLine(3);
    Burst(code, 2, VAR_sleetSystem1, VAR_sleetParticle1);
    frame.SetLine(4);
    Burst(code, 1, VAR_sleetLightSystem, VAR_sleetLightParticle);
}

void zsl_Object_dustCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dustCaller_Create_0");
    DepthOf(self, other, frame, {VAR_sleetLightSystem});
}

void zsl_Object_dustCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dustCaller_Step_0");
    StepOnScreen(self, other, frame, 1, VAR_sleetLightSystem, VAR_sleetLightParticle);
}

void zsl_Object_ashCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_ashCaller_Create_0");
    DepthOf(self, other, frame, {VAR_ashSystem});
}

void zsl_Object_ashCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_ashCaller_Step_0");
    StepOnScreen(self, other, frame, 1, VAR_ashSystem, VAR_ashParticle);
}

void zsl_Object_forestCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_forestCaller_Create_0");
    DepthOf(self, other, frame, {VAR_forestSystem});
}

void zsl_Object_forestCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_forestCaller_Step_0");
    StepOnScreen(self, other, frame, 3, VAR_forestSystem, VAR_forestParticle);
}

void zsl_Object_rainCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainCaller_Create_0");
    DepthOf(self, other, frame, {VAR_rainSystem});
}

void zsl_Object_rainCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainCaller_Step_0");
    StepOnScreen(self, other, frame, 3, VAR_rainSystem, VAR_rainParticle);
}

void zsl_Object_sparkCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sparkCaller_Create_0");
    DepthOf(self, other, frame, {VAR_flameSparkSystem, VAR_flameSparkBlueSystem});
}

void zsl_Object_sparkCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sparkCaller_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    if (OnScreen(code)) Sparks(self, other, frame);
}

// The create event has no statements: the sparks keep the depth others gave their systems.
void zsl_Object_sparkNoCheck_Create_0(CInstance*, CInstance*) {}

void zsl_Object_sparkNoCheck_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sparkNoCheck_Step_0");
    Sparks(self, other, frame);
}

// In view, one step in thirty (by chance) a burst of one particle of every kind the other emitters
// make, the dust twice.
void zsl_Object_areaCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_areaCaller_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    if (!OnScreen(code)) return;
    frame.SetLine(2);
    const int64_t bursts = OneInThirty();
    static const GameVariable kBurst[][2] = {
        {VAR_flameSparkSystem, VAR_flameSparkParticle}, {VAR_flameSparkBlueSystem, VAR_flameSparkBlueParticle},
        {VAR_sleetSystem, VAR_sleetParticle},           {VAR_sleetSystem1, VAR_sleetParticle1},
        {VAR_sleetLightSystem, VAR_sleetLightParticle}, {VAR_rainSystem, VAR_rainParticle},
        {VAR_forestSystem, VAR_forestParticle},         {VAR_sleetLightSystem, VAR_sleetLightParticle},
        {VAR_myceliumSystem, VAR_myceliumParticle},     {VAR_flySystem, VAR_flyParticle},
    };
    for (int64_t i = 0; i < bursts; ++i) {
        int32_t line = 3;
        for (const auto& pair : kBurst) {
            frame.SetLine(line++);
            EmitInBox(code, pair[0], pair[1]);
        }
    }
}

void zsl_Object_myceliumCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_myceliumCaller_Create_0");
    DepthOf(self, other, frame, {VAR_myceliumSystem});
}

// One spore a step in thirty, in view or not.
void zsl_Object_myceliumCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_myceliumCaller_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    Burst(code, static_cast<int>(OneInThirty()), VAR_myceliumSystem, VAR_myceliumParticle);
}

void zsl_Object_myceliumCaller_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_myceliumCaller_Draw_0");
    frame.SetLine(1);
    Outline(self);
}

void zsl_Object_flyCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_flyCaller_Create_0");
    DepthOf(self, other, frame, {VAR_flySystem});
}

void zsl_Object_flyCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_flyCaller_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    Burst(code, static_cast<int>(OneInThirty()), VAR_flySystem, VAR_flyParticle);
}

// The mist clock: a first puff at once, wherever the view is, then one every alarmTime steps
// while in view; the clock runs on out of view.
void zsl_Object_mistCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mistCaller_Create_0");
    DepthOf(self, other, frame, {VAR_mistSystem});
    frame.SetLine(2);
    Slot(self, VAR_alarmTime) = Real(200);
    frame.SetLine(3);
    Code code(self, other);
    Drop(code(FN_alarm_set, 0, Slot(self, VAR_alarmTime)));
    frame.SetLine(4);
    Puff(self, other);
}

void zsl_Object_mistCaller_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mistCaller_Alarm_0");
    Code code(self, other);
    frame.SetLine(1);
    if (OnScreen(code)) {
        frame.SetLine(2);
        Puff(self, other);
    }
    frame.SetLine(3);
    Drop(code(FN_alarm_set, 0, Slot(self, VAR_alarmTime)));
}

void zsl_Object_mistCaller_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mistCaller_Draw_0");
    frame.SetLine(1);
    Outline(self);
}

// The rain of the menus and the far views: every step, in view or not.
void zsl_Object_menuCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_menuCaller_Create_0");
    DepthOf(self, other, frame, {VAR_rainSystem});
}

void zsl_Object_menuCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_menuCaller_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    Burst(code, 3, VAR_rainSystem, VAR_rainParticle);
}

void zsl_Object_smallRainCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_smallRainCaller_Create_0");
    DepthOf(self, other, frame, {VAR_smallRainSystem});
}

void zsl_Object_smallRainCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_smallRainCaller_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    Burst(code, 6, VAR_smallRainSystem, VAR_smallRainParticle);
}

void zsl_Object_farRainCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_farRainCaller_Create_0");
    DepthOf(self, other, frame, {VAR_farRainSystem});
}

void zsl_Object_farRainCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_farRainCaller_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    Burst(code, 12, VAR_farRainSystem, VAR_farRainParticle);
}

}  // namespace secondgame
