// The player: four-way walking on the arrow keys against walls and a few characters and props that
// cannot be walked into, walking sounds, the form's action on Shift, waking at home on 9 while
// dreaming, and the fullscreen switch on F4. One persistent instance lives for the whole game.
#include "Files/IO/IO_Input.h"
#include "Files/Object/Function_Instance.h"
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

// Drives the player instance through its engine events. Create sets the walking values that Step
// reads each step, and Step moves and animates the player and undoes a move that ends inside a
// blocking object. The key events switch fullscreen or, while global.IRL is 0, run the stored
// action or send the player home. Room end records the room and position that the save room menu
// later returns to and leaves a fade behind; room start puts the instance on the new room's layer
// and gives it a light effect.
constexpr double kStepSoundA = 51, kStepSoundB = 50;
constexpr int32_t kHomeRoom = 4, kTitleRoom = 1;
constexpr int32_t kNormalVelmari = 5;  // the script that puts the player back in its normal form

// Starts the sound only when it is not already playing, so a call repeated every step does not
// pile up copies of it.
void PlayIfSilent(CInstance* self, CInstance* other, double sound) {
    Local id = Real(sound), playing;
    Call(self, other, FN_audio_is_playing, &playing, {&id});
    if (Truth(playing)) return;
    Local priority = Real(100), loop = Real(0), voice;
    Call(self, other, FN_audio_play_sound, &voice, {&id, &priority, &loop});
}

// Tests the instance's own collision mask as if it stood at x, y, without moving it, so Step can
// look ahead before it commits to a move.
bool Meeting(CInstance* self, CInstance* other, double x, double y, double object) {
    Local px = Real(x), py = Real(y), target = Real(object), meeting;
    Call(self, other, FN_place_meeting, &meeting, {&px, &py, &target});
    return Truth(meeting);
}

ScriptValue CreateAtDepth(CInstance* self, CInstance* other, double x, double y, double depth, double object) {
    Local px = Real(x), py = Real(y), d = Real(depth), o = Real(object), created;
    Call(self, other, FN_instance_create_depth, &created, {&px, &py, &d, &o});
    return created;
}

}  // namespace

// image_speed = 0; myWalkSpeed = 1; myCollision = 1; walkCycle = 2; roomcamefrom = room;
// audio_listener_orientation(0, 1, 0, 0, 0, 1);
void zsl_Object_velmari_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmari_Create_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_speed, Real(0));
    frame.SetLine(2);
    // Pixels moved per step for each held direction.
    Slot(self, VAR_myWalkSpeed) = Real(1);
    frame.SetLine(3);
    // How far ahead Step looks for a wall. At 1 it equals myWalkSpeed, so the spot tested is the
    // spot moved to; change the two together, or the player can stop short of walls or step into
    // them.
    Slot(self, VAR_myCollision) = Real(1);
    frame.SetLine(4);
    // Becomes image_speed once a move succeeds, so it sets the pace of the walking animation.
    Slot(self, VAR_walkCycle) = Real(2);
    frame.SetLine(5);
    // Gives roomcamefrom a valid room before the first room end has had a chance to record one.
    Slot(self, VAR_roomcamefrom) = GetBuiltin(self, BV_room);
    frame.SetLine(6);
    Local zero = Real(0), one = Real(1), ignored;
    // The first three numbers are the direction the listener faces, (0, 1, 0), and the last three
    // its up vector, (0, 0, 1).
    Call(self, other, FN_audio_listener_orientation, &ignored, {&zero, &one, &zero, &zero, &zero, &one});
}

