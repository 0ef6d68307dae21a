// Level elements with a behaviour of their own: the elements that keep in front of or behind the
// player by comparing their y with the player's, the portrait of the player's current form, and the
// crying figure that sheds a tear when examined.
#include "Files/Graphics/DrawState.h"
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

// if (y < velmari.y) depth = velmari.depth + 1;
// if (y > velmari.y) depth = velmari.depth - 1;
void FollowPlayerDepth(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    if (Less(GetBuiltin(self, BV_y), GetBuiltinOf(obj::velmari, BV_y))) {
        SetBuiltin(self, BV_depth, Real(ScriptValue_ToReal(GetBuiltinOf(obj::velmari, BV_depth)) + 1));
    }
    frame.SetLine(2);
    if (Less(GetBuiltinOf(obj::velmari, BV_y), GetBuiltin(self, BV_y))) {
        SetBuiltin(self, BV_depth, Real(ScriptValue_ToReal(GetBuiltinOf(obj::velmari, BV_depth)) - 1));
    }
}

}  // namespace

void zsl_Object_doorDepth_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_doorDepth_Step_0");
    FollowPlayerDepth(self, frame);
}

void zsl_Object_elmnt_forestEntranceElevator_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_elmnt_forestEntranceElevator_Step_0");
    FollowPlayerDepth(self, frame);
}

// draw_self(); draw_set_colour(193193204);
void zsl_Object_doorDepth_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_doorDepth_Draw_0");
    frame.SetLine(1);
    Draw_Self(self);
    frame.SetLine(2);
    Local colour = Real(193193204), ignored;
    Call(self, other, FN_draw_set_colour, &ignored, {&colour});
}

// sprite_index = global.Up;
void zsl_Object_portraitVelmari_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_portraitVelmari_Create_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_sprite_index, Global(VAR_Up));
}

// image_index = 0;
void zsl_Object_portraitVelmari_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_portraitVelmari_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_index, Real(0));
}

// part_particles_create(global.tearSystem, x + 7.5, y + 1, global.tearParticle, 1);
void zsl_Object_elmnt_cry_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_elmnt_cry_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    Local x = Real(ScriptValue_ToReal(GetBuiltin(self, BV_x)) + 7.5);
    Local y = Real(ScriptValue_ToReal(GetBuiltin(self, BV_y)) + 1);
    Local one = Real(1), ignored;
    Call(self, other, FN_part_particles_create, &ignored,
         {&Global(VAR_tearSystem), &x, &y, &Global(VAR_tearParticle), &one});
}
