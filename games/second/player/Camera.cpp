// The camera: objCam eases view 0 toward its target and sizes the view, the window and the
// application surface; localVars and localCamera zones pull the view size, the effect levels and
// the target's place in the view while the player stands in them; camCheck covers the view;
// screenEffects keeps the scan-line scale and a frame counter; stillCam is a fixed target.
#include "games/second/GameCode.h"
#include "games/second/player/PlayerCalls.h"

namespace secondgame {

using namespace calls;

// global.view_width = global.resWidth / 25; global.view_height = global.resHeight / 25;
// global.viewOffsetHor = 0.5; global.viewOffsetVer = 0.5;
// window_set_size(global.window_wScale, global.window_hScale); alarm_set(0, 1);
// surface_resize(application_surface, global.resWidth, global.resHeight);
// follow = mirvo; followSpeed = 25; xTo = x; yTo = y;
void zsl_Object_objCam_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objCam_Create_0");
    frame.SetLine(1);
    // The view starts at a 25th of the resolution, so 1280 x 720 gives 51.2 x 28.8. It widens
    // later, while the player stands in a localVars zone that pulls these two globals.
    Global(VAR_view_width) = ScriptValue_Div(Global(VAR_resWidth), Real(25));
    frame.SetLine(2);
    Global(VAR_view_height) = ScriptValue_Div(Global(VAR_resHeight), Real(25));
    frame.SetLine(3);
    // An offset is the share of the view that lies left of, or above, the camera point. At 0.5 the
    // point is in the middle.
    Global(VAR_viewOffsetHor) = Real(0.5);
    frame.SetLine(4);
    Global(VAR_viewOffsetVer) = Real(0.5);
    frame.SetLine(5);
    Local width = Global(VAR_window_wScale), height = Global(VAR_window_hScale), ignored;
    Call(self, other, FN_window_set_size, &ignored, {&width, &height});
    frame.SetLine(6);
    // Alarm 0 centres the window one step later, because in GameMaker a new window size has to
    // take effect before window_center can work from it.
    Alarm(self, other, 0, 1);
    frame.SetLine(7);
    Local surface = GetBuiltin(self, BV_application_surface), w = Global(VAR_resWidth), h = Global(VAR_resHeight);
    Call(self, other, FN_surface_resize, &ignored, {&surface, &w, &h});
    frame.SetLine(8);
    // This stores the object rather than one instance, and Step looks its position up again each
    // time. Creation code that runs after this event can replace both follow and followSpeed.
    Slot(self, VAR_follow) = Real(obj::mirvo);
    frame.SetLine(9);
    // followSpeed is a divisor, so a larger number follows more slowly. At 1 the camera closes the
    // whole gap in one step. It must not be 0.
    Slot(self, VAR_followSpeed) = Real(25);
    frame.SetLine(10);
    // Step moves toward xTo and yTo before it refreshes them, so they need a value from the start.
    // Using the camera's own position makes the first gap 0.
    Slot(self, VAR_xTo) = GetBuiltin(self, BV_x);
    frame.SetLine(11);
    Slot(self, VAR_yTo) = GetBuiltin(self, BV_y);
}

// window_center();
void zsl_Object_objCam_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objCam_Alarm_0");
    frame.SetLine(1);
    Local ignored;
    Call(self, other, FN_window_center, &ignored);
}

