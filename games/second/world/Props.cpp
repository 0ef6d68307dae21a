// The level's furniture with behaviour: snails that wander and feel for walls, dock snails that creep
// after the player and fade by their distance from the view centre, the gates that open for the
// player, tombstones that sort themselves in depth, and the commentary notes.
#include "Files/Graphics/DrawState.h"
#include "games/second/world/WorldCode.h"

namespace secondgame {

using namespace world;

namespace {

const double kFeelerNear = ColourRgb(140, 89, 178), kFeelerFar = ColourRgb(222, 247, 234);

// xPoint = random_range(x - 50, x + 50); yPoint = random_range(y - 50, y + 50);
void AimNearSelf(CInstance* self) {
    const double x = ScriptValue_ToReal(GetBuiltin(self, BV_x)), y = ScriptValue_ToReal(GetBuiltin(self, BV_y));
    Slot(self, VAR_xPoint) = Real(Math_RandomRange(x - 50, x + 50));
    Slot(self, VAR_yPoint) = Real(Math_RandomRange(y - 50, y + 50));
}

// xPoint = random_range(xPoint - 5, xPoint + 5); yPoint = random_range(yPoint - 5, yPoint + 5);
void Drift(CInstance* self) {
    const double x = ScriptValue_ToReal(Slot(self, VAR_xPoint));
    Slot(self, VAR_xPoint) = Real(Math_RandomRange(x - 5, x + 5));
    const double y = ScriptValue_ToReal(Slot(self, VAR_yPoint));
    Slot(self, VAR_yPoint) = Real(Math_RandomRange(y - 5, y + 5));
}

// if (collision_line(x, y, xPoint, yPoint, object, false, true) != noone) re-aim within 50 pixels.
void Feel(CInstance* self, CInstance* other, int32_t object) {
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), target = Real(object), precise = Real(0),
          notSelf = Real(1), found;
    Call(self, other, FN_collision_line, &found,
         {&x, &y, &Slot(self, VAR_xPoint), &Slot(self, VAR_yPoint), &target, &precise, &notSelf});
    if (!Equal(found, Real(-4))) AimNearSelf(self);
}

// move_towards_point(xPoint, yPoint, speed); then squeeze toward the side of the target and flip.
void MoveAndFace(CInstance* self, CInstance* other, double speed, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Local pace = Real(speed), ignored;
    Call(self, other, FN_move_towards_point, &ignored, {&Slot(self, VAR_xPoint), &Slot(self, VAR_yPoint), &pace});
    frame.SetLine(2);
    Local scale = GetBuiltin(self, BV_image_xscale);
    if (Less(Slot(self, VAR_xPoint), GetBuiltin(self, BV_x))) {
        frame.SetLine(3);
        if (!Greater(scale, Real(0.8)))
            SetBuiltin(self, BV_image_xscale, Real(-1));
        else
            SetBuiltin(self, BV_image_xscale, ScriptValue_SubReal(scale, 0.05));
    } else {
        frame.SetLine(6);
        if (Less(scale, Real(-0.8)))
            SetBuiltin(self, BV_image_xscale, ScriptValue_AddReal(scale, 0.05));
        else
            SetBuiltin(self, BV_image_xscale, Real(1));
    }
}

// draw_line_colour(x, y, xPoint, yPoint, make_colour_rgb(140, 89, 178), make_colour_rgb(222, 247, 234));
void DrawFeeler(CInstance* self, CInstance* other) {
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), near = Real(kFeelerNear), far = Real(kFeelerFar),
          ignored;
    Call(self, other, FN_draw_line_color, &ignored,
         {&x, &y, &Slot(self, VAR_xPoint), &Slot(self, VAR_yPoint), &near, &far});
}

// cam_x, cam_y = the centre of view 0.
void TakeViewCentre(CInstance* self, CInstance* other) {
    Slot(self, VAR_cam_x) = ViewCentreX(self, other);
    Slot(self, VAR_cam_y) = ViewCentreY(self, other);
}

