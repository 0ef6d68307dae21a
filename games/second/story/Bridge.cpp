// The bridge and the endings: the girl on the bridge arms the jump, the jumping figure falls once the
// player touches it (which decides the ending), her other figure turns to the player and fades as
// it comes near; the ending walk holds the player, swaps the picture to the ending shader and fades
// into one of the two ending rooms, whose objects show the matching picture and fade back to the
// main menu.
#include "games/second/story/StoryCode.h"

namespace secondgame {

using namespace story;

namespace {

// polygon = polygon_from_instance(id);
void RebuildPolygon(CInstance* self, CInstance* other) {
    Local id = GetBuiltin(self, BV_id), polygon;
    ScriptValue* arguments[] = {&id};
    zsl_Script_polygon_from_instance(self, other, &polygon, 1, arguments);
    Slot(self, VAR_polygon) = polygon;
}

bool GlobalIs(GameVariable flag, double value) { return Equal(Global(flag), Real(value)); }

// collisionDone (the ending only) = 0; fadeStart = 0; fade = 0;
void ResetFade(CInstance* self) {
    Slot(self, VAR_fadeStart) = Real(0);
    Slot(self, VAR_fade) = Real(0);
}

}  // namespace

// if (global.suicideStart == 1 && global.suicide == 1) instance_destroy();
// if (room == room_bridge) global.suicideStart = 1;
void zsl_Object_obj_bridgeGirl_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_bridgeGirl_Create_0");
    frame.SetLine(1);
    if (GlobalIs(VAR_suicideStart, 1) && GlobalIs(VAR_suicide, 1)) {
        frame.SetLine(2);
        Destroy(self, other);
    }
    frame.SetLine(3);
    if (Equal(GetBuiltin(self, BV_room), Real(room::room_bridge))) {
        frame.SetLine(4);
        Global(VAR_suicideStart) = Real(1);
    }
}

// event_inherited(); polygon = polygon_from_instance(id); counter = 1024;
// if (global.suicide == 1) instance_destroy();
void zsl_Object_obj_suicideJump_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_suicideJump_Create_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    RebuildPolygon(self, other);
    frame.SetLine(3);
    Slot(self, VAR_counter) = Real(1024);
    frame.SetLine(4);
    if (GlobalIs(VAR_suicide, 1)) {
        frame.SetLine(5);
        Destroy(self, other);
    }
}

// if (global.suicideStart == 1) {
//     if (place_meeting(x, y, mirvo)) { x = 700; y = 200; image_xscale = 1; image_yscale = 1;
//         global.suicide = 1; if (!audio_is_playing(48)) audio_play_sound(48, 1, false); }
//     if (global.suicide == 1) { if (y < 1024) { y = lerp(y, counter, 0.005); counter *= 1.025; }
//         if (y > 1024) { audio_play_sound(49, 1, false); instance_destroy(); } } }
// if (global.suicide == 1) polygon = polygon_from_instance(id);
void zsl_Object_obj_suicideJump_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_suicideJump_Step_0");
    frame.SetLine(1);
    if (GlobalIs(VAR_suicideStart, 1)) {
        frame.SetLine(2);
        if (Meets(self, other, obj::mirvo)) {
            frame.SetLine(3);
            SetBuiltin(self, BV_x, Real(700));
            SetBuiltin(self, BV_y, Real(200));
            frame.SetLine(4);
            SetBuiltin(self, BV_image_xscale, Real(1));
            SetBuiltin(self, BV_image_yscale, Real(1));
            frame.SetLine(5);
            Global(VAR_suicide) = Real(1);
            frame.SetLine(6);
            if (!Playing(self, other, Real(48))) PlaySound(self, other, Real(48), false);
        }
        frame.SetLine(8);
        if (GlobalIs(VAR_suicide, 1)) {
            frame.SetLine(9);
            if (Less(GetBuiltin(self, BV_y), Real(1024))) {
                frame.SetLine(10);
                SetBuiltin(self, BV_y, Lerp(self, other, GetBuiltin(self, BV_y), Slot(self, VAR_counter), 0.005));
                frame.SetLine(11);
                Slot(self, VAR_counter) *= Real(1.025);
            }
            frame.SetLine(13);
            if (Greater(GetBuiltin(self, BV_y), Real(1024))) {
                frame.SetLine(14);
                PlaySound(self, other, Real(49), false);
                frame.SetLine(15);
                Destroy(self, other);
            }
        }
    }
    frame.SetLine(19);
    if (GlobalIs(VAR_suicide, 1)) {
        frame.SetLine(20);
        RebuildPolygon(self, other);
    }
}

