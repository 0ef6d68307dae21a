// obj_results: saves the run's figures in an ini file, reads them back, shows them and ends the
// game.
#include "tests/e2e/game/GameCode.h"

using namespace testgame;

// ini_open("e2e.ini");
// ini_write_real("run", "bounces", global.bounces);
// ini_write_real("run", "frames", global.frames);
// ini_close();
// ini_open("e2e.ini");
// loaded = ini_read_real("run", "bounces", -1);
// ini_close();
// timer = 0;
void zsl_Object_obj_results_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_results_Create_0");
    // The bounces and frames texts are only the key names in the ini file; the figures themselves
    // come from the global slots in the write calls.
    Local file = Text("e2e.ini"), section = Text("run"), bounces = Text("bounces"), frames = Text("frames");
    Local result;
    frame.SetLine(0);
    Call(self, other, FN_ini_open, &result, {&file});
    frame.SetLine(1);
    Call(self, other, FN_ini_write_real, &result, {&section, &bounces, &Global(VAR_bounces)});
    frame.SetLine(2);
    Call(self, other, FN_ini_write_real, &result, {&section, &frames, &Global(VAR_frames)});
    frame.SetLine(3);
    // Closing writes the collected values to the file. Opening it again below makes the read take
    // the figure from the saved file, which proves the round trip.
    Call(self, other, FN_ini_close, &result);
    frame.SetLine(4);
    Call(self, other, FN_ini_open, &result, {&file});
    frame.SetLine(5);
    // The bounce count starts at 0 and the wall collision adds 1, so a displayed "saved -1" means
    // that the key was not found.
    Local fallback = Real(-1);
    // The value read goes straight into the instance's slot, where Draw_0 picks it up.
    Call(self, other, FN_ini_read_real, &Slot(self, VAR_loaded), {&section, &bounces, &fallback});
    frame.SetLine(6);
    Call(self, other, FN_ini_close, &result);
    frame.SetLine(7);
    Slot(self, VAR_timer) = Real(0);
}

// timer += 1;
// if (timer >= 20) game_end();
void zsl_Object_obj_results_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_results_Step_0");
    frame.SetLine(0);
    Slot(self, VAR_timer) += 1;
    frame.SetLine(1);
    // At least 20 is expressed as not less than 20. The timer starts at 0 and is raised before
    // this test, so the 20th step ends the game.
    if (!Less(Slot(self, VAR_timer), Real(20))) {
        Local result;
        Call(self, other, FN_game_end, &result);
    }
}

// draw_set_colour(c_white);
// draw_text(16, 16, "saved " + string(loaded));
// draw_text(16, 32, scr_bounce_text(global.bounces));
void zsl_Object_obj_results_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_results_Draw_0");
    Local result;
    frame.SetLine(0);
    Local white = Real(c_white);
    Call(self, other, FN_draw_set_colour, &result, {&white});
    frame.SetLine(1);
    Local number, x = Real(16), y = Real(16);
    // The loaded figure is a number and has to become text before it can be appended to "saved ".
    Call(self, other, FN_string, &number, {&Slot(self, VAR_loaded)});
    Local text = Text("saved ");
    text += number;
    Call(self, other, FN_draw_text, &result, {&x, &y, &text});
    frame.SetLine(2);
    y = Real(32);
    ScriptValue* argument = &Global(VAR_bounces);
    // The script overwrites text completely, so the variable of the first line can be reused for
    // the second, now at y 32.
    zsl_Script_scr_bounce_text(self, other, &text, 1, &argument);
    Call(self, other, FN_draw_text, &result, {&x, &y, &text});
}

// if (timer == 10) screen_save("results.png");
void zsl_Object_obj_results_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_results_Draw_64");
    frame.SetLine(0);
    // Step 10 comes well before the end at step 20, so the screenshot is taken while the game
    // still runs.
    if (Equal(Slot(self, VAR_timer), Real(10))) {
        Local name = Text("results.png"), result;
        Call(self, other, FN_screen_save, &result, {&name});
    }
}
