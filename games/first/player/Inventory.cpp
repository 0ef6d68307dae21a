// The player's items: one grid whose rows are items (name, amount, description, list sprite,
// script), the scripts that add, take, sort and scroll them, the pick-ups placed in rooms and the
// text box that names what was picked up.
#include "games/first/player/Inventory.h"

#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"

using namespace firstgame;

namespace firstgame {

ScriptValue GridCell(int32_t grid, int32_t x, int32_t y) {
    ScriptValue value;
    DsGrid_Get(&value, grid, x, y);
    return value;
}

void SetGridCell(int32_t grid, int32_t x, int32_t y, const ScriptValue& value) { DsGrid_Set(grid, x, y, value); }

double GridHeight(CInstance* self, CInstance* other, const ScriptValue& grid) {
    Local id = grid, height;
    Call(self, other, FN_ds_grid_height, &height, {&id});
    return ScriptValue_ToReal(height);
}

double GridWidth(CInstance* self, CInstance* other, const ScriptValue& grid) {
    Local id = grid, width;
    Call(self, other, FN_ds_grid_width, &width, {&id});
    return ScriptValue_ToReal(width);
}

void AddItem(CInstance* self, CInstance* other, const ScriptValue& name, const ScriptValue& amount,
             const char* description, double sprite, double script) {
    Local grid = Global(VAR_playerInventory), n = name, a = amount, d = Text(description), s = Real(sprite),
          c = Real(script), result;
    ScriptValue* args[] = {&grid, &n, &a, &d, &s, &c};
    zsl_Script_addItem(self, other, &result, 6, args);
}

void PlaySound(CInstance* self, CInstance* other, double sound, bool loop) {
    Local id = Real(sound), priority = Real(100), looping = Real(loop ? 1 : 0), voice;
    Call(self, other, FN_audio_play_sound, &voice, {&id, &priority, &looping});
}

}  // namespace firstgame

