// The inventory window Ctrl opens and closes: the item list with icons and amounts, the selection
// frame, the selected item's description in a panel beside it, and two buttons below the panel,
// Equip (runs the item's script) and Unequip (the normal form). View 1 shows it while view 0 is off;
// a black backdrop sits behind it and the player is held where it stands.
#include <cmath>

#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Compiled/CompiledKit.h"
#include "games/first/player/Inventory.h"

using namespace firstgame;

namespace {

// Window events pass data through instance slots and a few globals. The objInventory key handler
// creates the window, its Create event resets the selection and scroll, and an alarm one step
// later adds buttons around the placed window. While it is open, Step works out how many rows to
// show and copies the selected row's script index into the effect global. Draw reads those values,
// and Enter on the marked button runs that index. Grid rows hold name, amount, description, sprite
// and script in columns 0 to 4.
constexpr double kPanelSprite = 53, kScrollMarker = 56, kPortraitSprite = 17, kEquipEffectSprite = 34;
constexpr double kRowHeight = 32;
// A script index that the portrait's Step compares with the effect global. It has to match the
// number stored in column 4 of the item's row.
constexpr double kLanternScript = 8;
// The labels also tell the two buttons apart: Enter compares myText with these constants, so the
// leading spaces count, and a label must be set and tested through the same constant.
const char* const kEquip = "   Equip";
const char* const kUnequip = "   Unequip";

double Number(const ScriptValue& value) { return ScriptValue_ToReal(value); }
double BuiltinNumber(CInstance* self, firstgame::BuiltinVariable variable) {
    return Number(GetBuiltin(self, variable));
}

// view_visible is an array with one flag for each view, so the write goes through
// Variable_SetValue with the view number as the index.
void SetViewVisible(CInstance* self, int32_t view, bool visible) {
    ScriptValue value = Real(visible ? 1 : 0);
    Variable_SetValue(self, g_builtinVariableEntries[BV_view_visible].slot, view, &value);
}

double SpriteQuery(CInstance* self, CInstance* other, Builtin query, double sprite) {
    Local id = Real(sprite), answer;
    Call(self, other, query, &answer, {&id});
    return Number(answer);
}

double RoomHeight(CInstance* self) { return BuiltinNumber(self, BV_room_height); }

// The list rows the window's sprite has room for.
double RowsThatFit(CInstance* self) {
    // Three borders and then whole rows: with textBorder 22 and a sprite 400 high, (400 - 66) / 32
    // is 10.4, so 10 rows. Self must be the window, after its Create event has set textBorder.
    return std::floor((BuiltinNumber(self, BV_sprite_height) - 3 * Number(Slot(self, VAR_textBorder))) / kRowHeight);
}

void DestroyAll(CInstance* self, CInstance* other, int32_t object) {
    Instance_DestroyTarget(self, other, object, true);
}

// Returns the new instance, or null when its id finds none, which callers test before writing to
// it. The Create event has already run when this returns, so values assigned afterwards replace
// those that Create set.
CInstance* CreateAtDepth(CInstance* self, CInstance* other, double x, double y, double depth, int32_t object) {
    Local px = Real(x), py = Real(y), d = Real(depth), o = Real(object), created;
    Call(self, other, FN_instance_create_depth, &created, {&px, &py, &d, &o});
    return Instance_FindById(static_cast<int32_t>(Number(created)));
}

// Wherever the window closes: the window and what came with it go, and the game view returns.
// The guides stay: no code removes them.
void CloseWindow(CInstance* self, CInstance* other) {
    // An Enter press on a button also arrives here, with that button as self and among the
    // destroyed instances, so closing has to be the last thing a caller does.
    DestroyAll(self, other, obj::objInventoryGUI);
    for (int32_t object : {int32_t(obj::objInventoryButton), int32_t(obj::objInventoryClickable),
                           int32_t(obj::objInvBlack), int32_t(obj::objItemPortrait)})
        DestroyAll(self, other, object);
    SetViewVisible(self, 1, false);
    SetViewVisible(self, 0, true);
}

// Draws with whatever colour, font and alignment are current, so a caller sets what it needs
// first.
void DrawText(CInstance* self, CInstance* other, double x, double y, const ScriptValue& text) {
    Local px = Real(x), py = Real(y), t = text, ignored;
    Call(self, other, FN_draw_text, &ignored, {&px, &py, &t});
}

// The buttons' positions: below the description panel, right of the window.
double ButtonsY(CInstance* self, CInstance* other) {
    // The same expression as panelY in the window's Draw, plus 85, so the buttons follow the panel
    // when the sprite's origin changes. With a room 768 high and an origin offset of 100, the
    // result is 753.
    return RoomHeight(self) - SpriteQuery(self, other, FN_sprite_get_yoffset, kPanelSprite) + 85;
}

// The button standing at a guide's position gets the frame.
void ChooseAt(CInstance* self, CInstance* other, int32_t guide, double frame) {
    // The guides first appear in the window's alarm; without one there is no position to look up,
    // and the marks stay as they are.
    if (!ZSL_instance_exists(self, other, guide)) return;
    // instance_position returns a button whose collision mask covers the point, or noone. The
    // guides are created at exactly the buttons' coordinates, which is what makes this lookup
    // work.
    Local x = GetBuiltinOf(guide, BV_x), y = GetBuiltinOf(guide, BV_y), object = Real(obj::objInventoryButton), found;
    Call(self, other, FN_instance_position, &found, {&x, &y, &object});
    CInstance* button = Instance_FindById(static_cast<int32_t>(Number(found)));
    // The frame is also the selection state: Enter acts on a button whose image_index is 1.
    if (button) SetBuiltin(button, BV_image_index, Real(frame));
}

bool TextIs(const ScriptValue& value, const char* text) {
    Local expected = Text(text);
    return Equal(value, expected);
}

}  // namespace

