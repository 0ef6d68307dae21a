// The main menu oMenu and the options menu oMenuSettings, the menu music oMenuMus, the transition
// object_SecondFade that plays after each room change of the player, and backgroundFade, which
// lowers a background element's alpha to nothing.
#include "Files/Graphics/DrawState.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Run/RoomFlow.h"
#include "games/second/GameCode.h"
#include "games/second/player/PlayerCalls.h"

namespace secondgame {

using namespace calls;

namespace {

// GameMaker packs a colour into one number with eight bits per channel. 4210752 is 64 in all three
// channels and 16777215 is 255 in all three, so the channel order makes no difference here.
constexpr double kDarkGrey = 4210752, kWhite = 16777215;

// Writes one label into the array held in the instance's button variable. The callers fill it
// upward from 0, and oMenu then takes its entry count from the array's length.
void SetButton(CInstance* self, int32_t i, const char* text) {
    Local value = Text(text);
    ScriptValue_SetElement(&Slot(self, VAR_button), &value, i);
}

// Silences everything that is playing, music included. The main menu calls it before entering the
// game or room_tamsel but not before the options room, so the menu music can carry on there.
void StopAll(CInstance* self, CInstance* other) {
    Local ignored;
    Call(self, other, FN_audio_stop_all, &ignored);
}

// draw_text_color(x, y, value, c_white, c_white, c_white, c_white, 1);
void WhiteText(CInstance* self, CInstance* other, const ScriptValue& x, const ScriptValue& y, const ScriptValue& text) {
    // The values are copied into locals because Call takes the addresses of its arguments. The
    // four whites are the corner colours of the text; making them equal gives a flat colour.
    Local a = x, b = y, t = text, white = Real(kWhite), alpha = Real(1), ignored;
    Call(self, other, FN_draw_text_color, &ignored, {&a, &b, &t, &white, &white, &white, &white, &alpha});
}

}  // namespace

// menuX = x; menuY = y; buttonHeight = 32; the four entries as the flags give them;
// buttonCount = array_length_1d(button); menuIndex = 0; prevSelect = 0;
void zsl_Object_oMenu_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenu_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_menuX) = GetBuiltin(self, BV_x);
    frame.SetLine(2);
    Slot(self, VAR_menuY) = GetBuiltin(self, BV_y);
    frame.SetLine(3);
    Slot(self, VAR_buttonHeight) = Real(32);
    frame.SetLine(4);
    // The labels depend on the same flag that KeyPress_13 tests, and the two must be changed
    // together: entry 0 ends the game here but starts or resumes it in the other branch.
    if (Equal(Global(VAR_gameFinished), Real(1))) {
        frame.SetLine(5);
        SetButton(self, 0, "Leave");
        SetButton(self, 1, "Options");
        // Entries 2 and 3 count toward the length taken below, so the cursor can reach them. After
        // an ending, Enter on either one leads to room_tamsel.
        SetButton(self, 2, "");
        SetButton(self, 3, "");
    } else {
        frame.SetLine(10);
        // KeyPress_13 makes the same gameStarted test, which keeps the label in line with what
        // Enter does.
        SetButton(self, 0, Equal(Global(VAR_gameStarted), Real(0)) ? "New game" : "Continue");
        SetButton(self, 1, "Options");
        SetButton(self, 2, "Quit");
        SetButton(self, 3, "");
    }
    frame.SetLine(15);
    Local count;
    // The length is read after the labels are in place. Both branches write indexes 0 to 3, so
    // both give 4.
    Call(self, other, FN_array_length_1d, &count, {&Slot(self, VAR_button)});
    Slot(self, VAR_buttonCount) = count;
    frame.SetLine(16);
    Slot(self, VAR_menuIndex) = Real(0);
    frame.SetLine(17);
    Slot(self, VAR_prevSelect) = Real(0);
}