namespace {

constexpr int32_t kColumns = 5;

ScriptValue Argument(int argc, ScriptValue** args, int i) { return i < argc && args[i] ? *args[i] : ScriptValue(); }

void ResizeGrid(CInstance* self, CInstance* other, const ScriptValue& grid, double width, double height) {
    Local id = grid, w = Real(width), h = Real(height), ignored;
    Call(self, other, FN_ds_grid_resize, &ignored, {&id, &w, &h});
}

// An amount the code can count with. Every item the game adds carries the empty text as its
// amount, which the subtraction below cannot take: such an amount counts as one unit.
bool IsCount(const ScriptValue& amount) {
    const uint32_t kind = amount.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// Takes one unit from the amount cell, true when a unit was left over; false means the row goes.
bool TakeOneUnit(int32_t grid, int32_t row) {
    Local amount = GridCell(grid, 1, row);
    if (!IsCount(amount) || !Less(Real(1), amount)) return false;
    Local less = Real(ScriptValue_ToReal(amount) - 1);
    SetGridCell(grid, 1, row, less);
    return true;
}

// The selection globals are first set when the window opens; until then they count as 0.
double SelectionValue(const ScriptValue& value) {
    const uint32_t kind = value.Kind();
    return kind == VALUE_UNSET || kind == VALUE_UNDEFINED ? 0 : ScriptValue_ToReal(value);
}

void DestroySelf(CInstance* self, CInstance* other) { ZSL_instance_destroy(self, other, 0, nullptr); }

}  // namespace

// gridToAddTo = argument0 ... newItemScript = argument5;
// for (i = 0; i < ds_grid_height(gridToAddTo); i++)
//     if (gridToAddTo[# 0, i] == newItemName) { gridToAddTo[# 1, i] += newItemAmount; return 1; }
// if (gridToAddTo[# 0, 0] != 0) ds_grid_resize(gridToAddTo, 5, ds_grid_height(gridToAddTo) + 1);
// newItemSpot = ds_grid_height(gridToAddTo) - 1; the five cells of that row; return 1;
ScriptValue* zsl_Script_addItem(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_addItem");
    *result = Real(1);
    const GameVariable fields[] = {VAR_gridToAddTo,        VAR_newItemName,   VAR_newItemAmount,
                                   VAR_newItemDescription, VAR_newItemSprite, VAR_newItemScript};
    int32_t line = 1;
    for (int i = 0; i < 6; ++i) {
        frame.SetLine(line++);
        Slot(self, fields[i]) = Argument(argc, args, i);
    }
    const ScriptValue& grid = Slot(self, VAR_gridToAddTo);
    const int32_t id = GridIndex(grid);
    frame.SetLine(line++);
    for (Slot(self, VAR_i) = Real(0); Less(Slot(self, VAR_i), Real(GridHeight(self, other, grid)));
         Slot(self, VAR_i) += 1) {
        const int32_t row = static_cast<int32_t>(ScriptValue_ToReal(Slot(self, VAR_i)));
        Local name = GridCell(id, 0, row);
        if (!Equal(name, Slot(self, VAR_newItemName))) continue;
        Local amount = GridCell(id, 1, row);
        amount += Slot(self, VAR_newItemAmount);
        SetGridCell(id, 1, row, amount);
        return result;
    }
    frame.SetLine(line++);
    Local first = GridCell(id, 0, 0);
    if (!Equal(first, Real(0))) ResizeGrid(self, other, grid, kColumns, GridHeight(self, other, grid) + 1);
    frame.SetLine(line++);
    Slot(self, VAR_newItemSpot) = Real(GridHeight(self, other, grid) - 1);
    const int32_t spot = static_cast<int32_t>(ScriptValue_ToReal(Slot(self, VAR_newItemSpot)));
    for (int column = 0; column < kColumns; ++column) {
        frame.SetLine(line++);
        SetGridCell(id, column, spot, Slot(self, fields[column + 1]));
    }
    return result;
}

// One unit of the selected item out of playerInventory; a row that goes closes the gap and the
// selection and scrolling move up with it. The last row is never removed, only cleared.
ScriptValue* zsl_Script_trashItem(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                  ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_trashItem");
    *result = Real(0);
    const ScriptValue grid = Global(VAR_playerInventory);
    const int32_t id = GridIndex(grid);
    frame.SetLine(1);
    if (GridHeight(self, other, grid) == 1) {
        frame.SetLine(2);
        if (TakeOneUnit(id, 0)) return result;
        frame.SetLine(3);
        for (Slot(self, VAR_i) = Real(0); Less(Slot(self, VAR_i), Real(GridWidth(self, other, grid)));
             Slot(self, VAR_i) += 1) {
            SetGridCell(id, static_cast<int32_t>(ScriptValue_ToReal(Slot(self, VAR_i))), 0, Real(0));
        }
        return result;
    }
    frame.SetLine(4);
    const int32_t selected = static_cast<int32_t>(SelectionValue(Global(VAR_itemSelected)));
    if (TakeOneUnit(id, selected)) return result;
    frame.SetLine(5);
    double a = selected + 1;
    const double b = selected;
    frame.SetLine(6);
    for (Slot(self, VAR_i) = Real(b); Less(Slot(self, VAR_i), Real(GridHeight(self, other, grid) - 1));
         Slot(self, VAR_i) += 1) {
        Local source = grid, destination = grid, x1 = Real(0), y1 = Real(a), x2 = Real(kColumns), y2 = Real(a),
              x = Real(0), y = Slot(self, VAR_i), ignored;
        Call(self, other, FN_ds_grid_set_grid_region, &ignored, {&destination, &source, &x1, &y1, &x2, &y2, &x, &y});
        a += 1;
    }
    frame.SetLine(7);
    ResizeGrid(self, other, grid, kColumns, GridHeight(self, other, grid) - 1);
    frame.SetLine(8);
    const double scrolled = SelectionValue(Global(VAR_scrolledAmount));
    if (scrolled > 0) Global(VAR_scrolledAmount) = Real(scrolled - 1);
    frame.SetLine(9);
    const double selection = SelectionValue(Global(VAR_itemSelected));
    if (selection > 0) Global(VAR_itemSelected) = Real(selection - 1);
    return result;
}

// Sorts the rows by one column and puts the selection at the top; the result flips the order the
// caller passes next time.
ScriptValue* zsl_Script_sortInventory(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_sortInventory");
    frame.SetLine(1);
    Slot(self, VAR_gridToSort) = Argument(argc, args, 0);
    Slot(self, VAR_sortBy) = Argument(argc, args, 1);
    Slot(self, VAR_order) = Argument(argc, args, 2);
    frame.SetLine(2);
    Local grid = Slot(self, VAR_gridToSort), column = Slot(self, VAR_sortBy), ascending = Slot(self, VAR_order),
          ignored;
    Call(self, other, FN_ds_grid_sort, &ignored, {&grid, &column, &ascending});
    frame.SetLine(3);
    Global(VAR_itemSelected) = Real(0);
    Global(VAR_scrolledAmount) = Real(0);
    frame.SetLine(4);
    *result = Real(Truth(Slot(self, VAR_order)) ? 0 : 1);
    return result;
}

// Run by the inventory window: the selection one row down, the list scrolled once it passes the
// last row shown, never past the last item.
ScriptValue* zsl_Script_scrollDown(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_scrollDown");
    *result = Real(0);
    const double height = GridHeight(self, other, Slot(self, VAR_myItems));
    frame.SetLine(1);
    Global(VAR_itemSelected) = Real(Math_Clamp(ScriptValue_ToReal(Global(VAR_itemSelected)) + 1, 0, height - 1));
    frame.SetLine(2);
    if (!Less(Global(VAR_itemSelected), Global(VAR_inventoryEndAt))) {
        Global(VAR_scrolledAmount) += 1;
        Slot(self, VAR_inventoryOnScreen) += 1;
    }
    frame.SetLine(3);
    if (Less(Real(height), Real(ScriptValue_ToReal(Global(VAR_scrolledAmount)) +
                                ScriptValue_ToReal(Slot(self, VAR_inventoryOnScreen)))))
        Global(VAR_scrolledAmount) += -1;
    return result;
}

ScriptValue* zsl_Script_scrollUp(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_scrollUp");
    *result = Real(0);
    const double height = GridHeight(self, other, Slot(self, VAR_myItems));
    frame.SetLine(1);
    Global(VAR_itemSelected) = Real(Math_Clamp(ScriptValue_ToReal(Global(VAR_itemSelected)) - 1, 0, height - 1));
    frame.SetLine(2);
    if (Less(Global(VAR_itemSelected), Global(VAR_scrolledAmount))) Global(VAR_scrolledAmount) += -1;
    return result;
}

// instance_create_layer(10, 10, "Instances", objInventoryButton); no item names it.
ScriptValue* zsl_Script_itemHeal(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_itemHeal");
    frame.SetLine(1);
    Local x = Real(10), y = Real(10), layer = Text("Instances"), object = Real(obj::objInventoryButton), created;
    Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
    *result = Real(0);
    return result;
}

// return argument0 >= random(100);
ScriptValue* zsl_Script_generationChance(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_generationChance");
    frame.SetLine(1);
    Local chance = Argument(argc, args, 0);
    *result = Real(Less(chance, Real(Math_Random(100))) ? 0 : 1);
    return result;
}

// global.playerInventory = ds_grid_create(5, 1);
void zsl_Object_objInventory_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objInventory_Create_0");
    frame.SetLine(1);
    Global(VAR_playerInventory) = Real(DsGrid_Create(kColumns, 1));
}

