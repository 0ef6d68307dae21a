// The title menu and the pause menu, both menu lists: a column of text entries, Up and Down move
// the selection (wrapping at both ends), a cursor sound marks a change, Enter acts.
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Run/RoomFlow.h"
#include "games/first/player/MenuList.h"

using namespace firstgame;

namespace {

// Both menus keep their state in their own instance's slots: Create fills the entries and
// counters, Step moves menu_index, Draw highlights the entry it points at, and the Enter handlers
// compare it with fixed numbers. The order of the entries is therefore part of each menu's
// behaviour. The pause menu exists while hidden and is switched through visible, with the still
// global holding the game meanwhile.
constexpr double kCursorSound = 52;
constexpr int kAlignCentre = 1;

}  // namespace

namespace firstgame {

// menuX = x; menuY = y; buttonHeight = 32; button[i] = entries[i]; buttons = array_length_1d(button);
// menu_index = 0; last_selected = 0; soundCounter = 0;
void MenuListCreate(CInstance* self, CInstance* other, DebugFrameGuard& frame,
                    std::initializer_list<const char*> entries) {
    frame.SetLine(1);
    Slot(self, VAR_menuX) = GetBuiltin(self, BV_x);
    frame.SetLine(2);
    Slot(self, VAR_menuY) = GetBuiltin(self, BV_y);
    frame.SetLine(3);
    Slot(self, VAR_buttonHeight) = Real(32);
    int32_t line = 4, i = 0;
    for (const char* entry : entries) {
        frame.SetLine(line++);
        Local text = Text(entry);
        // The position in the list becomes the entry's index, which the Enter handlers test by
        // number.
        ScriptValue_SetElement(&Slot(self, VAR_button), &text, i++);
    }
    frame.SetLine(line++);
    Local length;
    Call(self, other, FN_array_length_1d, &length, {&Slot(self, VAR_button)});
    Slot(self, VAR_buttons) = length;
    frame.SetLine(line++);
    // menu_index and last_selected start equal, so a new menu makes no cursor sound.
    Slot(self, VAR_menu_index) = Real(0);
    frame.SetLine(line++);
    Slot(self, VAR_last_selected) = Real(0);
    frame.SetLine(line);
    Slot(self, VAR_soundCounter) = Real(0);
}

// The menu-list step; moves only while `moves` holds (the pause menu while it is visible).
void MenuListStep(CInstance* self, CInstance* other, DebugFrameGuard& frame, bool pauseMenu) {
    frame.SetLine(1);
    Local down = Real(vk_down), up = Real(vk_up), pressedDown, pressedUp;
    Call(self, other, FN_keyboard_check_pressed, &pressedDown, {&down});
    Call(self, other, FN_keyboard_check_pressed, &pressedUp, {&up});
    // Gives 1 for Down, -1 for Up, and 0 for neither or both. The check is true just in the step a
    // key goes down, so holding it moves a single entry.
    Slot(self, VAR_menu_move) = Real(ScriptValue_ToReal(pressedDown) - ScriptValue_ToReal(pressedUp));
    frame.SetLine(2);
    // A hidden pause menu still runs this step. Without the test, arrow keys pressed during play
    // would move its selection unseen.
    if (!pauseMenu || Truth(GetBuiltin(self, BV_visible))) Slot(self, VAR_menu_index) += Slot(self, VAR_menu_move);
    frame.SetLine(3);
    // Up on the first of three entries gives -1, which becomes 2. Both wraps come before the sound
    // and drawing, so those see a valid index.
    if (Less(Slot(self, VAR_menu_index), Real(0))) {
        Slot(self, VAR_menu_index) = Real(ScriptValue_ToReal(Slot(self, VAR_buttons)) - 1);
    }
    // Down on the last entry wraps to the first, the mirror of Up on the first.
    frame.SetLine(4);
    if (!Less(Slot(self, VAR_menu_index), Slot(self, VAR_buttons))) Slot(self, VAR_menu_index) = Real(0);
    frame.SetLine(5);
    Slot(self, VAR_soundCounter) += 1;
    // last_selected catches up on every fifth step, so a change stays noticeable to the sound test
    // below for at most four steps.
    if (!Less(Slot(self, VAR_soundCounter), Real(5))) {
        Slot(self, VAR_last_selected) = Slot(self, VAR_menu_index);
        Slot(self, VAR_soundCounter) = Real(0);
    }
    frame.SetLine(6);
    if (!Equal(Slot(self, VAR_menu_index), Slot(self, VAR_last_selected))) {
        Local sound = Real(kCursorSound), playing;
        Call(self, other, FN_audio_is_playing, &playing, {&sound});
        // The difference can last several steps, and this keeps the sound from being started again
        // over itself.
        if (!Truth(playing)) {
            Local priority = Real(100), loop = Real(0), voice;
            Call(self, other, FN_audio_play_sound, &voice, {&sound, &priority, &loop});
        }
    }
}

// Draws every entry centred on menuX, the selected one in white; scale 0 draws with draw_text.
void MenuListDraw(CInstance* self, CInstance* other, DebugFrameGuard& frame, double scale) {
    frame.SetLine(1);
    const int32_t count = static_cast<int32_t>(ScriptValue_ToReal(Slot(self, VAR_buttons)));
    for (int32_t i = 0; i < count; ++i) {
        frame.SetLine(2);
        // Alignment and colour are shared drawing state and are not restored afterwards, so later
        // drawing inherits them.
        Draw_SetHAlign(kAlignCentre);
        Draw_SetColour(static_cast<uint32_t>(c_grey));
        if (Equal(Slot(self, VAR_menu_index), Real(i))) Draw_SetColour(static_cast<uint32_t>(c_white));
        frame.SetLine(3);
        Local text, x = Slot(self, VAR_menuX), ignored;
        ScriptValue_GetElement(&text, &Slot(self, VAR_button), i);
        // Entries stand buttonHeight apart: the third one, index 2, is drawn at menuY + 64.
        Local y =
            Real(ScriptValue_ToReal(Slot(self, VAR_menuY)) + ScriptValue_ToReal(Slot(self, VAR_buttonHeight)) * i);
        if (scale == 0) {
            Call(self, other, FN_draw_text, &ignored, {&x, &y, &text});
        } else {
            Local xs = Real(scale), ys = Real(scale), angle = Real(0);
            Call(self, other, FN_draw_text_transformed, &ignored, {&x, &y, &text, &xs, &ys, &angle});
        }
    }
}

}  // namespace firstgame