// Ctrl, unless the player is held or a room change plays: opens the window, or closes it.
void zsl_Object_objInventory_KeyPress_17(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventory_KeyPress_17");
    frame.SetLine(1);
    // This test stands before the closing branch too, so while either flag is set Ctrl neither
    // opens nor closes the window. The pause menu sets still, which keeps the inventory from
    // opening over it.
    if (Truth(Global(VAR_doTransitionPlay)) || Truth(Global(VAR_still))) return;
    frame.SetLine(2);
    if (ZSL_instance_exists(self, other, obj::objInventoryGUI)) {
        CloseWindow(self, other);
        return;
    }
    frame.SetLine(3);
    // A lower depth is drawn in front, so subtracting 2000 lifts the window above the scene. It is
    // created at (0, 0) and placed below, once its sprite is known.
    CInstance* window = CreateAtDepth(self, other, 0, 0, BuiltinNumber(self, BV_depth) - 2000, obj::objInventoryGUI);
    // -4 is GameMaker's noone, stored when no window could be found.
    Slot(self, VAR_inventoryDisplay) = Real(window ? window->id : -4);
    frame.SetLine(4);
    SetViewVisible(self, 1, true);
    SetViewVisible(self, 0, false);
    frame.SetLine(5);
    if (!window) return;
    const double sprite = BuiltinNumber(window, BV_sprite_index);
    // Adding the origin offset puts the sprite's left edge at x 0. Vertically, a sprite 400 high
    // with its origin at 200 in a room 768 high gets y 568 and covers 368 to 768, resting on the
    // room's bottom edge.
    SetBuiltin(window, BV_x, Real(SpriteQuery(self, other, FN_sprite_get_xoffset, sprite)));
    SetBuiltin(window, BV_y, Real(RoomHeight(self) - SpriteQuery(self, other, FN_sprite_get_yoffset, sprite)));
}

