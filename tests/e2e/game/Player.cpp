// obj_player: walks left and right with the arrow keys and stops at walls.
#include "tests/e2e/game/GameCode.h"

using namespace testgame;

// if (keyboard_check(vk_right)) x += 2;
// if (keyboard_check(vk_left)) x -= 2;
void zsl_Object_obj_player_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_player_Step_0");
    Local key, down;
    const struct { double key, step; } moves[] = {{vk_right, 2}, {vk_left, -2}};
    for (int line = 0; line < 2; ++line) {
        frame.SetLine(line);
        key = Real(moves[line].key);
        Call(self, other, FN_keyboard_check, &down, {&key});
        if (Truth(down)) {
            Local x = GetBuiltin(self, BV_x);
            x += moves[line].step;
            SetBuiltin(self, BV_x, x);
        }
    }
}

// x = xprevious;
void zsl_Object_obj_player_Collision_obj_wall(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_player_Collision_obj_wall");
    frame.SetLine(0);
    Local previous = GetBuiltin(self, BV_xprevious);
    SetBuiltin(self, BV_x, previous);
}
