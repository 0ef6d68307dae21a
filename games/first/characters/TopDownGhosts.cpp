// The clock world's two ghosts and the dog room's bulldog. One ghost jumps near the player every
// few seconds, the other mirrors the arrow keys a pixel a step. Touching the bulldog's trigger
// widens the walls and wakes it; the room sinks into darkness and, when it is black, the player
// wakes up at home.
#include "Files/IO/IO_Input.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kAwakeSprite = 393, kHeldFrame = 18, kDarkening = 0.002;
constexpr double kHome = 4, kWakeX = 935, kWakeY = 623, kTriggerY = 628;

void NextJump(CInstance* self, CInstance* other) { AlarmSet(self, other, 0, Math_RandomRange(200, 300)); }

}  // namespace

void zsl_Object_rpgGhostNpc_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgGhostNpc_Create_0");
    frame.SetLine(1);
    NextJump(self, other);
}

// x = random_range(rpgVelmari.x - 32, rpgVelmari.x + 32); y likewise;
// alarm_set(0, random_range(200, 300));
void zsl_Object_rpgGhostNpc_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgGhostNpc_Alarm_0");
    frame.SetLine(1);
    const double px = Num(GetBuiltinOf(obj::rpgVelmari, BV_x));
    Set(self, BV_x, Math_RandomRange(px - 32, px + 32));
    frame.SetLine(2);
    const double py = Num(GetBuiltinOf(obj::rpgVelmari, BV_y));
    Set(self, BV_y, Math_RandomRange(py - 32, py + 32));
    frame.SetLine(3);
    NextJump(self, other);
}

// Each arrow held moves the double a pixel the other way and shows its walk; no key shows frame 0.
void zsl_Object_rpgVelmariGhost_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgVelmariGhost_Step_0");
    const struct {
        int key;
        BuiltinVariable axis;
        double move, sprite;
    } mirrors[] = {{37, BV_x, 1, 1}, {39, BV_x, -1, 0}, {40, BV_y, -1, 2}, {38, BV_y, 1, 3}};
    int32_t line = 1;
    for (const auto& mirror : mirrors) {
        frame.SetLine(line++);
        if (!Keyboard_Check(mirror.key)) continue;
        Set(self, mirror.axis, Get(self, mirror.axis) + mirror.move);
        Set(self, BV_image_speed, 2);
        Set(self, BV_sprite_index, mirror.sprite);
    }
    frame.SetLine(line);
    if (Keyboard_Check(0)) Set(self, BV_image_index, 0);
}

// Touching the other ghost: a jump anywhere within 400 pixels each way.
void zsl_Object_rpgVelmariGhost_Collision_bf2f14a0_2dc1_4c6a_b28e_9cbbab360a65(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgVelmariGhost_Collision_bf2f14a0_2dc1_4c6a_b28e_9cbbab360a65");
    frame.SetLine(1);
    const double x = Get(self, BV_x);
    Set(self, BV_x, Math_RandomRange(x - 400, x + 400));
    frame.SetLine(2);
    const double y = Get(self, BV_y);
    Set(self, BV_y, Math_RandomRange(y - 400, y + 400));
}

#define BACK_WHERE_IT_STOOD(number)                                                     \
    void zsl_Object_rpgVelmariGhost_Other_##number(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_rpgVelmariGhost_Other_" #number);             \
        frame.SetLine(1);                                                               \
        SetBuiltin(self, BV_x, GetBuiltin(self, BV_xprevious));                         \
        frame.SetLine(2);                                                               \
        SetBuiltin(self, BV_y, GetBuiltin(self, BV_yprevious));                         \
    }
BACK_WHERE_IT_STOOD(0)
BACK_WHERE_IT_STOOD(1)

// object_solid.image_xscale = 10; instance_destroy();
void zsl_Object_bullDogCollision_Collision_3c4f8ee4_4f02_45d0_8095_360f286597ae(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_bullDogCollision_Collision_3c4f8ee4_4f02_45d0_8095_360f286597ae");
    frame.SetLine(1);
    SetBuiltinOn(obj::object_solid, BV_image_xscale, Real(10));
    frame.SetLine(2);
    ZSL_instance_destroy(self, other, 0, nullptr);
}

void zsl_Object_npc_rpgBullDog_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_rpgBullDog_Step_0");
    // Waking: the trigger is gone and no darkness yet.
    frame.SetLine(1);
    if (!ZSL_instance_exists(self, other, obj::bullDogCollision) &&
        !ZSL_instance_exists(self, other, obj::obj_light_ctrl)) {
        frame.SetLine(2);
        Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), layer = Text("lightLayer"),
              object = Real(obj::obj_light_ctrl), created;
        Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
        frame.SetLine(3);
        SetSlotOn(obj::obj_light_ctrl, VAR_Blackness_Value, Real(0));
        frame.SetLine(4);
        Set(self, BV_sprite_index, kAwakeSprite);
    }
    // Darkening, and the wake-up at home once it is black.
    frame.SetLine(5);
    if (ZSL_instance_exists(self, other, obj::obj_light_ctrl)) {
        frame.SetLine(6);
        Local darkness = GetSlotOf(obj::obj_light_ctrl, VAR_Blackness_Value);
        const ScriptValue b = Real(Num(darkness) + kDarkening);
        SetSlotOn(obj::obj_light_ctrl, VAR_Blackness_Value, b);
        frame.SetLine(7);
        if (!Less(b, Real(1))) {
            frame.SetLine(8);
            ScriptValue player = Real(obj::rpgVelmari);
            ZSL_instance_destroy(self, other, 1, &player);
            frame.SetLine(9);
            CallReal(self, other, FN_room_goto, {kHome});
            frame.SetLine(10);
            SetBuiltinOn(obj::velmari, BV_x, Real(kWakeX));
            frame.SetLine(11);
            SetBuiltinOn(obj::velmari, BV_y, Real(kWakeY));
            frame.SetLine(12);
            Global(VAR_komeroLastTime) = Real(0);
            frame.SetLine(13);
            CallReal(self, other, FN_instance_create_depth,
                     {kWakeX, kTriggerY, PlayerGet(BV_depth) - 1, double(obj::trigger_wake)});
        }
    }
    frame.SetLine(14);
    if (!Less(GetBuiltin(self, BV_image_index), Real(kHeldFrame))) Set(self, BV_image_index, kHeldFrame);
}