void zsl_Object_objInventoryGUI_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryGUI_Create_0");
    frame.SetLine(1);
    // Has to be set before RowsThatFit is called further down, which reads it from this instance.
    Slot(self, VAR_textBorder) = Real(22);
    // Copies the grid's index, not its cells, so items added or sorted while the window is open
    // show up here as well.
    Slot(self, VAR_myItems) = Global(VAR_playerInventory);
    Slot(self, VAR_myColor) = Real(c_black);
    Slot(self, VAR_isEmpty) = Real(0);
    Slot(self, VAR_emptyMessage) = Text("");
    frame.SetLine(2);
    Global(VAR_itemSelected) = Real(0);
    Slot(self, VAR_inventoryOnScreen) = Real(0);
    frame.SetLine(3);
    // The smaller of the grid's height and the rows that fit: 5 rows with room for 10 gives 5, 15
    // rows gives 10.
    Global(VAR_inventoryEndAt) = Real(std::fmin(GridHeight(self, other, Slot(self, VAR_myItems)), RowsThatFit(self)));
    frame.SetLine(4);
    Local first = GridCell(GridIndex(Slot(self, VAR_myItems)), 0, 0);
    // A 0 in the first name cell marks an inventory without items. The grid's height still counts
    // that row, so the end is forced to 0 to keep the list from drawing it.
    if (Equal(first, Real(0))) {
        Global(VAR_inventoryEndAt) = Real(0);
        Slot(self, VAR_isEmpty) = Real(1);
    }
    frame.SetLine(5);
    Global(VAR_scrolledAmount) = Real(0);
    frame.SetLine(6);
    // The alarm fires one step later, by which time the key handler has moved the window from (0,
    // 0) to its place. The buttons are laid out from its edges, so creating them here would put
    // them in the wrong spot.
    ScriptValue steps = Real(1);
    Variable_SetValue(self, g_builtinVariableEntries[BV_alarm].slot, 0, &steps);
}

// One step after opening: the two buttons, the backdrop and the buttons' guides.
void zsl_Object_objInventoryGUI_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryGUI_Alarm_0");
    const double right = BuiltinNumber(self, BV_bbox_right), y = ButtonsY(self, other);
    const double depth = BuiltinNumber(self, BV_depth);
    frame.SetLine(1);
    // One depth less than the window puts the button in front of it. With the window's right edge
    // at 400 the two buttons stand at x 490 and 660.
    CInstance* equip = CreateAtDepth(self, other, right + 90, y, depth - 1, obj::objInventoryButton);
    Slot(self, VAR_useButton) = Real(equip ? equip->id : -4);
    // The label must be assigned after creation, because the button's own Create event clears
    // myText.
    if (equip) Slot(equip, VAR_myText) = Text(kEquip);
    frame.SetLine(2);
    CInstance* unequip = CreateAtDepth(self, other, right + 260, y, depth - 1, obj::objInventoryButton);
    Slot(self, VAR_trashButton) = Real(unequip ? unequip->id : -4);
    if (unequip) Slot(unequip, VAR_myText) = Text(kUnequip);
    frame.SetLine(3);
    // Starts 180 left of and 180 below the window's origin and grows upwards, as its Create event
    // gives it a negative yscale. Depth plus 2 keeps it behind the window.
    CreateAtDepth(self, other, BuiltinNumber(self, BV_x) - 180, BuiltinNumber(self, BV_y) + 180, depth + 2,
                  obj::objInvBlack);
    frame.SetLine(4);
    // Both guides repeat the buttons' coordinates, and ChooseAt depends on that. Moving a button
    // means moving its guide by the same amount.
    CreateAtDepth(self, other, right + 90, y, depth - 1, obj::objButtonGuideLeft);
    frame.SetLine(5);
    CreateAtDepth(self, other, right + 260, y, depth - 1, obj::objButtonGuideRight);
}

void zsl_Object_objInventoryGUI_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryGUI_Step_0");
    const int32_t grid = GridIndex(Slot(self, VAR_myItems));
    const double height = GridHeight(self, other, Slot(self, VAR_myItems)), rows = RowsThatFit(self);
    // The checks made in Create are repeated each step, so the row count follows a grid that
    // changes while the window is open.
    Local first = GridCell(grid, 0, 0);
    frame.SetLine(1);
    if (!Equal(first, Real(0))) {
        Slot(self, VAR_isEmpty) = Real(0);
        Global(VAR_inventoryEndAt) = Real(height);
        if (height >= rows) Global(VAR_inventoryEndAt) = Real(rows);
    }
    frame.SetLine(2);
    if (Equal(first, Real(0))) {
        Slot(self, VAR_isEmpty) = Real(1);
        Global(VAR_inventoryEndAt) = Real(0);
    }
    frame.SetLine(3);
    // Column 4 holds the row's script index. Enter on Equip runs whatever this line stored last,
    // so the value has to follow the selection on each step.
    Global(VAR_effect) =
        GridCell(GridIndex(Global(VAR_playerInventory)), 4, static_cast<int32_t>(Number(Global(VAR_itemSelected))));
    frame.SetLine(4);
    // Writing the previous position back undoes the movement made so far in this step. The player
    // is held this way without touching still.
    SetBuiltinOn(obj::velmari, BV_x, GetBuiltinOf(obj::velmari, BV_xprevious));
    SetBuiltinOn(obj::velmari, BV_y, GetBuiltinOf(obj::velmari, BV_yprevious));
}

