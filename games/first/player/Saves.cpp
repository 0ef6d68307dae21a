// Save slots: ten ini files in the save area, save0.ini to save9.ini, each holding the four ability
// flags and the ending key. The save room's menu arms a slot on the first Enter and writes it on the
// second; the load room's menu reads a slot back into the flags, gives the matching items and starts
// play at home.
#include <string>

#include "Files/File/Ini.h"
#include "Files/Graphics/DrawState.h"
#include "games/first/player/Inventory.h"
#include "games/first/player/MenuList.h"

using namespace firstgame;

namespace {

// Runs the save and load menus, whose selected entry, menu_index, also names the ini file to use.
// Saving takes two presses: white and colorCount hold the armed state between them, and Step
// clears both when the selection moves. One table of flags drives both writing and reading, so the
// two stay in agreement, and a second table turns the loaded flags into inventory items. Both
// menus leave by changing room and, when play goes on, setting the persistent player's position.
constexpr double kArmed = 8388736;  // purple, 0x800080
constexpr double kSaveSound = 5;
constexpr int32_t kSaveRoom = 2, kTitleRoom = 1, kHomeRoom = 4;
constexpr int kAlignCentre = 1;

// Builds the name from the selection, so entry 3 gives save3.ini. The cast to int matters, as the
// slot holds a real and would otherwise print with decimals.
std::string SlotFile(CInstance* self) {
    return "save" + std::to_string(static_cast<int>(ScriptValue_ToReal(Slot(self, VAR_menu_index)))) + ".ini";
}

void GotoRoom(CInstance* self, CInstance* other, const ScriptValue& room) {
    Local target = room, ignored;
    Call(self, other, FN_room_goto, &ignored, {&target});
}

// The player back where it was before it came into the save room.
void LeaveSaveRoom(CInstance* self, CInstance* other, const char* name) {
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    // roomcamefrom has to be read now: when the save room ends, the player's room end event
    // overwrites it with the save room itself.
    GotoRoom(self, other, GetSlotOf(obj::velmari, VAR_roomcamefrom));
    frame.SetLine(2);
    // lastX and lastY were recorded as the earlier room ended, so they belong to the room returned
    // to.
    SetBuiltinOn(obj::velmari, BV_x, Global(VAR_lastX));
    frame.SetLine(3);
    SetBuiltinOn(obj::velmari, BV_y, Global(VAR_lastY));
}

void LoadMenuBack(CInstance* self, CInstance* other, const char* name) {
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    GotoRoom(self, other, Real(kTitleRoom));
}

// The flags a slot keeps, in the order they are written; the ending key is the soul.
struct SavedFlag {
    // Section and key are the names inside the ini file. Renaming one makes existing slots read as
    // 0 for that flag.
    const char* section;
    const char* key;
    GameVariable flag;
};
// Saving and loading both walk this table, so a flag added here is both written and read. Slots
// written before then lack the key and load it as 0.
constexpr SavedFlag kSavedFlags[] = {{"item", "gotTear", VAR_gotTear},
                                     {"item", "gotInk", VAR_gotInk},
                                     {"item", "gotLantern", VAR_gotLantern},
                                     {"item", "gotDash", VAR_gotDash},
                                     {"progress", "gotEndingKey", VAR_gotSoul}};

// The items loading gives for the flags, in this order.
struct LoadedItem {
    // The item is given only when this flag is 1; the remaining fields are handed to AddItem as
    // they stand.
    GameVariable flag;
    const char* name;
    const char* description;
    double sprite, script;
};
const LoadedItem kLoadedItems[] = {
    {VAR_gotTear, "Tear", "The Skies cry\r\nwith You", 430, 7},
    {VAR_gotInk, "Ink", "Transform into inkblot", 8, 6},
    {VAR_gotLantern, "Lantern",
     "You can shine your way through shaded misery and uncover the dark secrets hidden within faces", 16, 8},
    {VAR_gotDash, "Dash", "Cross long distances", 19, 9},
    {VAR_gotSoul, "Soul", "You're ready now.", 453, 10},
};

}  // namespace

void zsl_Object_object_Save_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_Save_Create_0");
    MenuListCreate(
        self, other, frame,
        {"Save 0", "Save 1", "Save 2", "Save 3", "Save 4", "Save 5", "Save 6", "Save 7", "Save 8", "Save 9"});
    frame.SetLine(18);
    // 1 while the saving text is shown: set by a write, cleared by alarm 0.
    Slot(self, VAR_drawText) = Real(0);
    frame.SetLine(19);
    Slot(self, VAR_textNumber) = Real(0);
    frame.SetLine(20);
    Slot(self, VAR_textString) = Text("Saving");
    frame.SetLine(21);
    // The colour the selected entry is drawn in: 0, which is black, until armed, then kArmed.
    Slot(self, VAR_white) = Real(0);
    frame.SetLine(22);
    // 1 only between the arming Enter and the one that writes.
    Slot(self, VAR_colorCount) = Real(0);
}