// event_inherited(); turn = 1;
void zsl_Object_obj_bridgeGirlDepth_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_bridgeGirlDepth_Create_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    Slot(self, VAR_turn) = Real(1);
}

// if (instance_exists(mirvo)) {
//     if (y > mirvo.y) depth = mirvo.depth - 1; if (y < mirvo.y) depth = mirvo.depth + 1;
//     if (turn == 1 && distance_to_object(mirvo) < 200) {
//         if (mirvo.x < x) image_xscale = 1; if (mirvo.x > x) image_xscale = -1; }
//     var d = distance_to_point(mirvo.x, mirvo.y); if (d <= 100) image_alpha = d / 100; else image_alpha = 1; }
void zsl_Object_obj_bridgeGirlDepth_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_bridgeGirlDepth_Step_0");
    frame.SetLine(1);
    if (!Exists(self, other, obj::mirvo)) return;
    frame.SetLine(2);
    if (Greater(GetBuiltin(self, BV_y), world::Player(BV_y))) {
        frame.SetLine(3);
        SetBuiltin(self, BV_depth, ScriptValue_SubReal(world::Player(BV_depth), 1));
    }
    frame.SetLine(4);
    if (Less(GetBuiltin(self, BV_y), world::Player(BV_y))) {
        frame.SetLine(5);
        SetBuiltin(self, BV_depth, ScriptValue_AddReal(world::Player(BV_depth), 1));
    }
    frame.SetLine(6);
    if (Equal(Slot(self, VAR_turn), Real(1))) {
        Local target = Real(obj::mirvo), distance;
        Call(self, other, FN_distance_to_object, &distance, {&target});
        if (Less(distance, Real(200))) {
            frame.SetLine(7);
            if (Less(world::Player(BV_x), GetBuiltin(self, BV_x))) SetBuiltin(self, BV_image_xscale, Real(1));
            frame.SetLine(8);
            if (Greater(world::Player(BV_x), GetBuiltin(self, BV_x))) SetBuiltin(self, BV_image_xscale, Real(-1));
        }
    }
    frame.SetLine(10);
    Local px = world::Player(BV_x), py = world::Player(BV_y), d;
    Call(self, other, FN_distance_to_point, &d, {&px, &py});
    frame.SetLine(11);
    if (!Greater(d, Real(100))) {
        SetBuiltin(self, BV_image_alpha, ScriptValue_DivReal(d, 100));
    } else {
        frame.SetLine(12);
        SetBuiltin(self, BV_image_alpha, Real(1));
    }
}

// collisionDone = 0; fadeStart = 0; fade = 0;
void zsl_Object_obj_ending_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_ending_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(2);
    ResetFade(self);
}

// fadeStart = 1;
void zsl_Object_obj_ending_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_ending_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_fadeStart) = Real(1);
}