// menuMove = keyboard_check_pressed(vk_down) - keyboard_check_pressed(vk_up); menuIndex += menuMove;
// if (menuIndex < 0) menuIndex = buttonCount - 1; if (menuIndex > buttonCount - 1) menuIndex = 0;
// if (menuMove < 0) audio_play_sound(56, 1, false); if (menuMove > 0) audio_play_sound(57, 1, false);
void zsl_Object_oMenu_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenu_Step_0");
    frame.SetLine(1);
    {
        // 40 and 38 are the key codes of the down and up arrows. A press counts as 1, so menuMove
        // is 1 for down, -1 for up, and 0 for neither or both.
        Local down = Real(40), up = Real(38), pressedDown, pressedUp;
        Call(self, other, FN_keyboard_check_pressed, &pressedDown, {&down});
        Call(self, other, FN_keyboard_check_pressed, &pressedUp, {&up});
        Slot(self, VAR_menuMove) = ScriptValue_Sub(pressedDown, pressedUp);
    }
    frame.SetLine(2);
    Slot(self, VAR_menuIndex) += Slot(self, VAR_menuMove);
    frame.SetLine(3);
    // The cursor wraps at both ends. With four entries last is 3: up from 0 gives -1 and lands on
    // 3, and down from 3 gives 4 and lands on 0. This keeps menuIndex valid for the drawing and
    // Enter code.
    Local last = ScriptValue_SubInt(Slot(self, VAR_buttonCount), 1);
    if (Less(Slot(self, VAR_menuIndex), Real(0))) Slot(self, VAR_menuIndex) = last;
    frame.SetLine(4);
    if (Greater(Slot(self, VAR_menuIndex), last)) Slot(self, VAR_menuIndex) = Real(0);
    frame.SetLine(5);
    // The sound follows the key's direction, not the change in menuIndex, so wrapping from the
    // first entry to the last still plays the sound for up.
    if (Less(Slot(self, VAR_menuMove), Real(0))) PlaySound(self, other, Real(56), false);
    frame.SetLine(6);
    if (Greater(Slot(self, VAR_menuMove), Real(0))) PlaySound(self, other, Real(57), false);
}

// prevSelect = menuIndex;
void zsl_Object_oMenu_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenu_Step_2");
    frame.SetLine(1);
    // This is the End Step event, which runs after Step, so during Step prevSelect still holds the
    // entry selected one step earlier.
    Slot(self, VAR_prevSelect) = Slot(self, VAR_menuIndex);
}

// for (i = 0; i < buttonCount; i++) { draw_set_halign(fa_left);
//     draw_set_colour(i == menuIndex ? c_white : dark grey);
//     draw_text(menuX, menuY + buttonHeight * i, button[i]); }
void zsl_Object_oMenu_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenu_Draw_0");
    frame.SetLine(1);
    for (int32_t i = 0; Less(Real(i), Slot(self, VAR_buttonCount)); ++i) {
        frame.SetLine(2);
        // Alignment and colour are shared drawing state that other objects may have changed, so
        // they are set before the text is drawn.
        Draw_SetHAlign(0);
        frame.SetLine(3);
        Local colour = Real(Equal(Real(i), Slot(self, VAR_menuIndex)) ? kWhite : kDarkGrey), ignored;
        Call(self, other, FN_draw_set_colour, &ignored, {&colour});
        frame.SetLine(4);
        Local x = Slot(self, VAR_menuX);
        // Rows are buttonHeight apart: with menuY 100 and a height of 32, entry 2 is drawn at 164.
        Local y = ScriptValue_Add(Slot(self, VAR_menuY), ScriptValue_MulInt(Slot(self, VAR_buttonHeight), i));
        // The lookup can give null when the array has no such entry. A default value is then drawn
        // instead of following the pointer.
        ScriptValue* label = Slot(self, VAR_button)[i];
        Local text = label ? *label : ScriptValue();
        Call(self, other, FN_draw_text, &ignored, {&x, &y, &text});
    }
}