// Each arrow key on its own, left, right, down, up: a move when no wall lies myCollision ahead and
// the player is not held; then the stand frame, the walking sounds and the blocking objects.
void zsl_Object_velmari_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmari_Step_0");
    struct Direction {
        // A key code, a unit step with y growing downwards, and the global that holds the walking
        // sprite for that direction.
        int key;
        double dx, dy;
        GameVariable sprite;
    };
    const Direction directions[] = {
        {37, -1, 0, VAR_Left}, {39, 1, 0, VAR_Right}, {40, 0, 1, VAR_Down}, {38, 0, -1, VAR_Up}};
    // Counts up before any continue, so each direction reports its own line, 1 to 4, whether or
    // not its key is held.
    int32_t line = 1;
    for (const Direction& d : directions) {
        frame.SetLine(line++);
        if (!Keyboard_Check(d.key)) continue;
        // Read again for each direction, because an earlier one may have moved the player. With
        // left and up held at (100, 50), left moves to 99 and up is then tested at (99, 49), so a
        // diagonal slides along a wall instead of sticking to it.
        const double x = ScriptValue_ToReal(GetBuiltin(self, BV_x)), y = ScriptValue_ToReal(GetBuiltin(self, BV_y));
        const double look = ScriptValue_ToReal(Slot(self, VAR_myCollision));
        if (Meeting(self, other, x + d.dx * look, y + d.dy * look, obj::object_solid)) continue;
        // global.still holds the player in place; the room fade sets it back to 0 when it
        // finishes.
        if (!Equal(Global(VAR_still), Real(0))) continue;
        const double speed = ScriptValue_ToReal(Slot(self, VAR_myWalkSpeed));
        if (d.dx != 0) SetBuiltin(self, BV_x, Real(x + d.dx * speed));
        if (d.dy != 0) SetBuiltin(self, BV_y, Real(y + d.dy * speed));
        SetBuiltin(self, BV_image_speed, Slot(self, VAR_walkCycle));
        // A non-zero spriteStill keeps the current sprite while the player still moves. With two
        // directions held, the later one in the table decides the sprite.
        if (Equal(Global(VAR_spriteStill), Real(0))) SetBuiltin(self, BV_sprite_index, Global(d.sprite));
    }
    frame.SetLine(5);
    // Key code 0 is GameMaker's vk_nokey, true while no key is down. Resetting the frame before
    // the sound tests matters: at frame 0 neither test passes, so standing still starts no
    // footstep.
    if (Keyboard_Check(0)) SetBuiltin(self, BV_image_index, Real(0));
    frame.SetLine(6);
    // Past frame 0.9 the walk is under way. The two sounds are checked separately, so one still
    // playing does not hold back the other.
    if (Less(Real(0.9), GetBuiltinOf(obj::velmari, BV_image_index))) PlayIfSilent(self, other, kStepSoundA);
    frame.SetLine(7);
    if (Less(Real(0.9), GetBuiltinOf(obj::velmari, BV_image_index))) PlayIfSilent(self, other, kStepSoundB);
    const obj::Object blockers[] = {obj::underGroundNpc,      obj::npc,        obj::clockPeople, obj::npcCrow,
                                    obj::elmnt_birdPoleLower, obj::gardenTotem};
    frame.SetLine(8);
    // Unlike walls, these are tested after the move. An overlap puts the player back where it was
    // at the start of the step, and the position is read afresh for each blocker because an
    // earlier one may already have moved it back.
    for (obj::Object blocker : blockers) {
        const double x = ScriptValue_ToReal(GetBuiltin(self, BV_x)), y = ScriptValue_ToReal(GetBuiltin(self, BV_y));
        if (!Meeting(self, other, x, y, blocker)) continue;
        SetBuiltin(self, BV_x, GetBuiltin(self, BV_xprevious));
        SetBuiltin(self, BV_y, GetBuiltin(self, BV_yprevious));
    }
}

// velmari.layer = layer_get_id("Instances");
// if (instance_exists(objItemPickup)) script_execute(normalVelmari());
// if (global.gotTear == 1 && global.gotInk == 1 && global.gotLantern == 1) global.gotMain = 1;
// instance_create_depth(x, y, depth, instance_exists(obj_light_ctrl) ? lntrnEffectDark : lntrnEffectLight);
void zsl_Object_velmari_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmari_Other_4");
    frame.SetLine(1);
    // Layers belong to a room, so the persistent player has to look up the layer by name again on
    // each arrival.
    Local name = Text("Instances"), layer;
    Call(self, other, FN_layer_get_id, &layer, {&name});
    SetBuiltinOn(obj::velmari, BV_layer, layer);
    frame.SetLine(2);
    if (ZSL_instance_exists(self, other, obj::objItemPickup)) {
        Local action;
        Script_CallByIndex(self, other, &action, 0, kNormalVelmari, nullptr);
        Local result;
        Script_CallByIndex(self, other, &result, 0, static_cast<int32_t>(ScriptValue_ToReal(action)), nullptr);
    }
    frame.SetLine(3);
    // All three flags must be exactly 1. This also restores gotMain after a load, since a save
    // slot does not store it.
    if (Equal(Global(VAR_gotTear), Real(1)) && Equal(Global(VAR_gotInk), Real(1)) &&
        Equal(Global(VAR_gotLantern), Real(1))) {
        Global(VAR_gotMain) = Real(1);
    }
    frame.SetLine(4);
    // Chosen anew at each room start, by whether the room has a light controller.
    const double effect =
        ZSL_instance_exists(self, other, obj::obj_light_ctrl) ? obj::lntrnEffectDark : obj::lntrnEffectLight;
    Local created = CreateAtDepth(self, other, ScriptValue_ToReal(GetBuiltin(self, BV_x)),
                                  ScriptValue_ToReal(GetBuiltin(self, BV_y)),
                                  ScriptValue_ToReal(GetBuiltin(self, BV_depth)), effect);
}