// if (place_meeting(x, y, mirvo)) {
//     instance_destroy(mainShader); if (!instance_exists(endingShader)) instance_create_depth(x, y, depth,
//     endingShader); if (collisionDone == 0) { alarm_set(0, 200); mirvo.x = mirvo.x - 1; mirvo.xprevious = mirvo.x;
//         mirvo.yprevious = mirvo.y; collisionDone = 1; }
//     if (fadeStart == 1) { the fade; if (fade >= 100) room_goto(global.suicide == 1 ? 14 : 13); }
//     mirvo.x = mirvo.xprevious; mirvo.y = mirvo.yprevious; }
void zsl_Object_obj_ending_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_ending_Step_0");
    frame.SetLine(1);
    if (!Meets(self, other, obj::mirvo)) return;
    frame.SetLine(2);
    Destroy(self, other, Real(obj::mainShader));
    frame.SetLine(3);
    if (!Exists(self, other, obj::endingShader)) {
        frame.SetLine(4);
        Local created = CreateAtDepth(self, other, GetBuiltin(self, BV_x), GetBuiltin(self, BV_y),
                                      GetBuiltin(self, BV_depth), obj::endingShader);
    }
    frame.SetLine(5);
    if (Equal(Slot(self, VAR_collisionDone), Real(0))) {
        frame.SetLine(6);
        SetAlarm(self, other, 0, Real(200));
        frame.SetLine(7);
        world::SetPlayer(BV_x, ScriptValue_SubReal(world::Player(BV_x), 1));
        frame.SetLine(8);
        world::SetPlayer(BV_xprevious, world::Player(BV_x));
        frame.SetLine(9);
        world::SetPlayer(BV_yprevious, world::Player(BV_y));
        frame.SetLine(10);
        Slot(self, VAR_collisionDone) = Real(1);
    }
    frame.SetLine(12);
    if (Equal(Slot(self, VAR_fadeStart), Real(1))) {
        frame.SetLine(13);
        AdvanceFade(self, other);
        frame.SetLine(16);
        if (!Less(Slot(self, VAR_fade), Real(100))) {
            frame.SetLine(17);
            RoomGoto(self, other, Real(GlobalIs(VAR_suicide, 1) ? room::room_badEnding : room::room_goodEnding));
        }
    }
    frame.SetLine(21);
    world::SetPlayer(BV_x, world::Player(BV_xprevious));
    frame.SetLine(22);
    world::SetPlayer(BV_y, world::Player(BV_yprevious));
}

// draw_sprite_stretched_ext(48, 0, 0, 0, global.resWidth, global.resHeight, c_white, fade / 100);
void zsl_Object_obj_ending_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_ending_Draw_64");
    frame.SetLine(1);
    DrawOverScreen(self, other, 48, ScriptValue_DivReal(Slot(self, VAR_fade), 100));
}

// Empty: the trigger's own sprite is not drawn.
void zsl_Object_obj_ending_Draw_0(CInstance*, CInstance*) {}

// alarm_set(0, 300); fadeStart = 0; fade = 0;
void zsl_Object_obj_endingEnd_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_endingEnd_Create_0");
    frame.SetLine(1);
    SetAlarm(self, other, 0, Real(300));
    frame.SetLine(2);
    ResetFade(self);
}

// fadeStart = 1;
void zsl_Object_obj_endingEnd_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_endingEnd_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_fadeStart) = Real(1);
}

// if (fadeStart == 1) { the fade; if (fade >= 100) room_goto(room_mainMenu); }
void zsl_Object_obj_endingEnd_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_endingEnd_Step_0");
    frame.SetLine(1);
    if (!Equal(Slot(self, VAR_fadeStart), Real(1))) return;
    frame.SetLine(2);
    AdvanceFade(self, other);
    frame.SetLine(5);
    if (!Less(Slot(self, VAR_fade), Real(100))) {
        frame.SetLine(6);
        RoomGoto(self, other, Real(room::room_mainMenu));
    }
}

// draw_sprite_stretched_ext(48, 0, 0, 0, global.resWidth, global.resHeight, c_white, fade / 100);
void zsl_Object_obj_endingEnd_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_endingEnd_Draw_64");
    frame.SetLine(1);
    DrawOverScreen(self, other, 48, ScriptValue_DivReal(Slot(self, VAR_fade), 100));
}

// Empty: the object's own sprite is not drawn.
void zsl_Object_obj_endingEnd_Draw_0(CInstance*, CInstance*) {}

// if (global.suicide == 1) sprite_index = 157; else sprite_index = 68;
void zsl_Object_obj_EndingSprite_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_EndingSprite_Create_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_sprite_index, Real(GlobalIs(VAR_suicide, 1) ? 157 : 68));
}

}  // namespace secondgame
