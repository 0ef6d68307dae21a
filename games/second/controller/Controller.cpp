// The game controller (object_gameFunction) with its game start, speed easing, full-screen key and
// save-and-quit key; initGo, which starts play; oDrawReset with drawReset, which re-applies the
// display mode; decimalRound; and the save script that writes savedata.ini.
#include <cmath>

#include "Files/File/Ini.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/RoomFlow.h"
#include "games/second/GameCode.h"

namespace secondgame {

namespace {

// The rooms in which a save records the room: a saved room outside them cannot be continued in.
bool IsSavedRoom(double value) {
    // Both ends of the range count as saved rooms. The floor test turns away a fraction such as
    // 7.5, which an ini file can hold because it stores reals, and a NaN fails the first
    // comparison. In either case the caller falls back to its default room.
    return value >= int(room::introCutScene) && value <= int(room::room_endingWalk) && value == std::floor(value);
}

// The display sizes the settings offer.
bool IsOfferedSize(double width, double height) {
    // Width and height are judged as a pair: 1280 by 1080 is refused although each number occurs
    // in the list. Exact comparison works on doubles here because whole numbers of this size are
    // stored without rounding.
    return (width == 854 && height == 480) || (width == 1280 && height == 720) || (width == 1920 && height == 1080);
}

void Alarm(CInstance* self, CInstance* other, double alarm, double steps) {
    Local index = Real(alarm), time = Real(steps), ignored;
    Call(self, other, FN_alarm_set, &ignored, {&index, &time});
}

}  // namespace

// return floor(argument0 * power(10, argument1)) / power(10, argument1);
ScriptValue* zsl_Script_decimalRound(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    // Despite the name this rounds down: 59.456 with 2 places becomes 5945.6, then 5945, then
    // 59.45, and -1.234 becomes -1.24. The result is zeroed before the arguments are read, so a
    // caller must not pass the same value as both result and argument.
    DebugFrameGuard frame("zsl_Script_decimalRound");
    *result = Real(0);
    frame.SetLine(1);
    Local ten = Real(10), scale, scaled, floored;
    Call(self, other, FN_power, &scale, {&ten, args[1]});
    Local product = ScriptValue_Mul(*args[0], scale);
    Call(self, other, FN_floor, &floored, {&product});
    Local quotient = ScriptValue_Div(floored, scale);
    *result = quotient;
    return result;
}

// if (window_get_fullscreen()) { window_set_fullscreen(false); window_set_fullscreen(true); }
// else { window_set_fullscreen(true); window_set_fullscreen(false); }
ScriptValue* zsl_Script_drawReset(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                  ScriptValue** args) {
    // The mode is switched away and back, so the window ends as it began. The state is read once,
    // before the first switch, because reading it again between the two calls would give the
    // opposite answer.
    DebugFrameGuard frame("zsl_Script_drawReset");
    *result = Real(0);
    frame.SetLine(1);
    Local full, ignored;
    Call(self, other, FN_window_get_fullscreen, &full);
    // From full screen the two values are 0 then 1, from a window 1 then 0. The second is thus the
    // state found at the start.
    Local first = Real(Truth(full) ? 0 : 1), second = Real(Truth(full) ? 1 : 0);
    frame.SetLine(Truth(full) ? 2 : 5);
    Call(self, other, FN_window_set_fullscreen, &ignored, {&first});
    frame.SetLine(Truth(full) ? 3 : 6);
    Call(self, other, FN_window_set_fullscreen, &ignored, {&second});
    return result;
}

// if (instance_exists(mirvo)) { global.currentRoom = room;
//     if (global.currentRoom == 5) { global.saveX = mirvo.x; global.saveY = mirvo.y; } }
// ini_open("savedata.ini"); ini_write_real(...) x 14; ini_close();
ScriptValue* zsl_Script_save(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_save");
    *result = Real(0);
    frame.SetLine(1);
    // Without a player instance the room and position globals keep their earlier values, and those
    // are what gets written.
    if (Instance_Number(obj::mirvo) > 0) {
        frame.SetLine(2);
        Global(VAR_currentRoom) = GetBuiltin(self, BV_room);
        frame.SetLine(3);
        // The position is taken in surfaceRoom alone. A save in another room records that room but
        // leaves saveX and saveY at the last place noted on the surface.
        if (Equal(Global(VAR_currentRoom), Real(room::surfaceRoom))) {
            frame.SetLine(4);
            Global(VAR_saveX) = GetBuiltinOf(obj::mirvo, BV_x);
            frame.SetLine(5);
            Global(VAR_saveY) = GetBuiltinOf(obj::mirvo, BV_y);
        }
    }
    frame.SetLine(6);
    Ini_OpenFile("savedata.ini");
    struct Key {
        const char *section, *key;
        GameVariable variable;
    };
    static const Key keys[] = {{"2", "R", VAR_currentRoom},
                               {"2", "z", VAR_saveX},
                               {"2", "t", VAR_saveY},
                               {"1", "A", VAR_gameStarted},
                               {"1", "B", VAR_gameFinished},
                               {"1", "C", VAR_skyDiscovered},
                               {"1", "D", VAR_firstSurface},
                               {"1", "E", VAR_gateOpened},
                               {"1", "F", VAR_suicideStart},
                               {"1", "G", VAR_suicide},
                               {"special", "quenmar", VAR_quenmar},
                               {"settings", "resWidth", VAR_resWidth},
                               {"settings", "resHeight", VAR_resHeight},
                               {"settings", "lightDelay", VAR_lightUpdateFrameDelay}};
    int32_t line = 7;
    for (const Key& key : keys) {
        frame.SetLine(line++);
        Ini_WriteReal(key.section, key.key, ScriptValue_ToReal(Global(key.variable)));
    }
    frame.SetLine(line);
    Ini_Close();
    return result;
}

// game_end();
void zsl_Object_object_gameFunction_Alarm_0(CInstance* self, CInstance* other) {
    // Runs ten steps after the save-and-quit key, which arms alarm 0.
    DebugFrameGuard frame("zsl_Object_object_gameFunction_Alarm_0");
    frame.SetLine(1);
    Game_End(0, nullptr);
}

// room_speed = global.lerpVar;
void zsl_Object_object_gameFunction_Step_2(CInstance* self, CInstance* other) {
    // This is the end step event, so the speed it applies is the one that the step event eased
    // earlier in the same step.
    DebugFrameGuard frame("zsl_Object_object_gameFunction_Step_2");
    frame.SetLine(1);
    SetBuiltin(self, BV_room_speed, Global(VAR_lerpVar));
}

// global.lerpVar = lerp(global.lerpVar, 60, 0.25);
// global.lerpVar = decimalRound(global.lerpVar, 2);
// if (global.lerpVar > 59) global.lerpVar = 60;
void zsl_Object_object_gameFunction_Step_0(CInstance* self, CInstance* other) {
    // Each step covers a quarter of the way to 60 and then drops to two decimals: 30 becomes 37.5,
    // then 43.125, which is kept as 43.12. Code that wants a slowdown sets lerpVar lower, and the
    // speed climbs back by itself.
    DebugFrameGuard frame("zsl_Object_object_gameFunction_Step_0");
    frame.SetLine(1);
    Local target = Real(60), amount = Real(0.25), eased;
    Call(self, other, FN_lerp, &eased, {&Global(VAR_lerpVar), &target, &amount});
    Global(VAR_lerpVar) = eased;
    frame.SetLine(2);
    Local places = Real(2), rounded;
    // The arguments point straight at the global, so the rounded value goes to a local first and
    // is copied back after the call.
    ScriptValue* arguments[] = {&Global(VAR_lerpVar), &places};
    zsl_Script_decimalRound(self, other, &rounded, 2, arguments);
    Global(VAR_lerpVar) = rounded;
    frame.SetLine(3);
    // Rounding down would otherwise stall the climb just short of the target: 59.97 eases to
    // 59.9775 and is cut to 59.97 again. A value above 60 also passes this test, so it falls back
    // to 60 within one step.
    if (Greater(Global(VAR_lerpVar), Real(59))) {
        frame.SetLine(4);
        Global(VAR_lerpVar) = Real(60);
    }
}

// Game start: the globals the rest of the game reads, then the settings and story flags of
// savedata.ini. A saved room or display size that the game cannot use gives the default.
void zsl_Object_object_gameFunction_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_gameFunction_Other_2");
    frame.SetLine(1);
    Global(VAR_lastX) = GetBuiltin(self, BV_x);
    Global(VAR_lastY) = GetBuiltin(self, BV_y);
    frame.SetLine(2);
    Global(VAR_camera) = Real(0);
    frame.SetLine(3);
    // The font's first character is 33, '!', so frame 0 of sprite 38 has to show that character
    // and the following frames the next ones in code order.
    Local sprite = Real(38), first = Real(33), proportional = Real(0), separation = Real(0), font;
    Call(self, other, FN_font_add_sprite, &font, {&sprite, &first, &proportional, &separation});
    Global(VAR_uniFont) = font;
    Draw_SetFont(static_cast<int>(ScriptValue_ToReal(Global(VAR_uniFont))));
    frame.SetLine(4);
    Global(VAR_action) = Real(0);
    Global(VAR_doTransitionPlay) = Real(0);
    Global(VAR_still) = Real(0);
    frame.SetLine(5);
    Global(VAR_spriteStill) = Real(0);
    Global(VAR_window_wScale) = Real(1920);
    Global(VAR_window_hScale) = Real(1080);
    Global(VAR_fps30) = Real(0);
    Global(VAR_glitchLevel) = Real(0.03);
    frame.SetLine(6);
    // With automatic drawing off, the application surface does not reach the screen by itself, and
    // the game's own drawing has to put it there.
    Local off = Real(0), ignored;
    Call(self, other, FN_application_surface_draw_enable, &ignored, {&off});
    frame.SetLine(7);
    Local width = Real(1920), height = Real(1080);
    Call(self, other, FN_window_set_size, &ignored, {&width, &height});
    frame.SetLine(8);
    Local cameras = GetBuiltin(self, BV_view_camera);
    // Camera 0 is taken only if the built-in really holds an array with a first element. Otherwise
    // the global keeps the value 0.
    ScriptValue* camera = cameras.IsArray() ? cameras[0] : nullptr;
    Global(VAR_camera) = camera ? *camera : Real(0);
    frame.SetLine(9);
    Global(VAR_lerpVar) = Real(60);
    frame.SetLine(10);
    Ini_OpenFile("savedata.ini");
    Global(VAR_commentary) = Real(0);
    struct Read {
        GameVariable variable;
        const char *section, *key;
        double fallback;
    };
    // A key that is absent gives the last column, so a first run without a save file starts with
    // room 4, position 0, 0, all flags at 0, a size of 1920 by 1080 and a light delay of 3.
    static const Read reads[] = {{VAR_currentRoom, "2", "R", 4},
                                 {VAR_saveX, "2", "z", 0},
                                 {VAR_saveY, "2", "t", 0},
                                 {VAR_gameStarted, "1", "A", 0},
                                 {VAR_gameFinished, "1", "B", 0},
                                 {VAR_skyDiscovered, "1", "C", 0},
                                 {VAR_firstSurface, "1", "D", 0},
                                 {VAR_gateOpened, "1", "E", 0},
                                 {VAR_suicideStart, "1", "F", 0},
                                 {VAR_suicide, "1", "G", 0},
                                 {VAR_quenmar, "special", "quenmar", 0},
                                 {VAR_resWidth, "settings", "resWidth", 1920},
                                 {VAR_resHeight, "settings", "resHeight", 1080},
                                 {VAR_lightUpdateFrameDelay, "settings", "lightDelay", 3}};
    int32_t line = 11;
    for (const Read& read : reads) {
        frame.SetLine(line++);
        Global(read.variable) = Real(Ini_ReadReal(read.section, read.key, read.fallback));
    }
    frame.SetLine(line++);
    Ini_Close();
    // A damaged or edited file must not make "Continue" fatal or every surface impossible.
    frame.SetLine(line++);
    if (!IsSavedRoom(ScriptValue_ToReal(Global(VAR_currentRoom)))) Global(VAR_currentRoom) = Real(4);
    frame.SetLine(line);
    // Both sizes are replaced together, even if only one is wrong: 1280 by 700 becomes 1920 by
    // 1080, not a mix of the two.
    if (!IsOfferedSize(ScriptValue_ToReal(Global(VAR_resWidth)), ScriptValue_ToReal(Global(VAR_resHeight)))) {
        Global(VAR_resWidth) = Real(1920);
        Global(VAR_resHeight) = Real(1080);
    }
}