void zsl_Object_object_Save_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_Save_Alarm_0");
    // Fires 180 steps after the last write, since each write sets the alarm afresh.
    frame.SetLine(1);
    Slot(self, VAR_drawText) = Real(0);
}

// A moved selection disarms; the "Saving" dots count on all the time, 61 steps a cycle.
void zsl_Object_object_Save_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_Save_Step_0");
    MenuListStep(self, other, frame, false);
    frame.SetLine(7);
    // Both are cleared together, so that Enter on a newly selected slot arms it first instead of
    // overwriting it at once.
    if (!Equal(Slot(self, VAR_menu_move), Real(0))) {
        Slot(self, VAR_white) = Real(0);
        Slot(self, VAR_colorCount) = Real(0);
    }
    frame.SetLine(8);
    Slot(self, VAR_textNumber) += 1;
    // The counter runs from 0 to 60, and 61 wraps to 0. One dot shows for 0 to 19, two for 20 to
    // 40 and three for 41 to 60.
    if (Less(Real(60), Slot(self, VAR_textNumber))) Slot(self, VAR_textNumber) = Real(0);
    frame.SetLine(9);
    if (Less(Slot(self, VAR_textNumber), Real(20))) Slot(self, VAR_textString) = Text("Saving.");
    frame.SetLine(10);
    if (!Less(Slot(self, VAR_textNumber), Real(20)) && Less(Slot(self, VAR_textNumber), Real(40)))
        Slot(self, VAR_textString) = Text("Saving..");
    frame.SetLine(11);
    if (Less(Real(40), Slot(self, VAR_textNumber))) Slot(self, VAR_textString) = Text("Saving...");
}

// Every entry in white, the selected one in the arming colour; then the "Saving" text.
void zsl_Object_object_Save_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_Save_Draw_0");
    const int32_t count = static_cast<int32_t>(ScriptValue_ToReal(Slot(self, VAR_buttons)));
    for (int32_t i = 0; i < count; ++i) {
        frame.SetLine(1);
        Draw_SetHAlign(kAlignCentre);
        Draw_SetColour(static_cast<uint32_t>(c_white));
        // The second colour call overrides the first for the selected entry alone.
        if (Equal(Slot(self, VAR_menu_index), Real(i)))
            Draw_SetColour(static_cast<uint32_t>(ScriptValue_ToReal(Slot(self, VAR_white))));
        frame.SetLine(2);
        Local text, x = Slot(self, VAR_menuX), ignored;
        ScriptValue_GetElement(&text, &Slot(self, VAR_button), i);
        // Entries are spaced evenly downwards: with menuY 100 and buttonHeight 32, entry 2 is
        // drawn at 164.
        Local y =
            Real(ScriptValue_ToReal(Slot(self, VAR_menuY)) + ScriptValue_ToReal(Slot(self, VAR_buttonHeight)) * i);
        Call(self, other, FN_draw_text, &ignored, {&x, &y, &text});
    }
    frame.SetLine(3);
    if (Equal(Slot(self, VAR_drawText), Real(1))) {
        Local x = Real(832), y = Real(448), text = Slot(self, VAR_textString), ignored;
        Call(self, other, FN_draw_text, &ignored, {&x, &y, &text});
    }
}

// First Enter arms the selected slot, the second writes it.
void zsl_Object_object_Save_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_Save_KeyPress_13");
    frame.SetLine(1);
    // The writing branch comes first and returns, so the press that arms a slot cannot also write
    // it.
    if (Equal(Slot(self, VAR_colorCount), Real(1))) {
        frame.SetLine(2);
        if (!Equal(Slot(self, VAR_white), Real(kArmed))) return;
        frame.SetLine(3);
        // Only colorCount is reset. white stays at kArmed, so further presses of Enter do nothing
        // until the selection moves and Step clears it, which keeps one slot from being written
        // over and over.
        Slot(self, VAR_colorCount) = Real(0);
        frame.SetLine(4);
        Slot(self, VAR_drawText) = Real(1);
        frame.SetLine(5);
        Local alarm = Real(0), steps = Real(180), ignored;
        // Alarm 0 hides the text again after 180 steps, nearly three rounds of the dots.
        Call(self, other, FN_alarm_set, &ignored, {&alarm, &steps});
        frame.SetLine(6);
        // GameMaker keeps one ini file open at a time and stores the changes when it is closed, so
        // the writes must stay between this call and ini_close.
        Ini_OpenFile(SlotFile(self).c_str());
        int32_t line = 7;
        for (const SavedFlag& saved : kSavedFlags) {
            frame.SetLine(line++);
            Ini_WriteReal(saved.section, saved.key, ScriptValue_ToReal(Global(saved.flag)));
        }
        frame.SetLine(line++);
        Call(self, other, FN_ini_close, &ignored);
        frame.SetLine(line);
        PlaySound(self, other, kSaveSound, false);
        return;
    }
    frame.SetLine(20);
    // Arms only from the unarmed colour, so after a write this test fails as well.
    if (Equal(Slot(self, VAR_white), Real(0))) {
        Slot(self, VAR_white) = Real(kArmed);
        Slot(self, VAR_colorCount) = Real(1);
    }
}