// Enter: the selected entry's action while no ending has been reached, then the entries after an
// ending (gameFinished 1); any other gameFinished does nothing.
void zsl_Object_oMenu_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenu_KeyPress_13");
    frame.SetLine(1);
    const ScriptValue& index = Slot(self, VAR_menuIndex);
    // The two gameFinished tests compare with exact numbers, so a value such as 2 passes neither
    // and Enter has no effect.
    if (Equal(Global(VAR_gameFinished), Real(0))) {
        frame.SetLine(2);
        if (Equal(index, Real(0))) {
            frame.SetLine(3);
            if (Equal(Global(VAR_gameStarted), Real(0))) {
                frame.SetLine(4);
                StopAll(self, other);
                frame.SetLine(5);
                // Set before the room change, so that the next time the menu is created it offers
                // to continue and Enter takes the branch below.
                Global(VAR_gameStarted) = Real(1);
                frame.SetLine(6);
                RoomGoto(self, other, Real(room::introCutScene));
            } else {
                frame.SetLine(8);
                StopAll(self, other);
                frame.SetLine(9);
                // currentRoom is not set here. It must already name a room whenever gameStarted is
                // other than 0.
                RoomGoto(self, other, Global(VAR_currentRoom));
            }
        } else if (Equal(index, Real(1))) {
            frame.SetLine(11);
            RoomGoto(self, other, Real(room::room_mainMenuOptions));
        } else if (Equal(index, Real(2))) {
            frame.SetLine(13);
            Game_End(0, nullptr);
        } else if (Equal(index, Real(3))) {
            frame.SetLine(15);
            // The check keeps repeated presses from layering copies of sound 55 over each other.
            if (!Playing(self, other, Real(55))) PlaySound(self, other, Real(55), false);
        }
    }
    frame.SetLine(17);
    if (Equal(Global(VAR_gameFinished), Real(1))) {
        frame.SetLine(18);
        if (Equal(index, Real(0))) {
            frame.SetLine(19);
            Game_End(0, nullptr);
        } else if (Equal(index, Real(1))) {
            frame.SetLine(21);
            RoomGoto(self, other, Real(room::room_mainMenuOptions));
        } else if (Equal(index, Real(2)) || Equal(index, Real(3))) {
            frame.SetLine(23);
            StopAll(self, other);
            frame.SetLine(24);
            RoomGoto(self, other, Real(room::room_tamsel));
        }
    }
}

// menuX = x; menuY = y; buttonHeight = 32; button[0] = "Return to main menu";
// button[1] = "Resolution"; buttonCount = 2; menuIndex = 0; prevSelect = 0; collisionDone = 0;
void zsl_Object_oMenuSettings_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenuSettings_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_menuX) = GetBuiltin(self, BV_x);
    frame.SetLine(2);
    Slot(self, VAR_menuY) = GetBuiltin(self, BV_y);
    frame.SetLine(3);
    Slot(self, VAR_buttonHeight) = Real(32);
    frame.SetLine(4);
    SetButton(self, 0, "Return to main menu");
    frame.SetLine(5);
    SetButton(self, 1, "Resolution");
    frame.SetLine(6);
    // The count is a fixed number here, unlike in oMenu. Adding a label means raising it too, or
    // the new entry is neither drawn nor reachable.
    Slot(self, VAR_buttonCount) = Real(2);
    frame.SetLine(7);
    Slot(self, VAR_menuIndex) = Real(0);
    frame.SetLine(8);
    Slot(self, VAR_prevSelect) = Real(0);
    frame.SetLine(9);
    // In this menu collisionDone works as a lock on the resolution entry: 0 lets Enter change the
    // size, and 1 holds it until Alarm_0 runs.
    Slot(self, VAR_collisionDone) = Real(0);
}

// collisionDone = 0;
void zsl_Object_oMenuSettings_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenuSettings_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
}

// event_inherited(); draw_text_color(menuX + 250, menuY + buttonHeight, global.resHeight, c_white x4, 1);
void zsl_Object_oMenuSettings_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenuSettings_Draw_0");
    frame.SetLine(1);
    // The inherited event draws the labels first. The current height then goes on the row of entry
    // 1, one buttonHeight below menuY and 250 to the right of the labels.
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    WhiteText(self, other, ScriptValue_AddInt(Slot(self, VAR_menuX), 250),
              ScriptValue_Add(Slot(self, VAR_menuY), Slot(self, VAR_buttonHeight)), Global(VAR_resHeight));
}

