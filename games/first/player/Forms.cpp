// The player's forms and their actions: each form script sets the four walking sprites and the
// action Shift runs, marks the ability as held and makes or removes the form's companions; the
// action scripts are what Shift runs while dreaming. Scripts are run by number, so the inventory
// and the globals can name them.
#include "Files/Object/Function_Instance.h"
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

// The only record of whether an effect is lit is its sprite_index: lanternAction3 and
// normalVelmari both compare it with these two numbers, so a changed sprite has to be changed here
// for both to keep working.
constexpr double kLanternOn = 522, kLanternOff = 523;

// The target is an object number, so every instance of that object goes at once. The count of 1
// matters: with a count of 0, as in the equip flash below, the same function destroys the running
// instance instead.
void DestroyAll(CInstance* self, CInstance* other, obj::Object object) {
    Local target = Real(object);
    ZSL_instance_destroy(self, other, 1, &target);
}

// The new instance's id is dropped, so later code finds these instances again by object number,
// through ZSL_instance_exists and DestroyAll.
void CreateAtDepth(CInstance* self, CInstance* other, double x, double y, double depth, obj::Object object) {
    Local px = Real(x), py = Real(y), d = Real(depth), o = Real(object), created;
    Call(self, other, FN_instance_create_depth, &created, {&px, &py, &d, &o});
}

// A dash object on the player, unless one is there already.
void MakeDash(CInstance* self, CInstance* other) {
    // Both the dash form and its Shift action come through here, so a press while the object is
    // still there adds no second one.
    if (ZSL_instance_exists(self, other, obj::dashObject)) return;
    // The position is read from velmari rather than from self, so the dash appears on the player
    // whichever instance runs the script.
    Local x = GetBuiltinOf(obj::velmari, BV_x), y = GetBuiltinOf(obj::velmari, BV_y);
    Local layer = Text("Instances"), object = Real(obj::dashObject), created;
    Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
}

// The order is left, right, up, down, and the values are sprite numbers. Callers must keep to it
// even where their numbers do not rise, as in Ink.
void SetSprites(double left, double right, double up, double down) {
    Global(VAR_Left) = Real(left);
    Global(VAR_Right) = Real(right);
    Global(VAR_Up) = Real(up);
    Global(VAR_Down) = Real(down);
}

// One Shift press of a weather form: off, then an emitter near the player, then one over the whole
// room, then off again. Emitters sit just behind the darkness of a dark room.
void CycleWeather(CInstance* self, CInstance* other, DebugFrameGuard& frame, obj::Object nearby, obj::Object roomWide) {
    frame.SetLine(1);
    double depth = -1000;
    // A larger depth is drawn earlier and so lies further back. With the light controller at -500
    // the emitter gets -499 and the darkness is drawn over it; without a controller it stays at
    // -1000.
    if (ZSL_instance_exists(self, other, obj::obj_light_ctrl))
        depth = ScriptValue_ToReal(GetBuiltinOf(obj::obj_light_ctrl, BV_depth)) + 1;
    // Remembers that this press ended the room-wide effect. Without it the last test would find
    // neither emitter and start the nearby one again in the same press, so the weather could never
    // be off.
    bool switchedOff = false;
    frame.SetLine(2);
    // Starting from off, the first press finds neither emitter and creates nearby at the end, the
    // second replaces nearby with roomWide, and the third destroys roomWide and sets switchedOff.
    // The state lives in which instances exist, not in a variable.
    if (ZSL_instance_exists(self, other, nearby)) {
        DestroyAll(self, other, nearby);
        CreateAtDepth(self, other, 0, 0, depth, roomWide);
    } else if (ZSL_instance_exists(self, other, roomWide)) {
        frame.SetLine(3);
        DestroyAll(self, other, roomWide);
        switchedOff = true;
    }
    frame.SetLine(4);
    // After the first branch roomWide has just been created, so this test fails and one press
    // moves the cycle by one step only.
    if (!ZSL_instance_exists(self, other, nearby) && !ZSL_instance_exists(self, other, roomWide) && !switchedOff) {
        // Unlike MakeDash, this uses the position of the instance running the action, so the
        // emitter lands near the player only when the player is self.
        CreateAtDepth(self, other, ScriptValue_ToReal(GetBuiltin(self, BV_x)),
                      ScriptValue_ToReal(GetBuiltin(self, BV_y)), depth, nearby);
    }
}

// Fills the caller's slot and hands back the same pointer, so a script can end in one statement.
// The slot must not be null.
ScriptValue* ReturnZero(ScriptValue* result) {
    *result = Real(0);
    return result;
}

}  // namespace

ScriptValue* zsl_Script_script_defaultAction0(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    // Action 0 does nothing, which lets the normal form keep a valid action number instead of
    // needing a special case for Shift.
    DebugFrameGuard frame("zsl_Script_script_defaultAction0");
    return ReturnZero(result);
}

ScriptValue* zsl_Script_script_tearAction1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_script_tearAction1");
    CycleWeather(self, other, frame, obj::tearRainCaller, obj::rainCallerLargeRoom);
    return ReturnZero(result);
}

ScriptValue* zsl_Script_script_inkAction2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_script_inkAction2");
    // The cycle looks only at its own two emitters. Rain started by the tear action is neither
    // seen nor stopped here, and the form scripts leave weather emitters alone too.
    CycleWeather(self, other, frame, obj::inkSnowCaller, obj::sleetCaller);
    return ReturnZero(result);
}