// xPoint = mirvo.x; yPoint = mirvo.y;
void AimAtPlayer(CInstance* self) {
    Slot(self, VAR_xPoint) = Player(BV_x);
    Slot(self, VAR_yPoint) = Player(BV_y);
}

// instance_destroy(instance_nearest(x, y, object_solid)); instance_destroy();
void OpenWall(CInstance* self, CInstance* other) {
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), solid = Real(obj::object_solid), nearest;
    Call(self, other, FN_instance_nearest, &nearest, {&x, &y, &solid});
    Destroy(self, other, nearest);
    Destroy(self, other);
}

}  // namespace

// xPoint = random_range(x - 50, x + 50); yPoint = random_range(y - 50, y + 50);
void zsl_Object_oSnail_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSnail_Create_0");
    frame.SetLine(1);
    AimNearSelf(self);
}

// event_inherited(); drift the target; feel toward it for walls, the player and other snails.
void zsl_Object_oSnail_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSnail_Step_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    Drift(self);
    frame.SetLine(4);
    Feel(self, other, obj::object_solid);
    frame.SetLine(7);
    Feel(self, other, obj::mirvo);
    frame.SetLine(10);
    Feel(self, other, obj::oSnail);
}

void zsl_Object_oSnail_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSnail_Step_2");
    MoveAndFace(self, other, 0.1, frame);
}

// if (place_meeting(x, y, camCheck)) { draw_self(); the feeler line; }
void zsl_Object_oSnail_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSnail_Draw_0");
    frame.SetLine(1);
    if (!Meets(self, other, obj::camCheck)) return;
    frame.SetLine(2);
    Draw_Self(self);
    frame.SetLine(3);
    DrawFeeler(self, other);
}

// xPoint = mirvo.x; yPoint = mirvo.y; alarmTime = 10; alarm_set(0, alarmTime); cam_x, cam_y = view centre;
void zsl_Object_oDockSnail_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oDockSnail_Create_0");
    frame.SetLine(1);
    AimAtPlayer(self);
    frame.SetLine(3);
    Slot(self, VAR_alarmTime) = Real(10);
    frame.SetLine(4);
    SetAlarm(self, other, 0, Slot(self, VAR_alarmTime));
    frame.SetLine(5);
    TakeViewCentre(self, other);
}

// xPoint = mirvo.x; yPoint = mirvo.y; alarm_set(0, alarmTime);
void zsl_Object_oDockSnail_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oDockSnail_Alarm_0");
    frame.SetLine(1);
    AimAtPlayer(self);
    frame.SetLine(3);
    SetAlarm(self, other, 0, Slot(self, VAR_alarmTime));
}

// event_inherited(); drift; cam_x, cam_y = view centre;
// var d = distance_to_point(cam_x, cam_y); image_alpha = d <= 800 ? (d / 4) / (800 * 4) : 0;
// feel for walls.
void zsl_Object_oDockSnail_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oDockSnail_Step_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    Drift(self);
    frame.SetLine(4);
    TakeViewCentre(self, other);
    frame.SetLine(6);
    Local distance;
    Call(self, other, FN_distance_to_point, &distance, {&Slot(self, VAR_cam_x), &Slot(self, VAR_cam_y)});
    frame.SetLine(7);
    if (!Greater(distance, Real(800))) {
        frame.SetLine(8);
        Local quarter = ScriptValue_DivReal(distance, 4);
        SetBuiltin(self, BV_image_alpha, ScriptValue_DivReal(quarter, 800 * 4));
    } else {
        frame.SetLine(10);
        SetBuiltin(self, BV_image_alpha, Real(0));
    }
    frame.SetLine(11);
    Feel(self, other, obj::object_solid);
}

void zsl_Object_oDockSnail_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oDockSnail_Step_2");
    MoveAndFace(self, other, 0.2, frame);
}

