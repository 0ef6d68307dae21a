// Scenery that builds itself or moves on its own: spawners that put an element and its overlay (or
// a pole's two halves) on two named layers, bird poles that creep right while out of view, the
// clock swarm that zigzags down the room, and a dark pole that puts a flickering light beside it.
#include "games/first/effects/SceneryCode.h"

using namespace firstgame;

namespace {

// instance_create_layer(x, y, layer, object);
void CreateOnLayer(CInstance* self, CInstance* other, double x, double y, const char* layer, double object) {
    Local vx = Real(x), vy = Real(y), name = Text(layer), index = Real(object), ignored;
    Call(self, other, FN_instance_create_layer, &ignored, {&vx, &vy, &name, &index});
}

void CreatePair(CInstance* self, CInstance* other, DebugFrameGuard& frame, const char* firstLayer, double first,
                const char* secondLayer, double second) {
    frame.SetLine(1);
    CreateOnLayer(self, other, Get(self, BV_x), Get(self, BV_y), firstLayer, first);
    frame.SetLine(2);
    CreateOnLayer(self, other, Get(self, BV_x), Get(self, BV_y), secondLayer, second);
}

// if (!point_in_rectangle(x, y, view of view_camera[0])) x += 0.005;
void CreepOutOfView(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    if (!PositionInView(self, other)) Set(self, BV_x, Get(self, BV_x) + 0.005);
}

// speed = 1; direction = heading; alarm_set(alarm, 180);
void SwarmLeg(CInstance* self, CInstance* other, DebugFrameGuard& frame, double heading, int alarm) {
    frame.SetLine(1);
    Set(self, BV_speed, 1);
    frame.SetLine(2);
    Set(self, BV_direction, heading);
    frame.SetLine(3);
    AlarmSet(self, other, alarm, 180);
}

}  // namespace

void zsl_Object_totemSpawner_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_totemSpawner_Create_0");
    CreatePair(self, other, frame, "decorations1", obj::gardenTotem, "overlay1", obj::gardenTotemOverlay);
}

void zsl_Object_birdPoleSpawner_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_birdPoleSpawner_Create_0");
    CreatePair(self, other, frame, "birdPoleUppers", obj::elmnt_birdPoleUpper, "birdPoleLowers",
               obj::elmnt_birdPoleLower);
}

void zsl_Object_elmnt_birdPoleUpper_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_elmnt_birdPoleUpper_Step_0");
    CreepOutOfView(self, other, frame);
}

void zsl_Object_elmnt_birdPoleLower_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_elmnt_birdPoleLower_Step_0");
    CreepOutOfView(self, other, frame);
}

void zsl_Object_clockSwarm_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockSwarm_Create_0");
    SwarmLeg(self, other, frame, 315, 0);
}

void zsl_Object_clockSwarm_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockSwarm_Alarm_0");
    SwarmLeg(self, other, frame, 315, 1);
}

void zsl_Object_clockSwarm_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockSwarm_Alarm_1");
    SwarmLeg(self, other, frame, 225, 0);
}

// move_wrap(true, true, 20);
void zsl_Object_clockSwarm_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockSwarm_Step_0");
    frame.SetLine(1);
    CallReal(self, other, FN_move_wrap, {1, 1, 20});
}

// instance_create_layer(x + 3, y + 4, "lights", darkLightFlicking); then every such light is scaled.
void zsl_Object_elmnt_darkPole_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_elmnt_darkPole_Create_0");
    frame.SetLine(1);
    CreateOnLayer(self, other, Get(self, BV_x) + 3, Get(self, BV_y) + 4, "lights", obj::darkLightFlicking);
    frame.SetLine(2);
    SetBuiltinOn(obj::darkLightFlicking, BV_image_xscale, Real(0.1416667));
    frame.SetLine(3);
    SetBuiltinOn(obj::darkLightFlicking, BV_image_yscale, Real(0.2349624));
}