// camera_set_view_size(view_camera[0], global.view_width, global.view_height);
// x += (xTo - x) / followSpeed; y += (yTo - y) / followSpeed;
// if (follow != noone) { xTo = follow.x; yTo = follow.y; }
// camera_set_view_pos(view_camera[0], x - global.view_width * global.viewOffsetHor,
//                     y - global.view_height * global.viewOffsetVer);
// with (mirvo) if (!place_meeting(x, y, localCamera)) {
//     global.viewOffsetHor = lerp(global.viewOffsetHor, 0.5, 0.003);
//     global.viewOffsetVer = lerp(global.viewOffsetVer, 0.5, 0.003); }
void zsl_Object_objCam_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objCam_Step_0");
    frame.SetLine(1);
    Local ignored;
    {
        // The size is sent again on each step because the localVars zones change the two globals
        // while the room runs.
        Local camera = ViewCamera(self), w = Global(VAR_view_width), h = Global(VAR_view_height);
        Call(self, other, FN_camera_set_view_size, &ignored, {&camera, &w, &h});
    }
    frame.SetLine(2);
    {
        Local x = GetBuiltin(self, BV_x);
        // Each step closes 1/followSpeed of what is left. With x 100, xTo 200 and followSpeed 25,
        // x becomes 104, then 107.84, so the camera slows as it nears the target.
        Local gap = ScriptValue_Sub(Slot(self, VAR_xTo), x);
        x += ScriptValue_Div(gap, Slot(self, VAR_followSpeed));
        SetBuiltin(self, BV_x, x);
    }
    frame.SetLine(3);
    {
        Local y = GetBuiltin(self, BV_y);
        Local gap = ScriptValue_Sub(Slot(self, VAR_yTo), y);
        y += ScriptValue_Div(gap, Slot(self, VAR_followSpeed));
        SetBuiltin(self, BV_y, y);
    }
    frame.SetLine(4);
    // -4 is GameMaker's noone. With it, xTo and yTo keep their last values and the camera glides
    // to rest there.
    if (!Equal(Slot(self, VAR_follow), Real(-4))) {
        // The target is read after the move above, so the camera heads for the position read on
        // the preceding step.
        const int32_t target = ScriptValue_ToInt32(Slot(self, VAR_follow));
        frame.SetLine(5);
        Slot(self, VAR_xTo) = GetBuiltinOf(target, BV_x);
        frame.SetLine(6);
        Slot(self, VAR_yTo) = GetBuiltinOf(target, BV_y);
    }
    frame.SetLine(7);
    {
        Local camera = ViewCamera(self);
        // The left edge is the camera point less its share of the width. With x 500 and width 480,
        // an offset of 0.5 gives 260 and 0.25 gives 380, which shows more of what lies to the
        // right.
        Local left =
            ScriptValue_Sub(GetBuiltin(self, BV_x), ScriptValue_Mul(Global(VAR_view_width), Global(VAR_viewOffsetHor)));
        Local top = ScriptValue_Sub(GetBuiltin(self, BV_y),
                                    ScriptValue_Mul(Global(VAR_view_height), Global(VAR_viewOffsetVer)));
        Call(self, other, FN_camera_set_view_pos, &ignored, {&camera, &left, &top});
    }
    frame.SetLine(8);
    // Outside any localCamera zone the offsets drift back to the middle: 0.25 becomes 0.25075
    // after one step. The zone test keeps this from working against localCamera's own pull. The
    // view was placed above, so a change made here shows on the next step.
    WithIterator_Run(self, other, obj::mirvo, [&] {
        frame.SetLine(9);
        if (!MeetingHere(self, other, Real(obj::localCamera))) {
            frame.SetLine(10);
            Global(VAR_viewOffsetHor) = Lerp(self, other, Global(VAR_viewOffsetHor), 0.5, 0.003);
            frame.SetLine(11);
            Global(VAR_viewOffsetVer) = Lerp(self, other, Global(VAR_viewOffsetVer), 0.5, 0.003);
        }
    });
}

// view_enabled = true; view_visible[0] = true;
void zsl_Object_objCam_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objCam_Other_4");
    frame.SetLine(1);
    // This is the Room Start event, so the view is switched on for each room the camera enters.
    SetBuiltin(self, BV_view_enabled, ScriptValue::Bool(true));
    frame.SetLine(2);
    const ScriptValue on = ScriptValue::Bool(true);
    // view_visible holds one entry per view, so it is written by index, here view 0, unlike the
    // single view_enabled flag.
    Variable_SetValue(self, g_tableNameEntries[BV_view_visible].slot, 0, &on);
}

// vignetteAlpha = 0.1; scanlineAlpha = 0.05; scanlineSize = 1; view_width = 4; view_height = 4;
// player = mirvo;
void zsl_Object_localVars_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_localVars_Create_0");
    frame.SetLine(1);
    // These are targets, not the levels in force: Step eases the globals of the same names toward
    // them. The two alphas equal the levels that screenEffects starts with.
    Slot(self, VAR_vignetteAlpha) = Real(0.1);
    frame.SetLine(2);
    Slot(self, VAR_scanlineAlpha) = Real(0.05);
    frame.SetLine(3);
    Slot(self, VAR_scanlineSize) = Real(1);
    frame.SetLine(4);
    // On the zone, view_width and view_height are divisors, not sizes. Step divides 1920 and 1080
    // by them, so 4 asks for a view of 480 x 270 and a larger number zooms in. Neither may be 0.
    Slot(self, VAR_view_width) = Real(4);
    frame.SetLine(5);
    Slot(self, VAR_view_height) = Real(4);
    frame.SetLine(6);
    Slot(self, VAR_player) = Real(obj::mirvo);
}

