// obj_controller: counts frames, leaves the room with a tone when space is pressed, draws a surface and the
// bounce count, and saves a screenshot at a fixed frame.
#include "Files/Room/RoomChangeCommands.h"
#include "tests/e2e/game/GameCode.h"

using namespace testgame;

// surf = -1;
// timer = 0;
// randomize();
void zsl_Object_obj_controller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_Create_0");
    frame.SetLine(0);
    // Draw_0 tests this slot with surface_exists before drawing, so the first draw finds no
    // surface under -1 and creates one.
    Slot(self, VAR_surf) = Real(-1);
    frame.SetLine(1);
    Slot(self, VAR_timer) = Real(0);
    frame.SetLine(2);
    Local result;
    Call(self, other, FN_randomize, &result);
}

// global.frames += 1;
// if (keyboard_check_pressed(vk_space)) {
//     var voice = audio_play_sound(snd_room, 10, false);
//     audio_sound_gain(voice, 0.5, 0);
//     room_goto_next();
// }
void zsl_Object_obj_controller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_Step_0");
    frame.SetLine(0);
    // This adds to a number that must already be there: the global script sets it to 0 at the
    // start, and rm_play's creation code sets it to 0 again.
    Global(VAR_frames) += 1;
    frame.SetLine(1);
    Local key = Real(vk_space), pressed;
    Call(self, other, FN_keyboard_check_pressed, &pressed, {&key});
    if (Truth(pressed)) {
        frame.SetLine(2);
        // A loop value of 0 is false, so the tone plays once. The voice received here is the
        // handle of this one playback, and the gain call below needs it to change that playback
        // and not the sound itself.
        Local sound = Real(snd_room), priority = Real(10), loop = Real(0), voice;
        Call(self, other, FN_audio_play_sound, &voice, {&sound, &priority, &loop});
        frame.SetLine(3);
        // A time of 0 sets the gain to half at once instead of fading to it.
        Local gain = Real(0.5), time = Real(0), result;
        Call(self, other, FN_audio_sound_gain, &result, {&voice, &gain, &time});
        frame.SetLine(4);
        ZSL_room_goto_next();
    }
}

// if (!surface_exists(surf)) surf = surface_create(48, 32);
// surface_set_target(surf);
// draw_clear(c_navy);
// draw_set_colour(c_yellow);
// draw_rectangle(4, 4, 43, 27, false);
// surface_reset_target();
// draw_surface(surf, 248, 24);
// draw_set_colour(c_white);
// draw_text(24, 24, scr_bounce_text(global.bounces));
void zsl_Object_obj_controller_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_Draw_0");
    Local result;
    frame.SetLine(0);
    Call(self, other, FN_surface_exists, &result, {&Slot(self, VAR_surf)});
    if (!Truth(result)) {
        Local w = Real(48), h = Real(32);
        // The result held the answer of surface_exists and now takes the new surface's id. Storing
        // that id in the slot lets later frames reuse the surface instead of creating one each
        // time.
        Call(self, other, FN_surface_create, &result, {&w, &h});
        Slot(self, VAR_surf) = result;
    }
    frame.SetLine(1);
    // From here until surface_reset_target, drawing lands on the surface, with coordinates counted
    // from its own top left corner.
    Call(self, other, FN_surface_set_target, &result, {&Slot(self, VAR_surf)});
    frame.SetLine(2);
    Local navy = Real(c_navy);
    Call(self, other, FN_draw_clear, &result, {&navy});
    frame.SetLine(3);
    Local yellow = Real(c_yellow);
    Call(self, other, FN_draw_set_colour, &result, {&yellow});
    frame.SetLine(4);
    // The corners lie 4 pixels inside the 48 by 32 surface (47 - 43 = 4 and 31 - 27 = 4), so a
    // navy border stays visible around the yellow. An outline of 0 fills the rectangle.
    Local x1 = Real(4), y1 = Real(4), x2 = Real(43), y2 = Real(27), outline = Real(0);
    Call(self, other, FN_draw_rectangle, &result, {&x1, &y1, &x2, &y2, &outline});
    frame.SetLine(5);
    // The target must be reset before draw_surface, or the surface would be drawn onto itself and
    // not onto the screen.
    Call(self, other, FN_surface_reset_target, &result);
    frame.SetLine(6);
    Local sx = Real(248), sy = Real(24);
    Call(self, other, FN_draw_surface, &result, {&Slot(self, VAR_surf), &sx, &sy});
    frame.SetLine(7);
    // The drawing colour stays set between calls, so without this the text would come out yellow
    // like the rectangle.
    Local white = Real(c_white);
    Call(self, other, FN_draw_set_colour, &result, {&white});
    frame.SetLine(8);
    Local text, tx = Real(24), ty = Real(24);
    // Scripts take an array of pointers to values, so the address of this one pointer serves as an
    // array of length 1. The script copies the value before converting it, which leaves the global
    // unchanged.
    ScriptValue* argument = &Global(VAR_bounces);
    zsl_Script_scr_bounce_text(self, other, &text, 1, &argument);
    Call(self, other, FN_draw_text, &result, {&tx, &ty, &text});
}

// if (global.frames == 45) screen_save("play.png");
void zsl_Object_obj_controller_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_Draw_64");
    frame.SetLine(0);
    // The count goes up by 1 per step and restarts in rm_play, so equality holds for a single
    // step's count and not for the later ones.
    if (Equal(Global(VAR_frames), Real(45))) {
        Local name = Text("play.png"), result;
        Call(self, other, FN_screen_save, &result, {&name});
    }
}

// if (surface_exists(surf)) surface_free(surf);
void zsl_Object_obj_controller_CleanUp_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_CleanUp_0");
    frame.SetLine(0);
    Local result;
    // The slot still holds -1 if no draw event ever ran, so existence is checked before freeing.
    // The same result variable is reused once its truth has been read.
    Call(self, other, FN_surface_exists, &result, {&Slot(self, VAR_surf)});
    if (Truth(result)) Call(self, other, FN_surface_free, &result, {&Slot(self, VAR_surf)});
}