// Enter: entry 0 returns to the main menu; entry 1 moves the stored size one step along
// 480 -> 720 -> 1080 -> 480 (at most once per 20 steps) and saves.
void zsl_Object_oMenuSettings_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenuSettings_KeyPress_13");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_menuIndex), Real(0))) {
        frame.SetLine(2);
        RoomGoto(self, other, Real(room::room_mainMenu));
    }
    frame.SetLine(3);
    // After entry 0 has asked for the main menu, this test also ends the event, so going back does
    // not save.
    if (!Equal(Slot(self, VAR_menuIndex), Real(1))) return;
    frame.SetLine(4);
    if (Equal(Slot(self, VAR_collisionDone), Real(0))) {
        // Each row holds the present height and then the size that replaces it. The height alone
        // picks the row, so a height outside the three changes nothing and leaves the lock open.
        const struct {
            double before, width, height;
        } cycle[] = {{480, 1280, 720}, {720, 1920, 1080}, {1080, 854, 480}};
        int32_t line = 5;
        for (const auto& c : cycle) {
            frame.SetLine(line);
            if (Equal(Global(VAR_resHeight), Real(c.before))) {
                frame.SetLine(line + 1);
                Global(VAR_resWidth) = Real(c.width);
                Global(VAR_resHeight) = Real(c.height);
                frame.SetLine(line + 2);
                Slot(self, VAR_collisionDone) = Real(1);
                // The break is essential. Without it a height of 480 would become 720, match the
                // next row and become 1080, then match the last and end at 480 again.
                break;
            }
            line += 3;
        }
        frame.SetLine(14);
        // The alarm is set while the lock is open, so presses during the wait do not prolong it.
        Alarm(self, other, 0, 20);
    }
    frame.SetLine(15);
    // This runs for each Enter on entry 1, even while the lock holds the size. What changes here
    // is the stored resolution; objCam resizes the surface from it when it is created.
    Save(self, other);
}

// soundId = global.gameFinished == 1 ? 24 : 9;
// if (!audio_is_playing(soundId) && !audio_is_playing(10)) audio_play_sound(soundId, 1, true);
void zsl_Object_oMenuMus_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenuMus_Create_0");
    frame.SetLine(1);
    // The choice is kept on the instance because Step has to watch the same sound.
    Slot(self, VAR_soundId) = Real(Equal(Global(VAR_gameFinished), Real(1)) ? 24 : 9);
    frame.SetLine(2);
    // Music may still be playing when the menu is entered again, for instance on return from the
    // options. Checking both sounds avoids starting a second loop over it.
    if (!Playing(self, other, Slot(self, VAR_soundId)) && !Playing(self, other, Real(10))) {
        frame.SetLine(3);
        PlaySound(self, other, Slot(self, VAR_soundId), true);
    }
}

// if (!audio_is_playing(soundId) && !audio_is_playing(10)) audio_play_sound(10, 1, true);
void zsl_Object_oMenuMus_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMenuMus_Step_0");
    frame.SetLine(1);
    // Sound 10 takes over once the first music has stopped. It loops, so the condition stays false
    // for as long as it plays.
    if (!Playing(self, other, Slot(self, VAR_soundId)) && !Playing(self, other, Real(10))) {
        frame.SetLine(2);
        PlaySound(self, other, Real(10), true);
    }
}

// transition_frame = 0; transition_sprite = -1; transition_length = 35; transition_play = 0;
void zsl_Object_object_SecondFade_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_SecondFade_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_transition_frame) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_transition_sprite) = Real(-1);
    frame.SetLine(3);
    // 35 holds the place until Other_4 reads the real length. It must be above 0, because Step
    // destroys the object once transition_frame reaches it, even before the transition has begun.
    Slot(self, VAR_transition_length) = Real(35);
    frame.SetLine(4);
    Slot(self, VAR_transition_play) = Real(0);
}

// if (transition_play == 1 && transition_frame < transition_length) transition_frame += 0.25;
// if (transition_frame >= transition_length) { still = 0; doTransitionPlay = 0;
//     instance_destroy(object_SecondFade); }
void zsl_Object_object_SecondFade_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_SecondFade_Step_0");
    frame.SetLine(1);
    // A quarter of a frame per step shows each image for four steps. A length of 35 therefore
    // takes 140 steps.
    if (Equal(Slot(self, VAR_transition_play), Real(1)) &&
        Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        frame.SetLine(2);
        Slot(self, VAR_transition_frame) += 0.25;
    }
    frame.SetLine(3);
    if (!Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        frame.SetLine(4);
        Slot(self, VAR_still) = Real(0);
        frame.SetLine(5);
        Slot(self, VAR_doTransitionPlay) = Real(0);
        frame.SetLine(6);
        // The target is the object, not self, so every instance of object_SecondFade goes, not
        // just the one that has finished.
        Instance_DestroyTarget(self, other, obj::object_SecondFade, true);
    }
}