// Each lantern effect flips between its two looks.
ScriptValue* zsl_Script_script_lanternAction3(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_script_lanternAction3");
    int32_t line = 1;
    for (obj::Object effect : {obj::lntrnEffectLight, obj::lntrnEffectDark}) {
        frame.SetLine(line++);
        // A missing effect is skipped before its sprite is read, while the other is still handled.
        if (!ZSL_instance_exists(self, other, effect)) continue;
        // Each effect is tested by itself, so two that differ stay different after the flip. A
        // sprite other than kLanternOff counts as lit and becomes kLanternOff.
        const bool off = Equal(GetBuiltinOf(effect, BV_sprite_index), Real(kLanternOff));
        SetBuiltinOn(effect, BV_sprite_index, Real(off ? kLanternOn : kLanternOff));
    }
    return ReturnZero(result);
}

ScriptValue* zsl_Script_script_dashAction4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_script_dashAction4");
    frame.SetLine(1);
    MakeDash(self, other);
    return ReturnZero(result);
}

ScriptValue* zsl_Script_normalVelmari(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_normalVelmari");
    frame.SetLine(1);
    SetSprites(0, 1, 2, 3);
    // SetSprites covers four script lines, 1 to 4, so the reported line goes on at 5. Ink and tear
    // count the same way.
    frame.SetLine(5);
    Global(VAR_action) = Real(0);
    frame.SetLine(6);
    DestroyAll(self, other, obj::dashObject);
    frame.SetLine(7);
    // Of the form scripts, this is the one that removes the lantern's two objects; Ink, tear and
    // lantern clear only the dash object.
    if (ZSL_instance_exists(self, other, obj::objLantern)) DestroyAll(self, other, obj::objLantern);
    frame.SetLine(8);
    if (ZSL_instance_exists(self, other, obj::objLanternLight)) DestroyAll(self, other, obj::objLanternLight);
    int32_t line = 9;
    for (obj::Object effect : {obj::lntrnEffectLight, obj::lntrnEffectDark}) {
        frame.SetLine(line++);
        // This puts lit effects out rather than flipping them: 522 becomes 523, and a second run
        // leaves 523 alone. The effect instances themselves stay.
        if (ZSL_instance_exists(self, other, effect) &&
            Equal(GetBuiltinOf(effect, BV_sprite_index), Real(kLanternOn))) {
            SetBuiltinOn(effect, BV_sprite_index, Real(kLanternOff));
        }
    }
    return ReturnZero(result);
}

ScriptValue* zsl_Script_Ink(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_Ink");
    frame.SetLine(1);
    // Up takes 9 and down takes 8, so these numbers do not follow the order used by the normal and
    // tear forms.
    SetSprites(10, 11, 9, 8);
    frame.SetLine(5);
    DestroyAll(self, other, obj::dashObject);
    frame.SetLine(6);
    Global(VAR_action) = Real(2);
    frame.SetLine(7);
    Global(VAR_gotInk) = Real(1);
    return ReturnZero(result);
}

ScriptValue* zsl_Script_tear(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_tear");
    frame.SetLine(1);
    SetSprites(12, 13, 14, 15);
    frame.SetLine(5);
    Global(VAR_action) = Real(1);
    frame.SetLine(6);
    DestroyAll(self, other, obj::dashObject);
    frame.SetLine(7);
    Global(VAR_gotTear) = Real(1);
    return ReturnZero(result);
}

ScriptValue* zsl_Script_lantern(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_lantern");
    frame.SetLine(1);
    // Neither this form nor dash calls SetSprites, so the player keeps the walking sprites of the
    // form before.
    Global(VAR_action) = Real(3);
    frame.SetLine(2);
    DestroyAll(self, other, obj::dashObject);
    frame.SetLine(3);
    CreateAtDepth(self, other, 0, 0, -1000, obj::objLantern);
    frame.SetLine(4);
    CreateAtDepth(self, other, 0, 0, -1000, obj::objLanternLight);
    frame.SetLine(5);
    Global(VAR_gotLantern) = Real(1);
    return ReturnZero(result);
}

ScriptValue* zsl_Script_dash(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_dash");
    frame.SetLine(1);
    Global(VAR_action) = Real(4);
    frame.SetLine(2);
    MakeDash(self, other);
    frame.SetLine(3);
    Global(VAR_gotDash) = Real(1);
    return ReturnZero(result);
}

// The soul form only changes how the player looks; Shift keeps the action it had.
ScriptValue* zsl_Script_EffectTest(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_EffectTest");
    frame.SetLine(1);
    // Right, up and down share sprite 37; only left has its own. No got flag is set here either.
    SetSprites(36, 37, 37, 37);
    return ReturnZero(result);
}

// with (velmari) path_start(2, 1, path_action_stop, false);
ScriptValue* zsl_Script_doorLeave(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_doorLeave");
    frame.SetLine(1);
    // path_start moves the instance that runs it, so the call has to sit inside the loop over
    // velmari; outside it, the caller would move.
    WithIterator_Run(self, other, obj::velmari, [&] {
        frame.SetLine(2);
        // With absolute at 0 the path is laid from where the player stands, not from the room
        // position it was drawn at. An end action of 0 stops the player at its end.
        Local path = Real(2), speed = Real(1), end = Real(0), absolute = Real(0), ignored;
        Call(self, other, FN_path_start, &ignored, {&path, &speed, &end, &absolute});
    });
    return ReturnZero(result);
}

// The equip flash plays once and goes.
void zsl_Object_effectEguip_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effectEguip_Other_7");
    frame.SetLine(1);
    ZSL_instance_destroy(self, other, 0, nullptr);
}