void zsl_Object_objInventoryGUI_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryGUI_Draw_0");
    const double left = BuiltinNumber(self, BV_bbox_left), top = BuiltinNumber(self, BV_bbox_top),
                 right = BuiltinNumber(self, BV_bbox_right);
    frame.SetLine(1);
    // An object with its own Draw event is not drawn automatically, so the window's sprite has to
    // be drawn here, before the text that lies on it.
    Draw_Self(self);
    Draw_SetColour(static_cast<uint32_t>(Number(Slot(self, VAR_myColor))));
    frame.SetLine(2);
    DrawText(self, other, left + 22, top + 22, Local(Text("        Velmari")));
    DrawText(self, other, left + 125, top + 22, Local(Text("            Effect")));
    frame.SetLine(3);
    Slot(self, VAR_itemLeftStart) = Real(left + 120);
    Slot(self, VAR_itemTopStart) = Real(top + 48);
    const double itemLeft = Number(Slot(self, VAR_itemLeftStart)), itemTop = Number(Slot(self, VAR_itemTopStart));
    const int32_t grid = GridIndex(Slot(self, VAR_myItems));
    frame.SetLine(4);
    // The counters live in instance variables rather than locals, so they keep their last values
    // after the loops. inventoryEndAt is 0 for an empty inventory, and then no row is drawn.
    for (Slot(self, VAR_i) = Real(0); Less(Slot(self, VAR_i), Global(VAR_inventoryEndAt)); Slot(self, VAR_i) += 1) {
        const double i = Number(Slot(self, VAR_i));
        const double width = GridWidth(self, other, Slot(self, VAR_myItems));
        // Columns 0, 1 and 3 draw something; description and script pass through without output.
        // The icon needs a grid at least four columns wide.
        for (Slot(self, VAR_j) = Real(0); Less(Slot(self, VAR_j), Real(width)); Slot(self, VAR_j) += 1) {
            // After the loops this holds the index of the last line drawn: 9 when ten rows are
            // shown.
            Slot(self, VAR_inventoryOnScreen) = Slot(self, VAR_i);
            const int32_t row = static_cast<int32_t>(i + Number(Global(VAR_scrolledAmount)));
            const int32_t j = static_cast<int32_t>(Number(Slot(self, VAR_j)));
            const double y = itemTop + kRowHeight * i;
            if (j == 0) DrawText(self, other, itemLeft, y, Local(GridCell(grid, 0, row)));
            if (j == 1) DrawText(self, other, itemLeft + 140, y, Local(GridCell(grid, 1, row)));
            if (j == 3) {
                Local icon = GridCell(grid, 3, row);
                // The 16 is half of kRowHeight, which puts the sprite's origin halfway down the
                // row.
                Draw_Sprite(self, static_cast<int>(Number(icon)), 0, static_cast<float>(left + 40),
                            static_cast<float>(y + 16));
            }
        }
    }
    frame.SetLine(5);
    // The selection counts grid rows, so the scroll is taken off to get the screen line: row 7
    // scrolled by 5 is framed two rows down, at itemTop + 64.
    const double frameTop =
        itemTop + kRowHeight * (Number(Global(VAR_itemSelected)) - Number(Global(VAR_scrolledAmount)));
    Draw_Rectangle(static_cast<float>(left + 22), static_cast<float>(frameTop), static_cast<float>(right - 22),
                   static_cast<float>(frameTop + kRowHeight), true);
    frame.SetLine(6);
    const double panelY = RoomHeight(self) - SpriteQuery(self, other, FN_sprite_get_yoffset, kPanelSprite);
    const double panelWidth = SpriteQuery(self, other, FN_sprite_get_width, kPanelSprite);
    // Adding the origin offset places the panel's left edge against the window's right edge.
    Draw_Sprite(self, static_cast<int>(kPanelSprite), 0,
                static_cast<float>(right + SpriteQuery(self, other, FN_sprite_get_xoffset, kPanelSprite)),
                static_cast<float>(panelY));
    frame.SetLine(7);
    // Line distance and wrap width for both text calls; the text breaks 22 pixels short of the
    // panel's width.
    Local separation = Real(32), wrap = Real(panelWidth - 22), ignored;
    if (Truth(Slot(self, VAR_isEmpty))) {
        Local x = Real(right + 50), y = Real(panelY - 100), text = Slot(self, VAR_emptyMessage);
        Call(self, other, FN_draw_text_ext, &ignored, {&x, &y, &text, &separation, &wrap});
    } else {
        Local x = Real(right + 180),
              y = Real(RoomHeight(self) - SpriteQuery(self, other, FN_sprite_get_height, kPanelSprite) + 15),
              text = GridCell(grid, 2, static_cast<int32_t>(Number(Global(VAR_itemSelected)))), white = Real(c_white),
              alpha = Real(1);
        // The four whites are the corner colours of the text. This call takes its colour and alpha
        // from the arguments, so the black set at the top does not apply to the description.
        Call(self, other, FN_draw_text_ext_color, &ignored,
             {&x, &y, &text, &separation, &wrap, &white, &white, &white, &white, &alpha});
    }
    frame.SetLine(8);
    const double height = GridHeight(self, other, Slot(self, VAR_myItems));
    // The marker appears once the list is longer than the window. Its track is the sprite's height
    // less 22, shared among the rows: with height 422 and 20 rows a row is worth 20 pixels, so
    // selection 5 puts it at top + 120.
    if (height > RowsThatFit(self)) {
        const double y =
            top + 20 + Number(Global(VAR_itemSelected)) * (BuiltinNumber(self, BV_sprite_height) - 22) / height;
        Draw_Sprite(self, static_cast<int>(kScrollMarker), 0, static_cast<float>(right), static_cast<float>(y));
    }
}