// draw_set_alpha(image_alpha); draw_self(); the feeler line;
// draw_text_ext_transformed(x, y, distance_to_point(mirvo.x, mirvo.y), 1, 1, 0.5, 0.6, 60);
// draw_text_ext_transformed(x, y, distance_to_point(cam_x, cam_y), 1, 2, 0.4, 0.7, 80); draw_set_alpha(1);
void zsl_Object_oDockSnail_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oDockSnail_Draw_0");
    frame.SetLine(1);
    Draw_SetAlpha(ScriptValue_ToReal(GetBuiltin(self, BV_image_alpha)));
    frame.SetLine(2);
    Draw_Self(self);
    frame.SetLine(3);
    DrawFeeler(self, other);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), separation = Real(1), ignored;
    frame.SetLine(4);
    {
        Local playerX = Player(BV_x), playerY = Player(BV_y), toPlayer;
        Call(self, other, FN_distance_to_point, &toPlayer, {&playerX, &playerY});
        Local width = Real(1), xscale = Real(0.5), yscale = Real(0.6), angle = Real(60);
        Call(self, other, FN_draw_text_ext_transformed, &ignored,
             {&x, &y, &toPlayer, &separation, &width, &xscale, &yscale, &angle});
    }
    frame.SetLine(5);
    {
        Local toCentre;
        Call(self, other, FN_distance_to_point, &toCentre, {&Slot(self, VAR_cam_x), &Slot(self, VAR_cam_y)});
        Local width = Real(2), xscale = Real(0.4), yscale = Real(0.7), angle = Real(80);
        Call(self, other, FN_draw_text_ext_transformed, &ignored,
             {&x, &y, &toCentre, &separation, &width, &xscale, &yscale, &angle});
    }
    frame.SetLine(6);
    Draw_SetAlpha(1);
}

// collisionDone = 0; alarmSet = 0; image_speed = 1; eventInherited = 1;
// if (global.gateOpened == 1) { instance_destroy(instance_nearest(x, y, object_solid)); instance_destroy(); }
void zsl_Object_oCentralGate_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oCentralGate_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_alarmSet) = Real(0);
    frame.SetLine(3);
    SetBuiltin(self, BV_image_speed, Real(1));
    frame.SetLine(4);
    Slot(self, VAR_eventInherited) = Real(1);
    frame.SetLine(5);
    if (Equal(Global(VAR_gateOpened), Real(1))) {
        frame.SetLine(6);
        OpenWall(self, other);
    }
}

// collisionDone = 0; alarmSet = 0; image_index = 0;
void zsl_Object_oCentralGate_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oCentralGate_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_alarmSet) = Real(0);
    frame.SetLine(3);
    SetBuiltin(self, BV_image_index, Real(0));
}

// Held closed until touched; with the player above, a half-open pause on frame 27 for 120 steps; with
// the player below, sprite 74 and, past frame 67, the gate and its wall are gone.
void zsl_Object_oCentralGate_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oCentralGate_Step_0");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_eventInherited), Real(1))) ZSL_event_inherited(self, other);
    frame.SetLine(2);
    if (Equal(Slot(self, VAR_collisionDone), Real(0))) SetBuiltin(self, BV_image_index, Real(0));
    frame.SetLine(3);
    if (Equal(Slot(self, VAR_collisionDone), Real(0)) && Meets(self, other, obj::mirvo))
        Slot(self, VAR_collisionDone) = Real(1);
    frame.SetLine(4);
    if (Less(Player(BV_y), GetBuiltin(self, BV_y))) {
        frame.SetLine(5);
        if (Greater(GetBuiltin(self, BV_image_index), Real(27)) && Equal(Slot(self, VAR_alarmSet), Real(0))) {
            frame.SetLine(6);
            SetAlarm(self, other, 0, Real(120));
            frame.SetLine(7);
            Slot(self, VAR_alarmSet) = Real(1);
        }
        frame.SetLine(8);
        if (Equal(Slot(self, VAR_alarmSet), Real(1))) SetBuiltin(self, BV_image_index, Real(27));
    }
    frame.SetLine(9);
    if (Greater(Player(BV_y), GetBuiltin(self, BV_y))) {
        frame.SetLine(10);
        if (Greater(GetBuiltin(self, BV_image_index), Real(67))) {
            frame.SetLine(11);
            if (Greater(GetBuiltin(self, BV_y), Real(1800))) Global(VAR_gateOpened) = Real(1);
            frame.SetLine(12);
            OpenWall(self, other);
        }
        frame.SetLine(14);
        SetBuiltin(self, BV_sprite_index, Real(74));
    }
}

