// The non-player characters' parent with the player-relative depth rule, the wandering figure that
// turns at walls, the swarm drawn to its nearest attractor, and the figure that falls through the
// room and comes back at the top.
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {
constexpr int32_t kDreamBedroom = 7;
constexpr double kAttractorPath = 10;
}  // namespace

void zsl_Object_npcParent_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npcParent_Step_0");
    frame.SetLine(1);
    DepthRule(self);
}

// hspeed = 1; vspeed = 1; sprite = 0; alarm_set(0, 30);
void zsl_Object_npc_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_Create_0");
    frame.SetLine(1);
    Set(self, BV_hspeed, 1);
    frame.SetLine(2);
    Set(self, BV_vspeed, 1);
    frame.SetLine(3);
    Slot(self, VAR_sprite) = Real(0);
    frame.SetLine(4);
    AlarmSet(self, other, 0, 30);
}

// direction = choose(90, 180, 0, 270); alarm_set(0, 30);
void zsl_Object_npc_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_Alarm_0");
    frame.SetLine(1);
    Set(self, BV_direction, ChooseReal({90, 180, 0, 270}));
    frame.SetLine(2);
    AlarmSet(self, other, 0, 30);
}

// At each wall one of the three main directions that do not point at it; the last wall found wins.
void zsl_Object_npc_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_Step_0");
    struct Wall {
        double dx, dy;
        double away[3];
    };
    const Wall walls[] = {{-2, 0, {90, 0, 270}}, {2, 0, {90, 180, 270}}, {0, 2, {180, 0, 90}}, {0, -2, {270, 180, 0}}};
    int32_t line = 1;
    for (const Wall& wall : walls) {
        frame.SetLine(line++);
        if (Meeting(self, other, Get(self, BV_x) + wall.dx, Get(self, BV_y) + wall.dy, obj::object_solid)) {
            Set(self, BV_direction, ChooseReal({wall.away[0], wall.away[1], wall.away[2]}));
        }
    }
    frame.SetLine(5);
    DepthRule(self);
}

// hspeed = -hspeed; vspeed = -vspeed;
void zsl_Object_npc_Other_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_Other_1");
    frame.SetLine(1);
    Set(self, BV_hspeed, -Get(self, BV_hspeed));
    frame.SetLine(2);
    Set(self, BV_vspeed, -Get(self, BV_vspeed));
}

// sprite_index = sprite; draw_self();
void zsl_Object_npc_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npc_Draw_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_sprite_index, Slot(self, VAR_sprite));
    frame.SetLine(2);
    Draw_Self(self);
}

// speedVar = random_range(0.01, 0.1);
void zsl_Object_spriteNpc_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_spriteNpc_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_speedVar) = Real(Math_RandomRange(0.01, 0.1));
}

// var a = instance_nearest(x, y, spriteNPC_attract); move_towards_point(a.x, a.y, speedVar);
// if (room == dreamHikikomero && global.insect > 15) instance_destroy();
void zsl_Object_spriteNpc_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_spriteNpc_Step_0");
    frame.SetLine(1);
    const double nearest =
        CallReal(self, other, FN_instance_nearest, {Get(self, BV_x), Get(self, BV_y), double(obj::spriteNPC_attract)});
    const int32_t target = static_cast<int32_t>(nearest);
    CallReal(self, other, FN_move_towards_point,
             {Num(GetBuiltinOf(target, BV_x)), Num(GetBuiltinOf(target, BV_y)), SlotReal(self, VAR_speedVar)});
    frame.SetLine(2);
    if (Equal(GetBuiltin(self, BV_room), Real(kDreamBedroom)) && Less(Real(15), Global(VAR_insect))) {
        ZSL_instance_destroy(self, other, 0, nullptr);
    }
}

// if (place_meeting(x, y, spriteNpc)) speedVar = random_range(0.01, 0.1);
void zsl_Object_spriteNpc_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_spriteNpc_Step_2");
    frame.SetLine(1);
    if (Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::spriteNpc)) {
        Slot(self, VAR_speedVar) = Real(Math_RandomRange(0.01, 0.1));
    }
}

// path_start(path 10, 0.15, 1, false);
void zsl_Object_spriteNPC_attract_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_spriteNPC_attract_Create_0");
    frame.SetLine(1);
    PathStart(self, other, kAttractorPath, 0.15, 1, false);
}

// gravity = 0.01; gravity_direction = 270;
void zsl_Object_textureNpc_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_textureNpc_Create_0");
    frame.SetLine(1);
    Set(self, BV_gravity, 0.01);
    frame.SetLine(2);
    Set(self, BV_gravity_direction, 270);
}

// if (y > room_height) { instance_create_layer(x, -21, "angels", textureNpc); instance_destroy(); }
void zsl_Object_textureNpc_Other_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_textureNpc_Other_0");
    frame.SetLine(1);
    if (!Less(GetBuiltin(self, BV_room_height), GetBuiltin(self, BV_y))) return;
    frame.SetLine(2);
    Local x = GetBuiltin(self, BV_x), y = Real(-21), layer = Text("angels"), object = Real(obj::textureNpc), created;
    Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
    frame.SetLine(3);
    ZSL_instance_destroy(self, other, 0, nullptr);
}