// if (place_meeting(x, y, player)) {
//     global.vignetteAlpha = lerp(global.vignetteAlpha, vignetteAlpha, 0.005);
//     global.scanlineAlpha = lerp(global.scanlineAlpha, scanlineAlpha, 0.0025);
//     global.view_width = lerp(global.view_width, 1920 / view_width, 0.01);
//     global.view_height = lerp(global.view_height, 1080 / view_height, 0.01);
//     global.view_width = decimalRound(global.view_width, 2);
//     global.view_height = decimalRound(global.view_height, 2); }
void zsl_Object_localVars_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_localVars_Step_0");
    frame.SetLine(1);
    // Outside the zone nothing is changed or restored, so the globals keep the values they had
    // reached when the player left.
    if (!MeetingHere(self, other, Slot(self, VAR_player))) return;
    frame.SetLine(2);
    Global(VAR_vignetteAlpha) = Lerp(self, other, Global(VAR_vignetteAlpha), Slot(self, VAR_vignetteAlpha), 0.005);
    frame.SetLine(3);
    Global(VAR_scanlineAlpha) = Lerp(self, other, Global(VAR_scanlineAlpha), Slot(self, VAR_scanlineAlpha), 0.0025);
    frame.SetLine(4);
    // Each step covers a hundredth of the remaining gap. From 51.2 toward 480 the width becomes
    // 55.488 before the rounding below.
    Global(VAR_view_width) =
        Lerp(self, other, Global(VAR_view_width), ScriptValue_RealDiv(1920, Slot(self, VAR_view_width)), 0.01);
    frame.SetLine(5);
    // The height uses the same share as the width, so both close their gaps at the same pace.
    Global(VAR_view_height) =
        Lerp(self, other, Global(VAR_view_height), ScriptValue_RealDiv(1080, Slot(self, VAR_view_height)), 0.01);
    frame.SetLine(6);
    // The rounded value goes back into the global, so the next step's easing starts from it.
    Global(VAR_view_width) = DecimalRound(self, other, Global(VAR_view_width), 2);
    frame.SetLine(7);
    Global(VAR_view_height) = DecimalRound(self, other, Global(VAR_view_height), 2);
}

void zsl_Object_localVars_Draw_64(CInstance*, CInstance*) {}

// viewOffsetHor = 0.25; viewOffsetVer = 0.25; mySpeed = 0.01;
void zsl_Object_localCamera_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_localCamera_Create_0");
    frame.SetLine(1);
    // A quarter puts the camera point near the left and top of the view, leaving more room to the
    // right and below. Step eases the global offsets toward these two.
    Slot(self, VAR_viewOffsetHor) = Real(0.25);
    frame.SetLine(2);
    Slot(self, VAR_viewOffsetVer) = Real(0.25);
    frame.SetLine(3);
    Slot(self, VAR_mySpeed) = Real(0.01);
}

// if (place_meeting(x, y, mirvo)) {
//     global.viewOffsetHor = lerp(global.viewOffsetHor, viewOffsetHor, mySpeed);
//     global.viewOffsetVer = lerp(global.viewOffsetVer, viewOffsetVer, mySpeed); }
void zsl_Object_localCamera_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_localCamera_Step_0");
    frame.SetLine(1);
    // The test is made from the zone's side, while objCam tests from the player's side to decide
    // when to drift back to the middle.
    if (!MeetingHere(self, other, Real(obj::mirvo))) return;
    frame.SetLine(2);
    {
        // The share comes from the instance, so each zone can have its own pace. With the values
        // set in Create, 0.5 becomes 0.4975 after one step.
        Local from = Global(VAR_viewOffsetHor), to = Slot(self, VAR_viewOffsetHor), t = Slot(self, VAR_mySpeed), eased;
        Call(self, other, FN_lerp, &eased, {&from, &to, &t});
        Global(VAR_viewOffsetHor) = eased;
    }
    frame.SetLine(3);
    {
        Local from = Global(VAR_viewOffsetVer), to = Slot(self, VAR_viewOffsetVer), t = Slot(self, VAR_mySpeed), eased;
        Call(self, other, FN_lerp, &eased, {&from, &to, &t});
        Global(VAR_viewOffsetVer) = eased;
    }
}

// increment = 1;
void zsl_Object_camCheck_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_camCheck_Create_0");
    frame.SetLine(1);
    // A multiplier on the cover's size: 1 matches the view and 2 doubles both sides.
    Slot(self, VAR_increment) = Real(1);
}