void zsl_Object_object_Save_KeyPress_16(CInstance* self, CInstance* other) {
    // Shift leaves without writing, even when a slot is armed.
    LeaveSaveRoom(self, other, "zsl_Object_object_Save_KeyPress_16");
}

void zsl_Object_object_Save_KeyPress_27(CInstance* self, CInstance* other) {
    // Esc does the same as Shift.
    LeaveSaveRoom(self, other, "zsl_Object_object_Save_KeyPress_27");
}

// room_goto(saveRoom);
void zsl_Object_saveRoomDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_saveRoomDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    // Leaving the current room triggers the player's room end event, which records the room and
    // position LeaveSaveRoom goes back to.
    GotoRoom(self, other, Real(kSaveRoom));
}

void zsl_Object_object_Load_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_Load_Create_0");
    // The entries must keep the same order as in the save menu, because the entry's index picks
    // the file.
    MenuListCreate(
        self, other, frame,
        {"Save 0", "Save 1", "Save 2", "Save 3", "Save 4", "Save 5", "Save 6", "Save 7", "Save 8", "Save 9"});
}

void zsl_Object_object_Load_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_Load_Step_0");
    MenuListStep(self, other, frame, false);
}

// The list at 0.8 scale, ten pixels higher than the menus' own.
void zsl_Object_object_Load_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_Load_Draw_0");
    const int32_t count = static_cast<int32_t>(ScriptValue_ToReal(Slot(self, VAR_buttons)));
    for (int32_t i = 0; i < count; ++i) {
        frame.SetLine(1);
        Draw_SetHAlign(kAlignCentre);
        Draw_SetColour(static_cast<uint32_t>(c_grey));
        if (Equal(Slot(self, VAR_menu_index), Real(i))) Draw_SetColour(static_cast<uint32_t>(c_white));
        frame.SetLine(2);
        Local text, x = Slot(self, VAR_menuX), xs = Real(0.8), ys = Real(0.8), angle = Real(0), ignored;
        ScriptValue_GetElement(&text, &Slot(self, VAR_button), i);
        // Only the text is scaled. The spacing stays at the full buttonHeight, so with menuY 100
        // and buttonHeight 32, entry 2 lands at 154.
        Local y =
            Real(ScriptValue_ToReal(Slot(self, VAR_menuY)) + ScriptValue_ToReal(Slot(self, VAR_buttonHeight)) * i - 10);
        Call(self, other, FN_draw_text_transformed, &ignored, {&x, &y, &text, &xs, &ys, &angle});
    }
}

// The slot's flags back into the globals, an item for each flag that is 1, then home.
void zsl_Object_object_Load_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_Load_KeyPress_13");
    frame.SetLine(1);
    // Loading needs a single Enter; nothing is armed first.
    Ini_OpenFile(SlotFile(self).c_str());
    int32_t line = 2;
    for (const SavedFlag& saved : kSavedFlags) {
        frame.SetLine(line++);
        // Every flag in the table is overwritten, and a key the slot lacks reads as 0, so no flag
        // from earlier play survives the load.
        Global(saved.flag) = Real(Ini_ReadReal(saved.section, saved.key, 0));
    }
    frame.SetLine(line++);
    Local ignored;
    Call(self, other, FN_ini_close, &ignored);
    for (const LoadedItem& item : kLoadedItems) {
        // Counted before the test, so the lines reported do not depend on which items are given.
        frame.SetLine(line++);
        // Must follow the reading loop, as it looks at the flags just loaded.
        if (!Equal(Global(item.flag), Real(1))) continue;
        Local name = Text(item.name), amount = Text("");
        AddItem(self, other, name, amount, item.description, item.sprite, item.script);
    }
    frame.SetLine(line++);
    GotoRoom(self, other, Real(kHomeRoom));
    frame.SetLine(line++);
    // Set after the room change is requested but before it happens; the persistent player arrives
    // home at 864, 624.
    SetBuiltinOn(obj::velmari, BV_x, Real(864));
    frame.SetLine(line);
    SetBuiltinOn(obj::velmari, BV_y, Real(624));
}

void zsl_Object_object_Load_KeyPress_16(CInstance* self, CInstance* other) {
    // Shift goes back to the title without touching the flags.
    LoadMenuBack(self, other, "zsl_Object_object_Load_KeyPress_16");
}

void zsl_Object_object_Load_KeyPress_27(CInstance* self, CInstance* other) {
    // Esc does the same as Shift.
    LoadMenuBack(self, other, "zsl_Object_object_Load_KeyPress_27");
}