// image_index = random_range(0, 4); depth = 1500;
void zsl_Object_oTombStone_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oTombStone_Create_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_index, Real(Math_RandomRange(0, 4)));
    frame.SetLine(2);
    SetBuiltin(self, BV_depth, Real(1500));
}

// depthDifference = depth - mirvo.depth; depthDifferenceLess = mirvo.depth - depth;
// if (y < mirvo.y && depth < mirvo.depth) depth += depthDifferenceLess + 5;
// if (y > mirvo.y && depth > mirvo.depth) depth -= depthDifference + 5;
void zsl_Object_oTombStone_Step_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oTombStone_Step_1");
    frame.SetLine(1);
    {
        Local depth = GetBuiltin(self, BV_depth), playerDepth = Player(BV_depth);
        Slot(self, VAR_depthDifference) = ScriptValue_Sub(depth, playerDepth);
        frame.SetLine(2);
        Slot(self, VAR_depthDifferenceLess) = ScriptValue_Sub(playerDepth, depth);
    }
    frame.SetLine(3);
    if (Less(GetBuiltin(self, BV_y), Player(BV_y)) && Less(GetBuiltin(self, BV_depth), Player(BV_depth))) {
        frame.SetLine(4);
        Local depth = GetBuiltin(self, BV_depth);
        Local by = ScriptValue_AddInt(Slot(self, VAR_depthDifferenceLess), 5);
        SetBuiltin(self, BV_depth, ScriptValue_Add(depth, by));
    }
    frame.SetLine(5);
    if (Greater(GetBuiltin(self, BV_y), Player(BV_y)) && Greater(GetBuiltin(self, BV_depth), Player(BV_depth))) {
        frame.SetLine(6);
        Local depth = GetBuiltin(self, BV_depth);
        Local by = ScriptValue_AddInt(Slot(self, VAR_depthDifference), 5);
        SetBuiltin(self, BV_depth, ScriptValue_Sub(depth, by));
    }
}

// var n = instance_nearest(x, y + 40, oTombStone); if (y < n.y && depth <= n.depth) depth += 1;
// if (depth == 1000) depth = 1001;
void zsl_Object_oTombStone_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oTombStone_Step_0");
    frame.SetLine(1);
    Local x = GetBuiltin(self, BV_x), below = ScriptValue_AddInt(GetBuiltin(self, BV_y), 40),
          stones = Real(obj::oTombStone), nearest;
    Call(self, other, FN_instance_nearest, &nearest, {&x, &below, &stones});
    const int32_t n = static_cast<int32_t>(ScriptValue_ToReal(nearest));
    frame.SetLine(2);
    if (Less(GetBuiltin(self, BV_y), GetBuiltinOf(n, BV_y)) &&
        !Greater(GetBuiltin(self, BV_depth), GetBuiltinOf(n, BV_depth))) {
        frame.SetLine(3);
        Local depth = GetBuiltin(self, BV_depth);
        SetBuiltin(self, BV_depth, ScriptValue_AddInt(depth, 1));
    }
    frame.SetLine(4);
    if (Equal(GetBuiltin(self, BV_depth), Real(1000))) {
        frame.SetLine(5);
        SetBuiltin(self, BV_depth, Real(1001));
    }
}

// drawCheck();
void zsl_Object_oTombStone_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oTombStone_Draw_0");
    frame.SetLine(1);
    Local ignored;
    zsl_Script_drawCheck(self, other, &ignored, 0, nullptr);
}

// text = "put here";
void zsl_Object_oCommentary_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oCommentary_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_text) = Text("put here");
}

// if (global.commentary == 1) draw_text(x, y, text);
void zsl_Object_oCommentary_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oCommentary_Draw_0");
    frame.SetLine(1);
    if (!Equal(Global(VAR_commentary), Real(1))) return;
    frame.SetLine(2);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), ignored;
    Call(self, other, FN_draw_text, &ignored, {&x, &y, &Slot(self, VAR_text)});
}

}  // namespace secondgame
