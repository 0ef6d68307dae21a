// obj_ball: starts with a random speed and bounces off walls, counting the bounces.
#include "tests/e2e/game/GameCode.h"

using namespace testgame;

// hspeed = random_range(1.5, 2.5);
// vspeed = random_range(1, 2);
void zsl_Object_obj_ball_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_ball_Create_0");
    Local low, high, speed;
    frame.SetLine(0);
    low = Real(1.5);
    high = Real(2.5);
    Call(self, other, FN_random_range, &speed, {&low, &high});
    SetBuiltin(self, BV_hspeed, speed);
    frame.SetLine(1);
    low = Real(1);
    high = Real(2);
    Call(self, other, FN_random_range, &speed, {&low, &high});
    SetBuiltin(self, BV_vspeed, speed);
}

// move_bounce_solid(false);
// global.bounces += 1;
void zsl_Object_obj_ball_Collision_obj_wall(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_ball_Collision_obj_wall");
    frame.SetLine(0);
    Local advanced = Real(0), result;
    Call(self, other, FN_move_bounce_solid, &result, {&advanced});
    frame.SetLine(1);
    Global(VAR_bounces) += 1;
}

// The same event with a script error, for the data file that checks that errors are caught:
// move_bounce_solid(false);
// global.bounces += obj_ghost.x;   (no obj_ghost exists)
void zsl_Object_obj_ball_Collision_obj_wall_Faulty(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_ball_Collision_obj_wall_Faulty");
    frame.SetLine(0);
    Local advanced = Real(0), result;
    Call(self, other, FN_move_bounce_solid, &result, {&advanced});
    frame.SetLine(1);
    Local ghostX;
    Variable_GetFromTarget(obj_ghost, g_builtinVariableEntries[BV_x].slot, ARRAY_INDEX_NONE, &ghostX);
    Global(VAR_bounces) += ghostX;
}