void zsl_Object_object_gameFunction_Draw_64(CInstance*, CInstance*) {}

// if (window_get_fullscreen()) { window_set_fullscreen(false); window_set_size(1920, 1080); }
// else window_set_fullscreen(true);
void zsl_Object_object_gameFunction_KeyPress_115(CInstance* self, CInstance* other) {
    // Leaving full screen also sets the window to 1920 by 1080, whatever resWidth and resHeight
    // hold.
    DebugFrameGuard frame("zsl_Object_object_gameFunction_KeyPress_115");
    frame.SetLine(1);
    Local full, ignored;
    Call(self, other, FN_window_get_fullscreen, &full);
    if (Truth(full)) {
        frame.SetLine(2);
        Local off = Real(0);
        Call(self, other, FN_window_set_fullscreen, &ignored, {&off});
        frame.SetLine(3);
        Local width = Real(1920), height = Real(1080);
        Call(self, other, FN_window_set_size, &ignored, {&width, &height});
    } else {
        frame.SetLine(5);
        Local on = Real(1);
        Call(self, other, FN_window_set_fullscreen, &ignored, {&on});
    }
}

// save(); alarm_set(0, 10);
void zsl_Object_object_gameFunction_KeyPress_27(CInstance* self, CInstance* other) {
    // The save is finished before the alarm is armed, and alarm 0 then ends the game. A second
    // press during the ten steps saves again and starts the count afresh.
    DebugFrameGuard frame("zsl_Object_object_gameFunction_KeyPress_27");
    frame.SetLine(1);
    Local ignored;
    zsl_Script_save(self, other, &ignored, 0, nullptr);
    frame.SetLine(2);
    Alarm(self, other, 0, 10);
}