// x = camera_get_view_x(view_camera[0]); y = camera_get_view_y(view_camera[0]);
// image_xscale = global.view_width / 16 * increment; image_yscale = global.view_height / 16 * increment;
void zsl_Object_camCheck_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_camCheck_Step_0");
    frame.SetLine(1);
    {
        // The position is taken from the camera, not from objCam's x and y, so the view offsets
        // are already in it.
        Local camera = ViewCamera(self), x;
        Call(self, other, FN_camera_get_view_x, &x, {&camera});
        SetBuiltin(self, BV_x, x);
    }
    frame.SetLine(2);
    {
        Local camera = ViewCamera(self), y;
        Call(self, other, FN_camera_get_view_y, &y, {&camera});
        SetBuiltin(self, BV_y, y);
    }
    frame.SetLine(3);
    // Dividing by 16 turns the view's size into a scale for a 16-pixel sprite: a width of 480
    // gives a scale of 30.
    SetBuiltin(self, BV_image_xscale,
               ScriptValue_Mul(ScriptValue_Div(Global(VAR_view_width), Real(16)), Slot(self, VAR_increment)));
    frame.SetLine(4);
    SetBuiltin(self, BV_image_yscale,
               ScriptValue_Mul(ScriptValue_Div(Global(VAR_view_height), Real(16)), Slot(self, VAR_increment)));
}

// global.vignetteAlpha = 0.1; global.scanlineAlpha = 0.05; global.scanlineSize = 1; x = 0; y = 0;
// vhsFrame = 0; vhsAlpha = 0.025; resWidth = global.resWidth; resHeight = global.resHeight;
void zsl_Object_screenEffects_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_screenEffects_Create_0");
    frame.SetLine(1);
    // These are the starting levels for the whole game state, so creating this object again undoes
    // what a localVars zone had eased them to.
    Global(VAR_vignetteAlpha) = Real(0.1);
    frame.SetLine(2);
    Global(VAR_scanlineAlpha) = Real(0.05);
    frame.SetLine(3);
    Global(VAR_scanlineSize) = Real(1);
    frame.SetLine(4);
    SetBuiltin(self, BV_x, Real(0));
    SetBuiltin(self, BV_y, Real(0));
    frame.SetLine(5);
    Slot(self, VAR_vhsFrame) = Real(0);
    frame.SetLine(6);
    Slot(self, VAR_vhsAlpha) = Real(0.025);
    frame.SetLine(7);
    // Step tests this copy, so a resolution chosen later does not reach scanlineSize until the
    // object is created again.
    Slot(self, VAR_resWidth) = Global(VAR_resWidth);
    frame.SetLine(8);
    Slot(self, VAR_resHeight) = Global(VAR_resHeight);
}

// if (resHeight == 480) global.scanlineSize = 0.25; if (resHeight == 720) global.scanlineSize = 0.66;
// if (resHeight == 1080) global.scanlineSize = 1; if (vhsFrame == 14) vhsFrame = 0; vhsFrame += 0.25;
void zsl_Object_screenEffects_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_screenEffects_Step_0");
    // The heights are the three that the options menu cycles through. With any other height no row
    // matches and scanlineSize keeps its present value.
    const struct { double height, scale; } scales[] = {{480, 0.25}, {720, 0.66}, {1080, 1}};
    int32_t line = 1;
    for (const auto& s : scales) {
        // The counter reports one script line per table row, 1 to 3, and goes on to 4 and 5 after
        // the loop.
        frame.SetLine(line++);
        if (Equal(Slot(self, VAR_resHeight), Real(s.height))) Global(VAR_scanlineSize) = Real(s.scale);
    }
    frame.SetLine(line++);
    // The equality test works because 0.25 is exact in binary and divides 14 evenly; a step such
    // as 0.1 could miss it. The reset comes before the addition, so after the first round the
    // counter runs from 0.25 to 14, which takes 56 steps.
    if (Equal(Slot(self, VAR_vhsFrame), Real(14))) Slot(self, VAR_vhsFrame) = Real(0);
    frame.SetLine(line);
    Slot(self, VAR_vhsFrame) += 0.25;
}

void zsl_Object_screenEffects_Draw_75(CInstance*, CInstance*) {}
// In GameMaker a Draw event replaces the default drawing of the sprite, so this empty one leaves
// the object undrawn.
void zsl_Object_screenEffects_Draw_0(CInstance*, CInstance*) {}

// originalX = x; originalY = y;
void zsl_Object_stillCam_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_stillCam_Create_0");
    frame.SetLine(1);
    // A copy of the starting place, which stays as it is if x or y changes later.
    Slot(self, VAR_originalX) = GetBuiltin(self, BV_x);
    frame.SetLine(2);
    Slot(self, VAR_originalY) = GetBuiltin(self, BV_y);
}

}  // namespace secondgame