void zsl_Object_objInventoryGUI_KeyPress_38(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryGUI_KeyPress_38");
    frame.SetLine(1);
    Local ignored;
    // Key 38 is Up. The script gets no arguments, so it has to work from this instance and the
    // globals.
    zsl_Script_scrollUp(self, other, &ignored, 0, nullptr);
}

void zsl_Object_objInventoryGUI_KeyPress_40(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryGUI_KeyPress_40");
    frame.SetLine(1);
    Local ignored;
    zsl_Script_scrollDown(self, other, &ignored, 0, nullptr);
}

void zsl_Object_objInventoryButton_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryButton_Create_0");
    frame.SetLine(1);
    // Stops the animation; otherwise image_index would run on by itself and lose its meaning as
    // the chosen mark.
    SetBuiltin(self, BV_image_speed, Real(0));
    frame.SetLine(2);
    Slot(self, VAR_myText) = ScriptValue();
}

void zsl_Object_objInventoryButton_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryButton_Draw_0");
    frame.SetLine(1);
    Draw_Self(self);
    frame.SetLine(2);
    // Colour and font are shared drawing state and stay set after this event, for whatever is
    // drawn next.
    Draw_SetColour(static_cast<uint32_t>(c_white));
    frame.SetLine(3);
    Draw_SetFont(static_cast<int>(Number(Global(VAR_uniFont))));
    frame.SetLine(4);
    DrawText(self, other, BuiltinNumber(self, BV_x) - 20, BuiltinNumber(self, BV_y) - 10, Slot(self, VAR_myText));
}

