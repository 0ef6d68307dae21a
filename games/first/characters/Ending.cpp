// The ending: water that sinks and slows the player, the trigger where it turns and sinks into the
// dark, the room that lets it walk only to the left, and the darkness that lifts before the game
// returns to the title.
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"
#include "games/first/player/Inventory.h"

using namespace firstgame;

namespace {

constexpr double kSinkSteps = 1000, kTitleRoom = 1, kUndoSound = 0;

bool Is(CInstance* self, GameVariable slot, double value) { return Equal(Slot(self, slot), Real(value)); }

void PlayerSet(BuiltinVariable variable, double value) { SetBuiltinOn(obj::velmari, variable, Real(value)); }

// velmari.y = velmari.yprevious; velmari.sprite_index = global.Left;
void UndoVertical() {
    SetBuiltinOn(obj::velmari, BV_y, GetBuiltinOf(obj::velmari, BV_yprevious));
    SetBuiltinOn(obj::velmari, BV_sprite_index, Global(VAR_Left));
}

}  // namespace

void zsl_Object_drownController_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_drownController_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_height) = Real(1);
}

void zsl_Object_drownController_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_drownController_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b");
    frame.SetLine(1);
    PlayerSet(BV_y, PlayerGet(BV_y) + SlotReal(self, VAR_height));
    frame.SetLine(2);
    SetSlotOn(obj::velmari, VAR_myWalkSpeed, Real(Num(GetSlotOf(obj::velmari, VAR_myWalkSpeed)) * 0.75));
    frame.SetLine(3);
    ZSL_instance_destroy(self, other, 0, nullptr);
}

void zsl_Object_endTrigger_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endTrigger_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_rotate) = Real(0);
}

// The first touch starts the sinking; later ones change nothing.
void zsl_Object_endTrigger_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endTrigger_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b");
    frame.SetLine(1);
    if (Is(self, VAR_collisionDone, 0)) {
        frame.SetLine(2);
        Slot(self, VAR_rotate) = Real(1);
        frame.SetLine(3);
        AlarmSet(self, other, 0, kSinkSteps);
        frame.SetLine(4);
        PlayerSet(BV_gravity, 0.000001);
    }
    frame.SetLine(5);
    Slot(self, VAR_collisionDone) = Real(1);
}

void zsl_Object_endTrigger_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endTrigger_Step_0");
    frame.SetLine(1);
    if (!Is(self, VAR_rotate, 1)) return;
    frame.SetLine(2);
    PlayerSet(BV_image_angle, PlayerGet(BV_image_angle) - 0.05);
    frame.SetLine(3);
    PlayerSet(BV_gravity, PlayerGet(BV_gravity) + 0.000001);
    frame.SetLine(4);
    SetSlotOn(obj::obj_light_ctrl, VAR_Blackness_Value,
              Real(Num(GetSlotOf(obj::obj_light_ctrl, VAR_Blackness_Value)) + 0.00075));
    frame.SetLine(5);
    PlayerSet(BV_x, Get(self, BV_xprevious));
    frame.SetLine(6);
    SetBuiltinOn(obj::velmari, BV_sprite_index, Global(VAR_Left));
}

void zsl_Object_endTrigger_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endTrigger_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_rotate) = Real(0);
}

void zsl_Object_endTrigger_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endTrigger_Other_5");
    frame.SetLine(1);
    PlayerSet(BV_gravity, 0);
    frame.SetLine(2);
    PlayerSet(BV_image_angle, 0);
    frame.SetLine(3);
    PlayerSet(BV_speed, 0);
}

// Every step to the right is undone with a sound, every step up or down undone; footsteps are
// silent here.
void zsl_Object_endRoomController_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endRoomController_Step_0");
    frame.SetLine(1);
    if (Less(GetBuiltinOf(obj::velmari, BV_xprevious), GetBuiltinOf(obj::velmari, BV_x))) {
        SetBuiltinOn(obj::velmari, BV_x, GetBuiltinOf(obj::velmari, BV_xprevious));
        frame.SetLine(2);
        if (!SoundPlaying(self, other, kUndoSound)) PlaySound(self, other, kUndoSound, false);
    }
    frame.SetLine(3);
    if (Less(GetBuiltinOf(obj::velmari, BV_yprevious), GetBuiltinOf(obj::velmari, BV_y))) UndoVertical();
    frame.SetLine(4);
    if (Less(GetBuiltinOf(obj::velmari, BV_y), GetBuiltinOf(obj::velmari, BV_yprevious))) UndoVertical();
    frame.SetLine(5);
    StopSound(self, other, 51);
    frame.SetLine(6);
    StopSound(self, other, 50);
}

void zsl_Object_endRoomController_Alarm_0(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Object_endRoomController_Alarm_0");
}

// The darkness lifts by 0.005 a step; when it is gone the game returns to the title. A value that
// skipped past 0 would stop the fade short of the exit: the room's light starts at 1, a whole
// multiple of the step, and nothing else writes it here.
void zsl_Object_endMenuController_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endMenuController_Step_0");
    frame.SetLine(1);
    if (Less(Real(0), GetSlotOf(obj::obj_light_ctrl, VAR_Blackness_Value)))
        SetSlotOn(obj::obj_light_ctrl, VAR_Blackness_Value,
                  Real(Num(GetSlotOf(obj::obj_light_ctrl, VAR_Blackness_Value)) - 0.005));
    frame.SetLine(2);
    if (Equal(GetSlotOf(obj::obj_light_ctrl, VAR_Blackness_Value), Real(0)))
        CallReal(self, other, FN_room_goto, {kTitleRoom});
}

// Carried into the title room, it clears the fade that came with it and leaves.
void zsl_Object_endMenuController_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endMenuController_Other_4");
    frame.SetLine(1);
    if (!Equal(GetBuiltin(self, BV_room), Real(kTitleRoom))) return;
    frame.SetLine(2);
    ScriptValue fade = Real(obj::object_SecondFade);
    ZSL_instance_destroy(self, other, 1, &fade);
    frame.SetLine(3);
    ZSL_instance_destroy(self, other, 0, nullptr);
}
