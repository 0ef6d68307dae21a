// The examine probe: an invisible object that follows the player and, for one collision pass after
// Enter, carries a sprite and so a collision shape. Whatever reacts to being examined does it in its
// own collision event with the probe. Its GUI draws a prompt while it stands over a pick-up.
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Function_Instance.h"
#include "games/first/player/Inventory.h"

using namespace firstgame;

namespace {

constexpr double kPulseAwake = 509, kPulseDreaming = 508, kNoSprite = -4, kPrompt = 57;

// The probe's collision with any of its partners: from now on its shape is its sprite's.
void UseSpriteMask(CInstance* self, const char* name) {
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    SetBuiltin(self, BV_mask_index, Real(kNoSprite));
}

}  // namespace

void zsl_Object_object_check_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_check_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_checkCounter) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_checkCount) = Real(0);
}

// Follows the player; a pulse lasts from the press to the next step.
void zsl_Object_object_check_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_check_Step_0");
    frame.SetLine(1);
    SetBuiltinOn(obj::object_check, BV_x, GetBuiltinOf(obj::velmari, BV_x));
    SetBuiltinOn(obj::object_check, BV_y, GetBuiltinOf(obj::velmari, BV_y));
    frame.SetLine(2);
    if (Less(Slot(self, VAR_checkCounter), Real(2)) && Equal(Slot(self, VAR_checkCount), Real(1)))
        Slot(self, VAR_checkCounter) += 1;
    frame.SetLine(3);
    if (!Less(Slot(self, VAR_checkCounter), Real(2))) Slot(self, VAR_checkCount) = Real(0);
    frame.SetLine(4);
    if (Equal(Slot(self, VAR_checkCount), Real(1))) {
        SetBuiltin(self, BV_sprite_index, Real(Equal(Global(VAR_IRL), Real(0)) ? kPulseDreaming : kPulseAwake));
    }
    frame.SetLine(5);
    if (Equal(Slot(self, VAR_checkCount), Real(0))) {
        SetBuiltin(self, BV_sprite_index, Real(kNoSprite));
        Slot(self, VAR_checkCounter) = Real(0);
    }
}

void zsl_Object_object_check_Collision_de17ae9d_438b_4785_9de8_e1927cab88b7(CInstance* self, CInstance*) {
    UseSpriteMask(self, "zsl_Object_object_check_Collision_de17ae9d_438b_4785_9de8_e1927cab88b7");
}
void zsl_Object_object_check_Collision_9522f53b_228b_4e76_b487_f6d927fcaaa0(CInstance* self, CInstance*) {
    UseSpriteMask(self, "zsl_Object_object_check_Collision_9522f53b_228b_4e76_b487_f6d927fcaaa0");
}
void zsl_Object_object_check_Collision_bb8fd4c8_41c0_4b0f_91d1_9074d2c257c6(CInstance* self, CInstance*) {
    UseSpriteMask(self, "zsl_Object_object_check_Collision_bb8fd4c8_41c0_4b0f_91d1_9074d2c257c6");
}
void zsl_Object_object_check_Collision_fec587e0_be33_40ac_b92f_f6e4160f0adf(CInstance* self, CInstance*) {
    UseSpriteMask(self, "zsl_Object_object_check_Collision_fec587e0_be33_40ac_b92f_f6e4160f0adf");
}
void zsl_Object_object_check_Collision_c01a5121_89cc_4dd5_94c4_952deec7dfb8(CInstance* self, CInstance*) {
    UseSpriteMask(self, "zsl_Object_object_check_Collision_c01a5121_89cc_4dd5_94c4_952deec7dfb8");
}
void zsl_Object_object_check_Collision_5f50d96b_0444_4072_a908_954cfdea9d91(CInstance* self, CInstance*) {
    UseSpriteMask(self, "zsl_Object_object_check_Collision_5f50d96b_0444_4072_a908_954cfdea9d91");
}
void zsl_Object_object_check_Collision_4e1f94ee_9f56_4e98_bd4f_2b14bc859a5b(CInstance* self, CInstance*) {
    UseSpriteMask(self, "zsl_Object_object_check_Collision_4e1f94ee_9f56_4e98_bd4f_2b14bc859a5b");
}

// if (place_meeting(x, y, objItemPickup)) draw_sprite(57, 0, 128, 160);
void zsl_Object_object_check_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_check_Draw_64");
    frame.SetLine(1);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), target = Real(obj::objItemPickup), meeting;
    Call(self, other, FN_place_meeting, &meeting, {&x, &y, &target});
    if (!Truth(meeting)) return;
    frame.SetLine(2);
    Draw_Sprite(self, static_cast<int>(kPrompt), 0, 128, 160);
}

// A pulse unless the player is held; and while the player sleeps, the trigger that gets it up.
void zsl_Object_object_check_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_check_KeyPress_13");
    frame.SetLine(1);
    if (!Truth(Global(VAR_still))) Slot(self, VAR_checkCount) = Real(1);
    frame.SetLine(2);
    if (ZSL_instance_exists(self, other, obj::object_bed) &&
        Equal(GetSlotOf(obj::object_bed, VAR_asleepCount), Real(1))) {
        Local x = GetBuiltinOf(obj::velmari, BV_x), y = GetBuiltinOf(obj::velmari, BV_y), layer = Text("Instances"),
              object = Real(obj::trigger_bedLeave), created;
        Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
    }
}