// The chosen button acts: Equip runs the selected item's script and shows the equip effect,
// Unequip puts the player back in its normal form; either closes the window.
void zsl_Object_objInventoryButton_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryButton_KeyPress_13");
    frame.SetLine(1);
    // A key press reaches both buttons, and this test leaves the marked one to act.
    if (!Equal(GetBuiltin(self, BV_image_index), Real(1))) return;
    frame.SetLine(2);
    if (TextIs(Slot(self, VAR_myText), kEquip)) {
        frame.SetLine(3);
        Local result;
        // The script runs with the button as self, not the player, so it has to address the player
        // by object.
        Script_CallByIndex(self, other, &result, 0, static_cast<int32_t>(Number(Global(VAR_effect))), nullptr);
        frame.SetLine(4);
        CreateAtDepth(self, other, Number(GetBuiltinOf(obj::velmari, BV_x)), Number(GetBuiltinOf(obj::velmari, BV_y)),
                      Number(GetBuiltinOf(obj::velmari, BV_depth)) - 1, obj::effectEguip);
        frame.SetLine(5);
        SetBuiltinOn(obj::effectEguip, BV_sprite_index, Real(kEquipEffectSprite));
    } else if (TextIs(Slot(self, VAR_myText), kUnequip)) {
        frame.SetLine(6);
        Local result;
        Script_CallByIndex(self, other, &result, 0, kScriptNormalVelmari, nullptr);
    }
    frame.SetLine(7);
    // Reached after either action, and last, since it destroys this button too.
    CloseWindow(self, other);
}

void zsl_Object_objInventoryButton_KeyPress_37(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryButton_KeyPress_37");
    frame.SetLine(1);
    // Both buttons receive the key and run this. Fixed frames are written instead of a toggle, so
    // the second run changes nothing, and marking one side while clearing the other leaves a
    // single choice.
    ChooseAt(self, other, obj::objButtonGuideLeft, 1);
    frame.SetLine(2);
    ChooseAt(self, other, obj::objButtonGuideRight, 0);
}

void zsl_Object_objInventoryButton_KeyPress_39(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryButton_KeyPress_39");
    frame.SetLine(1);
    ChooseAt(self, other, obj::objButtonGuideRight, 1);
    frame.SetLine(2);
    ChooseAt(self, other, obj::objButtonGuideLeft, 0);
}

void zsl_Object_objInventoryClickable_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryClickable_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_myOrderedBy) = ScriptValue();
    frame.SetLine(2);
    Slot(self, VAR_returnValue) = ScriptValue();
}

// Each click sorts the other way round. No code gives the column: until something does, the names.
void zsl_Object_objInventoryClickable_Mouse_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventoryClickable_Mouse_4");
    frame.SetLine(1);
    // On the first click returnValue is undefined, so ascending is 0. Later it is 1 if the
    // previous result was 1. Nothing is flipped here: the alternation rests on what sortInventory
    // returns, which is stored below for the next click.
    Local grid = Global(VAR_playerInventory),
          column = Slot(self, VAR_myOrderedBy).IsUndefined() ? Real(0) : Slot(self, VAR_myOrderedBy),
          ascending = Real(Equal(Slot(self, VAR_returnValue), Real(1)) ? 1 : 0), result;
    ScriptValue* args[] = {&grid, &column, &ascending};
    zsl_Script_sortInventory(self, other, &result, 3, args);
    Slot(self, VAR_returnValue) = result;
}

// The backdrop covers what the inventory camera shows; flipped upwards from below the window.
void zsl_Object_objInvBlack_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInvBlack_Create_0");
    Local camera = Real(1), width, height;
    frame.SetLine(1);
    Call(self, other, FN_camera_get_view_width, &width, {&camera});
    // The scales come straight from the view's size: a view of 640 by 360 gives 1152 and -648. The
    // negative yscale turns the sprite upwards from its origin.
    SetBuiltin(self, BV_image_xscale, Real(Number(width) * 1.8));
    frame.SetLine(2);
    Call(self, other, FN_camera_get_view_height, &height, {&camera});
    SetBuiltin(self, BV_image_yscale, Real(-Number(height) * 1.8));
}

void zsl_Object_objItemPortrait_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objItemPortrait_Step_0");
    frame.SetLine(1);
    // Depends on the effect global that the window's Step keeps up to date. No branch sets the
    // sprite back, so the portrait stays after the selection moves on.
    if (Equal(Global(VAR_effect), Real(kLanternScript))) SetBuiltin(self, BV_sprite_index, Real(kPortraitSprite));
}

// Keeps the window from staying open in its room; buttons and views are left as they are.
void zsl_Object_inventoryRemover_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_inventoryRemover_Step_0");
    frame.SetLine(1);
    if (ZSL_instance_exists(self, other, obj::objInventoryGUI)) DestroyAll(self, other, obj::objInventoryGUI);
}