void zsl_Object_object_menu_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_menu_Create_0");
    // Indexes 0, 1 and 2 in the Enter handler below stand for these entries, so reordering them
    // means changing the handler.
    MenuListCreate(self, other, frame, {"New Game", "Load Game", "Exit"});
}

void zsl_Object_object_menu_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_menu_Step_0");
    MenuListStep(self, other, frame, false);
}

void zsl_Object_object_menu_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_menu_Draw_0");
    MenuListDraw(self, other, frame, 0);
}

// New Game: home room, player at (934, 625). Load Game: every door onto the player. Exit: end.
void zsl_Object_object_menu_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_menu_KeyPress_13");
    Local ignored;
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_menu_index), Real(0))) {
        frame.SetLine(2);
        Local home = Real(4);
        // room_goto takes effect after the event, so the lines below still run in the title room.
        // They move the player instance that exists now, which must carry over into the new room
        // to keep this position.
        Call(self, other, FN_room_goto, &ignored, {&home});
        frame.SetLine(3);
        SetBuiltinOn(obj::velmari, BV_x, Real(934));
        frame.SetLine(4);
        SetBuiltinOn(obj::velmari, BV_y, Real(625));
    }
    frame.SetLine(5);
    if (Equal(Slot(self, VAR_menu_index), Real(1))) {
        frame.SetLine(6);
        // Nothing is loaded here: the handler just brings the doors to the player, and the rest is
        // up to the door's own events.
        SetBuiltinOn(obj::object_door, BV_x, GetBuiltinOf(obj::velmari, BV_x));
        frame.SetLine(7);
        SetBuiltinOn(obj::object_door, BV_y, GetBuiltinOf(obj::velmari, BV_y));
    }
    frame.SetLine(8);
    if (Equal(Slot(self, VAR_menu_index), Real(2))) {
        frame.SetLine(9);
        Game_End(0, nullptr);
    }
}

void zsl_Object_object_escMenu_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_escMenu_Create_0");
    MenuListCreate(self, other, frame, {"Continue", "Quit Game"});
    frame.SetLine(12);
    // Hiding stops the drawing but not Step or key events, which is why the other handlers test
    // visible themselves.
    SetBuiltin(self, BV_visible, Real(0));
}

void zsl_Object_object_escMenu_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_escMenu_Step_0");
    MenuListStep(self, other, frame, true);
}

void zsl_Object_object_escMenu_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_escMenu_Draw_64");
    // Event 64 draws on the GUI layer, so the menu's room position is used as screen coordinates,
    // whatever the view shows.
    MenuListDraw(self, other, frame, 5);
}

// Continue: hide and unfreeze. Quit Game: to the title room, unfrozen (the title room hides it).
void zsl_Object_object_escMenu_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_escMenu_KeyPress_13");
    frame.SetLine(1);
    // Enter also arrives while the menu is hidden, and index 0 or 1 would then act during play.
    if (!Truth(GetBuiltin(self, BV_visible))) return;
    frame.SetLine(2);
    if (Equal(Slot(self, VAR_menu_index), Real(0))) {
        frame.SetLine(3);
        SetBuiltin(self, BV_visible, Real(0));
        frame.SetLine(4);
        // Releases the hold that opening the menu placed on the player.
        Global(VAR_still) = Real(0);
    }
    frame.SetLine(5);
    if (Equal(Slot(self, VAR_menu_index), Real(1))) {
        frame.SetLine(6);
        Local title = Real(1), ignored;
        Call(self, other, FN_room_goto, &ignored, {&title});
        frame.SetLine(7);
        Global(VAR_still) = Real(0);
    }
}

// Opens the menu when nothing else holds the player or shows a window or menu.
void zsl_Object_object_escMenu_KeyPress_27(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_escMenu_KeyPress_27");
    frame.SetLine(1);
    // Opening sets still to 1, so a second Esc stops here and does not close the menu; Enter on an
    // entry ends the hold.
    if (!Equal(Global(VAR_still), Real(0))) return;
    // The inventory window does not set still when it opens, so it needs a test of its own.
    for (int32_t blocker : {int32_t(obj::objInventoryGUI), int32_t(obj::object_menu), int32_t(obj::object_Save),
                            int32_t(obj::object_Load)}) {
        if (ZSL_instance_exists(self, other, blocker)) return;
    }
    // Quit Game clears still without hiding the menu, so still alone does not show that the menu
    // is closed.
    if (Truth(GetBuiltin(self, BV_visible))) return;
    frame.SetLine(2);
    SetBuiltin(self, BV_visible, Real(1));
    frame.SetLine(3);
    // Also blocks Ctrl, whose handler returns while still is set.
    Global(VAR_still) = Real(1);
}
