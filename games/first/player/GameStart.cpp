// Game start: the global script, the game-start object that sets every global the game starts
// from and creates the persistent controllers, the first room's creation code, and the room-end
// reset of the walking speed.
#include "Files/Graphics/DrawState.h"
#include "Files/Support/Support_Math.h"
#include "games/first/GameCode.h"

using namespace firstgame;

// layer_force_draw_depth(1, 0);
// draw_set_colour(0);
ScriptValue* zsl_Script___init_global(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script___init_global");
    *result = Real(0);
    frame.SetLine(2);
    Local force = Real(1), depth = Real(0), ignored;
    Call(self, other, FN_layer_force_draw_depth, &ignored, {&force, &depth});
    frame.SetLine(3);
    // The colour stays in force until something sets another, so text drawn without choosing a
    // colour, as in the text box's Draw event, depends on it.
    Local black = Real(c_black);
    Call(self, other, FN_draw_set_colour, &ignored, {&black});
    return result;
}

// __init_global();
void zsl_GlobalScript_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_GlobalScript_0");
    frame.SetLine(1);
    Local result;
    // Passing no arguments is fine because the script reads none; its result is dropped.
    zsl_Script___init_global(self, other, &result, 0, nullptr);
}

// global.lastX = x; global.lastY = y;
// global.camera = 0;
// global.time = random_range(0.1, 0.96);
// global.uniFont = font_add_sprite(58, 33, 0, 0); draw_set_font(global.uniFont);
// instance_create_layer(1056, 384, "Instances", velmari);   ... objInventory, object_check
// instance_create_layer(416, 288, "Instances", object_escMenu);
// global.action = 0; ... global.gotSoul = 0;
void zsl_Object_object_gameStart_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_gameStart_Other_2");
    frame.SetLine(1);
    // These are the coordinates of the game-start object itself, as velmari is only created
    // further down.
    Global(VAR_lastX) = GetBuiltin(self, BV_x);
    frame.SetLine(2);
    Global(VAR_lastY) = GetBuiltin(self, BV_y);
    frame.SetLine(3);
    Global(VAR_camera) = Real(0);
    frame.SetLine(4);
    Global(VAR_time) = Real(Math_RandomRange(0.1, 0.96));
    frame.SetLine(5);
    // The sprite's first image stands for character 33, the exclamation mark, and the rest follow
    // in character order, so "A", character 65, is image 32. With proportional at 0 every
    // character takes the same width.
    Local sprite = Real(58), first = Real(33), proportional = Real(0), separation = Real(0), font;
    Call(self, other, FN_font_add_sprite, &font, {&sprite, &first, &proportional, &separation});
    Global(VAR_uniFont) = font;
    frame.SetLine(6);
    // The font must have been made before this line. It remains the current font for later text
    // that sets none.
    Draw_SetFont(static_cast<int>(ScriptValue_ToReal(Global(VAR_uniFont))));

    struct Start {
        double x, y;
        obj::Object object;
    };
    // A Create event runs during the creation call, so these four run in this order, objInventory
    // making the item grid before the last two exist. All of them run before the flags below are
    // set, so they cannot count on those values.
    const Start starts[] = {{1056, 384, obj::velmari},
                            {1056, 384, obj::objInventory},
                            {1056, 384, obj::object_check},
                            {416, 288, obj::object_escMenu}};
    int32_t line = 7;
    for (const Start& start : starts) {
        frame.SetLine(line++);
        Local x = Real(start.x), y = Real(start.y), layer = Text("Instances"), object = Real(start.object), created;
        Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
    }

    struct Flag {
        GameVariable variable;
        double value;
    };
    // Action 0 and sprites 0, 1, 2, 3 match what normalVelmari sets, so the game starts in the
    // normal form; change both together. The got flags start at 0 and the form scripts raise
    // theirs to 1.
    const Flag flags[] = {{VAR_action, 0},      {VAR_doTransitionPlay, 0},
                          {VAR_IRL, 1},         {VAR_still, 0},
                          {VAR_spriteStill, 0}, {VAR_Left, 0},
                          {VAR_Right, 1},       {VAR_Up, 2},
                          {VAR_Down, 3},        {VAR_komeroLastTime, 0},
                          {VAR_dogEvent, 0},    {VAR_insect, 0},
                          {VAR_rainSeed, 0},    {VAR_gotTear, 0},
                          {VAR_gotInk, 0},      {VAR_gotLantern, 0},
                          {VAR_gotDash, 0},     {VAR_gotMain, 0},
                          {VAR_gotSoul, 0}};
    for (const Flag& flag : flags) {
        frame.SetLine(line++);
        Global(flag.variable) = Real(flag.value);
    }
}

// with (velmari) myWalkSpeed = 1;
void zsl_Object_walkSpeedNormaliser_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_walkSpeedNormaliser_Other_5");
    frame.SetLine(1);
    // This runs at room end, so a speed changed in one room does not carry over into the next.
    SetSlotOn(obj::velmari, VAR_myWalkSpeed, Real(1));
}

// window_set_size(1280, 720);
// object_escMenu.visible = 0;
// velmari.x = 1056; velmari.y = 384;
// room_goto(room_menu);
void zsl_Room_room_init_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_room_init_Create");
    frame.SetLine(1);
    Local width = Real(1280), height = Real(720), ignored;
    Call(self, other, FN_window_set_size, &ignored, {&width, &height});
    frame.SetLine(2);
    // The menu and velmari must already exist here; the game-start object creates both.
    SetBuiltinOn(obj::object_escMenu, BV_visible, Real(0));
    frame.SetLine(3);
    // The same point, 1056 by 384, is used when velmari is created, so a new starting place has to
    // be entered in both.
    SetBuiltinOn(obj::velmari, BV_x, Real(1056));
    frame.SetLine(4);
    SetBuiltinOn(obj::velmari, BV_y, Real(384));
    frame.SetLine(5);
    Local menuRoom = Real(1);
    // The room changes only after the running event has ended, so statements placed after this
    // call would still run in the first room.
    Call(self, other, FN_room_goto, &ignored, {&menuRoom});
}
