// obj_sprite: the sprite scene's animated ball, which flies in a random direction and turns back
// at the room's edges (the scene has no walls, so that its cost is drawing and moving sprites).
#include "tests/e2e/game/GameCode.h"

using namespace testgame;

// hspeed = random_range(-3, 3);
// vspeed = random_range(-3, 3);
void zsl_Object_obj_sprite_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_sprite_Create_0");
    Local low = Real(-3), high = Real(3), speed;
    frame.SetLine(0);
    Call(self, other, FN_random_range, &speed, {&low, &high});
    SetBuiltin(self, BV_hspeed, speed);
    frame.SetLine(1);
    Call(self, other, FN_random_range, &speed, {&low, &high});
    SetBuiltin(self, BV_vspeed, speed);
}

// if (x < 0 || x > room_width) hspeed = -hspeed;
// if (y < 0 || y > room_height) vspeed = -vspeed;
void zsl_Object_obj_sprite_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_sprite_Step_0");
    const struct {
        BuiltinVariable position, limit, speed;
    } axes[] = {{BV_x, BV_room_width, BV_hspeed}, {BV_y, BV_room_height, BV_vspeed}};
    for (int line = 0; line < 2; ++line) {
        frame.SetLine(line);
        Local position = GetBuiltin(self, axes[line].position), limit = GetBuiltin(self, axes[line].limit);
        if (Less(position, Real(0)) || Less(limit, position)) {
            Local speed = GetBuiltin(self, axes[line].speed);
            speed *= Real(-1);
            SetBuiltin(self, axes[line].speed, speed);
        }
    }
}