// if (room != room_menu) roomcamefrom = room;
// instance_create_layer(0, 0, "Instances", object_SecondFade);
// global.lastX = x; global.lastY = y;
void zsl_Object_velmari_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmari_Other_5");
    frame.SetLine(1);
    // The title room is never recorded, so passing through it keeps the last other room as the one
    // to return to.
    if (!Equal(GetBuiltin(self, BV_room), Real(kTitleRoom))) Slot(self, VAR_roomcamefrom) = GetBuiltin(self, BV_room);
    frame.SetLine(2);
    // The position is of no account, because the fade draws itself from 0, 0 over the whole view
    // port. It waits for the next room start before it plays.
    Local x = Real(0), y = Real(0), layer = Text("Instances"), object = Real(obj::object_SecondFade), created;
    Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
    frame.SetLine(3);
    // Together with roomcamefrom, this is what the save room menu uses to put the player back.
    Global(VAR_lastX) = GetBuiltin(self, BV_x);
    frame.SetLine(4);
    Global(VAR_lastY) = GetBuiltin(self, BV_y);
}

// Ctrl (key 17) has an event but no effect.
void zsl_Object_velmari_KeyPress_17(CInstance*, CInstance*) {}

// if (window_get_fullscreen() == 0) window_set_fullscreen(1);
// else { window_set_fullscreen(0); window_set_size(1280, 720); }
void zsl_Object_velmari_KeyPress_115(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmari_KeyPress_115");
    frame.SetLine(1);
    Local fullscreen, ignored;
    Call(self, other, FN_window_get_fullscreen, &fullscreen);
    // The window size is set only on the way back from fullscreen, after the switch, so that it
    // applies to the window.
    if (Equal(fullscreen, Real(0))) {
        frame.SetLine(2);
        Local on = Real(1);
        Call(self, other, FN_window_set_fullscreen, &ignored, {&on});
        return;
    }
    frame.SetLine(3);
    Local off = Real(0);
    Call(self, other, FN_window_set_fullscreen, &ignored, {&off});
    frame.SetLine(4);
    Local width = Real(1280), height = Real(720);
    Call(self, other, FN_window_set_size, &ignored, {&width, &height});
}

// if (global.IRL == 0) script_execute(global.action);
void zsl_Object_velmari_KeyPress_16(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmari_KeyPress_16");
    frame.SetLine(1);
    // Any value but 0 means the player is awake, and Shift then does nothing.
    if (!Equal(Global(VAR_IRL), Real(0))) return;
    frame.SetLine(2);
    Local result;
    // global.action holds a script index as a real, so it is converted to an integer for the call.
    Script_CallByIndex(self, other, &result, 0, static_cast<int32_t>(ScriptValue_ToReal(Global(VAR_action))), nullptr);
}

// if (global.IRL == 0) { room_goto(hikikomero); velmari.x = 935; velmari.y = 623;
//     global.komeroLastTime = 0; instance_create_depth(935, 628, depth - 1, trigger_wake); }
void zsl_Object_velmari_KeyPress_57(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmari_KeyPress_57");
    frame.SetLine(1);
    if (!Equal(Global(VAR_IRL), Real(0))) return;
    frame.SetLine(2);
    Local home = Real(kHomeRoom), ignored;
    // GameMaker changes rooms only after the running event has finished, so the lines below still
    // run, and the persistent player carries its new position into the home room.
    Call(self, other, FN_room_goto, &ignored, {&home});
    frame.SetLine(3);
    SetBuiltinOn(obj::velmari, BV_x, Real(935));
    frame.SetLine(4);
    SetBuiltinOn(obj::velmari, BV_y, Real(623));
    frame.SetLine(5);
    Global(VAR_komeroLastTime) = Real(0);
    frame.SetLine(6);
    // Placed five pixels below the player's spot and one depth nearer the viewer, as lower depths
    // draw in front.
    Local created =
        CreateAtDepth(self, other, 935, 628, ScriptValue_ToReal(GetBuiltin(self, BV_depth)) - 1, obj::trigger_wake);
}