// room_goto(surfaceRoom);
void zsl_Object_initGo_KeyPress_32(CInstance* self, CInstance* other) {
    // Goes to the surface whatever room the save recorded, because currentRoom is not consulted
    // here.
    DebugFrameGuard frame("zsl_Object_initGo_KeyPress_32");
    frame.SetLine(1);
    Local target = Real(room::surfaceRoom), ignored;
    Call(self, other, FN_room_goto, &ignored, {&target});
}

namespace {
// drawReset(); alarm[n] = steps;
void ResetAndArm(CInstance* self, CInstance* other, const char* name, double alarm, double steps) {
    // The name goes into the debug frame, so each caller passes that of its own event and errors
    // are reported against the right one.
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    Local ignored;
    zsl_Script_drawReset(self, other, &ignored, 0, nullptr);
    frame.SetLine(2);
    Alarm(self, other, alarm, steps);
}
}  // namespace

// Alarm 0 leads to alarm 1 after 1200 steps and that to alarm 2 after another 1200, 20 seconds
// each at 60 steps a second. Alarm 2 then arms itself again every 7200 steps, or two minutes.
void zsl_Object_oDrawReset_Alarm_0(CInstance* self, CInstance* other) {
    ResetAndArm(self, other, "zsl_Object_oDrawReset_Alarm_0", 1, 1200);
}
void zsl_Object_oDrawReset_Alarm_1(CInstance* self, CInstance* other) {
    ResetAndArm(self, other, "zsl_Object_oDrawReset_Alarm_1", 2, 1200);
}
void zsl_Object_oDrawReset_Alarm_2(CInstance* self, CInstance* other) {
    ResetAndArm(self, other, "zsl_Object_oDrawReset_Alarm_2", 2, 7200);
}
// Setting alarm 2 overwrites whatever count it had left, so this restarts the long wait and does
// not add a second chain beside it.
void zsl_Object_oDrawReset_Other_4(CInstance* self, CInstance* other) {
    ResetAndArm(self, other, "zsl_Object_oDrawReset_Other_4", 2, 7200);
}

}  // namespace secondgame