// The item fields stay undefined until the instance's creation code sets them.
void zsl_Object_objItemPickup_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objItemPickup_Create_0");
    int32_t line = 1;
    for (GameVariable field : {VAR_myItemName, VAR_myItemAmount, VAR_myItemDescription, VAR_myItemSprite,
                               VAR_myItemScript, VAR_overWorldSprite}) {
        frame.SetLine(line++);
        Slot(self, field) = ScriptValue();
    }
    frame.SetLine(line);
    PlaySound(self, other, 40, false);
}

// Examined: the item goes into the inventory, a text box names it where the player stands.
void zsl_Object_objItemPickup_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objItemPickup_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    {
        Local grid = Global(VAR_playerInventory), name = Slot(self, VAR_myItemName),
              amount = Slot(self, VAR_myItemAmount), description = Slot(self, VAR_myItemDescription),
              sprite = Slot(self, VAR_myItemSprite), script = Slot(self, VAR_myItemScript), added;
        ScriptValue* args[] = {&grid, &name, &amount, &description, &sprite, &script};
        zsl_Script_addItem(self, other, &added, 6, args);
    }
    frame.SetLine(2);
    Local x = GetBuiltinOf(obj::velmari, BV_x), y = GetBuiltinOf(obj::velmari, BV_y), depth = Real(-1000),
          object = Real(obj::obj_textBox), created;
    Call(self, other, FN_instance_create_depth, &created, {&x, &y, &depth, &object});
    frame.SetLine(3);
    SetSlotOn(obj::obj_textBox, VAR_myItemName, Slot(self, VAR_myItemName));
    frame.SetLine(4);
    PlaySound(self, other, 53, false);
    frame.SetLine(5);
    DestroySelf(self, other);
}

// A pick-up whose creation code has given it no sprite draws nothing rather than stop the game
// on an undefined sprite.
void zsl_Object_objItemPickup_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objItemPickup_Draw_0");
    frame.SetLine(1);
    if (Slot(self, VAR_overWorldSprite).IsUndefined()) return;
    SetBuiltin(self, BV_sprite_index, Slot(self, VAR_overWorldSprite));
    frame.SetLine(2);
    Draw_Self(self);
}

void zsl_Object_obj_textBox_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_textBox_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_myItemName) = Text("");
    frame.SetLine(2);
    Global(VAR_still) = Real(1);
}

void zsl_Object_obj_textBox_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_textBox_Draw_0");
    frame.SetLine(1);
    Local x = Real(ScriptValue_ToReal(GetBuiltin(self, BV_x)) - 22), y = GetBuiltin(self, BV_y),
          text = Slot(self, VAR_myItemName), ignored;
    Call(self, other, FN_draw_text, &ignored, {&x, &y, &text});
}

void zsl_Object_obj_textBox_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_textBox_KeyPress_13");
    frame.SetLine(1);
    Global(VAR_still) = Real(0);
    frame.SetLine(2);
    DestroySelf(self, other);
}
