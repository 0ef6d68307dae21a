// The player character mirvo: four-way walking with acceleration, stopping at solids, facing, its
// caster polygon, the fade it leaves at a room end; its echo mirvoFollow; the check object oCheck;
// and drawCheck, which draws scenery only where the camera's check area is.
#include "Files/Graphics/DrawState.h"
#include "Files/IO/IO_Input.h"
#include "Files/Motion/CollisionQueries.h"
#include "Files/Object/EventDispatch.h"
#include "games/second/GameCode.h"
#include "games/second/player/PlayerCalls.h"

namespace secondgame {

using namespace calls;

namespace {

// polygon = polygon_from_instance(id);
void RebuildPolygon(CInstance* self, CInstance* other) {
    Local id = GetBuiltin(self, BV_id), polygon;
    ScriptValue* arguments[] = {&id};
    zsl_Script_polygon_from_instance(self, other, &polygon, 1, arguments);
    Slot(self, VAR_polygon) = polygon;
}

struct Direction {
    int key;
    double dx, dy;       // the probe's offset per pixel of myCollision, and the move's sign
    GameVariable speed;  // the direction's current speed
    double facing;       // image_xscale while walking this way; 0: the facing stays
};
const Direction kDirections[] = {{37, -1, 0, VAR_leftWalkSpeed, 1},
                                 {39, 1, 0, VAR_rightWalkSpeed, -1},
                                 {40, 0, 1, VAR_downWalkSpeed, 0},
                                 {38, 0, -1, VAR_upWalkSpeed, 0}};

}  // namespace

// event_inherited(); polygon = polygon_from_instance(id); walkSpeed = 1; myCollision = 1;
// leftWalkSpeed = rightWalkSpeed = downWalkSpeed = upWalkSpeed = 0; increment = 0.025;
// alarm[0] = 60; if (global.quenmar == 1) image_alpha = 0;
void zsl_Object_mirvo_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvo_Create_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    RebuildPolygon(self, other);
    frame.SetLine(3);
    Slot(self, VAR_walkSpeed) = Real(1);
    frame.SetLine(4);
    Slot(self, VAR_myCollision) = Real(1);
    frame.SetLine(5);
    Slot(self, VAR_leftWalkSpeed) = Real(0);
    Slot(self, VAR_rightWalkSpeed) = Real(0);
    Slot(self, VAR_downWalkSpeed) = Real(0);
    Slot(self, VAR_upWalkSpeed) = Real(0);
    frame.SetLine(6);
    Slot(self, VAR_increment) = Real(0.025);
    frame.SetLine(7);
    Alarm(self, other, 0, 60);
    frame.SetLine(8);
    if (Equal(Global(VAR_quenmar), Real(1))) {
        frame.SetLine(9);
        SetBuiltin(self, BV_image_alpha, Real(0));
    }
}

// x = decimalRound(x, 2);
void zsl_Object_mirvo_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvo_Alarm_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_x, DecimalRound(self, other, GetBuiltin(self, BV_x), 2));
}

// Per direction: if (keyboard_check(key) && place_free(probe) && !global.still) { move by the
// speed; face (left and right, unless global.spriteStill); if (speed < walkSpeed) speed +=
// increment; } Then released keys zero their speeds, speeds above walkSpeed are capped, and the
// polygon is rebuilt.
void zsl_Object_mirvo_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvo_Step_0");
    int32_t line = 1;
    for (const Direction& d : kDirections) {
        frame.SetLine(line);
        if (Keyboard_Check(d.key)) {
            const double reach = Num(Slot(self, VAR_myCollision));
            const float px = static_cast<float>(Num(GetBuiltin(self, BV_x)) + d.dx * reach);
            const float py = static_cast<float>(Num(GetBuiltin(self, BV_y)) + d.dy * reach);
            if (Place_Free(self, px, py) && !Truth(Global(VAR_still))) {
                frame.SetLine(line + 1);
                const BuiltinVariable axis = d.dx != 0 ? BV_x : BV_y;
                const double sign = d.dx != 0 ? d.dx : d.dy;
                Local position = GetBuiltin(self, axis);
                if (sign > 0) {
                    position += Slot(self, d.speed);
                } else {
                    position -= Slot(self, d.speed);
                }
                SetBuiltin(self, axis, position);
                if (d.facing != 0) {
                    frame.SetLine(line + 2);
                    if (!Truth(Global(VAR_spriteStill))) SetBuiltin(self, BV_image_xscale, Real(d.facing));
                }
                frame.SetLine(line + 3);
                if (Less(Slot(self, d.speed), Slot(self, VAR_walkSpeed)))
                    Slot(self, d.speed) += Slot(self, VAR_increment);
            }
        }
        line += 4;
    }
    for (const Direction& d : kDirections) {
        frame.SetLine(line++);
        if (!Keyboard_Check(d.key)) Slot(self, d.speed) = Real(0);
    }
    for (const Direction& d : kDirections) {
        frame.SetLine(line++);
        if (Greater(Slot(self, d.speed), Slot(self, VAR_walkSpeed))) Slot(self, d.speed) = Slot(self, VAR_walkSpeed);
    }
    frame.SetLine(line);
    RebuildPolygon(self, other);
}