// if (transition_play == 0) { transition_sprite = 24;
//     transition_length = sprite_get_number(24) - 1; transition_play = 1; }
void zsl_Object_object_SecondFade_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_SecondFade_Other_4");
    frame.SetLine(1);
    // This is the Room Start event. Once the transition is playing, entering another room does not
    // start it over.
    if (!Equal(Slot(self, VAR_transition_play), Real(0))) return;
    frame.SetLine(2);
    Slot(self, VAR_transition_sprite) = Real(24);
    frame.SetLine(3);
    Local sprite = Real(24), frames;
    Call(self, other, FN_sprite_get_number, &frames, {&sprite});
    // Images are numbered from 0, so this is the index of the last one: 36 images give 35. With a
    // single image the length is 0 and the next Step ends the transition at once.
    Slot(self, VAR_transition_length) = ScriptValue_SubInt(frames, 1);
    frame.SetLine(4);
    Slot(self, VAR_transition_play) = Real(1);
}

// if (transition_play == 1) draw_sprite_stretched(transition_sprite, transition_frame, 0, 0,
//     view_get_wport(0), view_get_hport(0));
void zsl_Object_object_SecondFade_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_SecondFade_Draw_64");
    frame.SetLine(1);
    // Until Other_4 has run, transition_sprite is -1 and there is nothing to draw.
    if (!Equal(Slot(self, VAR_transition_play), Real(1))) return;
    frame.SetLine(2);
    Local view = Real(0), width, height, ignored;
    // This is the Draw GUI event, so the sprite is stretched from the corner of the screen over
    // the size of view port 0, independent of where the camera is.
    Call(self, other, FN_view_get_wport, &width, {&view});
    Call(self, other, FN_view_get_hport, &height, {&view});
    Local sprite = Slot(self, VAR_transition_sprite), image = Slot(self, VAR_transition_frame), zero = Real(0);
    Call(self, other, FN_draw_sprite_stretched, &ignored, {&sprite, &image, &zero, &zero, &width, &height});
}

// var alpha = layer_background_get_alpha(argument0) - 0.01; draw_text_color(70, 200, alpha, ...);
// layer_background_alpha(argument0, alpha);
// if (layer_background_get_alpha(argument0) > 0) backgroundFade(argument0);
ScriptValue* zsl_Script_backgroundFade(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_backgroundFade");
    *result = Real(0);
    frame.SetLine(1);
    // The whole fade happens within a single outer call: each level takes 0.01 off the alpha and
    // calls the script again. From an alpha of 1 that is about 100 nested calls.
    Local element = Argument(argc, args, 0), alpha, ignored;
    Call(self, other, FN_layer_background_get_alpha, &alpha, {&element});
    alpha = ScriptValue_SubReal(alpha, 0.01);
    frame.SetLine(2);
    WhiteText(self, other, Real(70), Real(200), alpha);
    frame.SetLine(3);
    Call(self, other, FN_layer_background_alpha, &ignored, {&element, &alpha});
    frame.SetLine(4);
    Local now;
    // The alpha is read back from the layer, so the recursion ends on the value the layer really
    // holds. From 0.03 the levels leave about 0.02, 0.01 and 0. A layer already at 0 still gets
    // one subtraction before the test.
    Call(self, other, FN_layer_background_get_alpha, &now, {&element});
    if (Greater(now, Real(0))) {
        frame.SetLine(5);
        Local nested;
        // The same element is passed down at each level. The nested result is dropped, and the
        // caller receives the 0 set at the top.
        ScriptValue* arguments[] = {&element};
        zsl_Script_backgroundFade(self, other, &nested, 1, arguments);
    }
    return result;
}

}  // namespace secondgame