// instance_create_layer(0, 0, "Instances", object_SecondFade); global.lastX = x; global.lastY = y;
void zsl_Object_mirvo_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvo_Other_5");
    frame.SetLine(1);
    Local zero = Real(0), layer = Text("Instances"), object = Real(obj::object_SecondFade), created;
    Call(self, other, FN_instance_create_layer, &created, {&zero, &zero, &layer, &object});
    frame.SetLine(2);
    Global(VAR_lastX) = GetBuiltin(self, BV_x);
    frame.SetLine(3);
    Global(VAR_lastY) = GetBuiltin(self, BV_y);
}

// mirvo.layer = layer_get_id("Instances");
void zsl_Object_mirvo_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvo_Other_4");
    frame.SetLine(1);
    Local name = Text("Instances"), layer;
    Call(self, other, FN_layer_get_id, &layer, {&name});
    SetBuiltinOn(obj::mirvo, BV_layer, layer);
}

// global.lerpVar = 40;
void zsl_Object_mirvo_KeyPress_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvo_KeyPress_1");
    frame.SetLine(1);
    Global(VAR_lerpVar) = Real(40);
}

namespace {
// x = mirvo.x; y = mirvo.y;
void JumpToPlayer(CInstance* self) {
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::mirvo, BV_x));
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::mirvo, BV_y));
}
}  // namespace

// alpha = 0.125; image_alpha = alpha; alarmTime = 5; x = mirvo.x; y = mirvo.y; alarm[0] = alarmTime;
void zsl_Object_mirvoFollow_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoFollow_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_alpha) = Real(0.125);
    frame.SetLine(2);
    SetBuiltin(self, BV_image_alpha, Slot(self, VAR_alpha));
    frame.SetLine(3);
    Slot(self, VAR_alarmTime) = Real(5);
    frame.SetLine(4);
    JumpToPlayer(self);
    frame.SetLine(6);
    Alarm(self, other, 0, Num(Slot(self, VAR_alarmTime)));
}

// x = mirvo.x; y = mirvo.y; image_alpha = alpha; alarm[0] = alarmTime;
void zsl_Object_mirvoFollow_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoFollow_Alarm_0");
    frame.SetLine(1);
    JumpToPlayer(self);
    frame.SetLine(3);
    SetBuiltin(self, BV_image_alpha, Slot(self, VAR_alpha));
    frame.SetLine(4);
    Alarm(self, other, 0, Num(Slot(self, VAR_alarmTime)));
}

// if (y > mirvo.y) depth = mirvo.depth - 1; if (y < mirvo.y) depth = mirvo.depth + 1;
// sprite_index = mirvo.sprite_index; image_xscale = mirvo.image_xscale;
void zsl_Object_mirvoFollow_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoFollow_Step_0");
    frame.SetLine(1);
    if (Greater(GetBuiltin(self, BV_y), GetBuiltinOf(obj::mirvo, BV_y))) {
        frame.SetLine(2);
        SetBuiltin(self, BV_depth, ScriptValue_SubInt(GetBuiltinOf(obj::mirvo, BV_depth), 1));
    }
    frame.SetLine(3);
    if (Less(GetBuiltin(self, BV_y), GetBuiltinOf(obj::mirvo, BV_y))) {
        frame.SetLine(4);
        SetBuiltin(self, BV_depth, ScriptValue_AddInt(GetBuiltinOf(obj::mirvo, BV_depth), 1));
    }
    frame.SetLine(5);
    SetBuiltin(self, BV_sprite_index, GetBuiltinOf(obj::mirvo, BV_sprite_index));
    frame.SetLine(6);
    SetBuiltin(self, BV_image_xscale, GetBuiltinOf(obj::mirvo, BV_image_xscale));
}

// gpu_set_blendmode(bm_add); if (global.quenmar == 0) draw_self(); gpu_set_blendmode(bm_normal);
void zsl_Object_mirvoFollow_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoFollow_Draw_0");
    frame.SetLine(1);
    Local add = Real(1), normal = Real(0), ignored;
    Call(self, other, FN_gpu_set_blendmode, &ignored, {&add});
    frame.SetLine(2);
    if (Equal(Global(VAR_quenmar), Real(0))) {
        frame.SetLine(3);
        Draw_Self(self);
    }
    frame.SetLine(4);
    Call(self, other, FN_gpu_set_blendmode, &ignored, {&normal});
}

// if (place_meeting(x, y, camCheck)) draw_self();
ScriptValue* zsl_Script_drawCheck(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                  ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_drawCheck");
    *result = Real(0);
    frame.SetLine(1);
    if (MeetingHere(self, other, Real(obj::camCheck))) {
        frame.SetLine(2);
        Draw_Self(self);
    }
    return result;
}

// oCheck only marks a place: its events are empty.
void zsl_Object_oCheck_Create_0(CInstance*, CInstance*) {}
void zsl_Object_oCheck_Step_0(CInstance*, CInstance*) {}
void zsl_Object_oCheck_Collision_9522f53b_228b_4e76_b487_f6d927fcaaa0(CInstance*, CInstance*) {}
void zsl_Object_oCheck_Collision_c01a5121_89cc_4dd5_94c4_952deec7dfb8(CInstance*, CInstance*) {}

}  // namespace secondgame
