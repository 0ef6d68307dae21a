// The compatibility scripts the game's converter added (the view ones have no caller and return
// 0), the start-up drawing defaults and the global script that sets them, the background drawing
// script, and the two events that have no body.
#include "Files/Graphics/DrawState.h"
#include "games/second/GameCode.h"

namespace secondgame {

#define GAME2_RETURNS_ZERO(name)                                                         \
    ScriptValue* name(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) { \
        DebugFrameGuard frame(#name);                                                    \
        *result = Real(0);                                                               \
        return result;                                                                   \
    }
GAME2_RETURNS_ZERO(zsl_Script___view_get)
GAME2_RETURNS_ZERO(zsl_Script___view_set)
GAME2_RETURNS_ZERO(zsl_Script___view_set_internal)
GAME2_RETURNS_ZERO(zsl_Script___init_view)
GAME2_RETURNS_ZERO(zsl_Script___init_background)
#undef GAME2_RETURNS_ZERO

// draw_sprite(argument0, 0, argument1, argument2); return 0;
ScriptValue* zsl_Script_draw_background(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_draw_background");
    *result = Real(0);
    frame.SetLine(1);
    Draw_Sprite(self, ScriptValue_ToInt32(*args[0]), 0, static_cast<float>(ScriptValue_ToReal(*args[1])),
                static_cast<float>(ScriptValue_ToReal(*args[2])));
    return result;
}

// layer_force_draw_depth(1, 0);
// draw_set_colour(0);
ScriptValue* zsl_Script___init_global(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script___init_global");
    *result = Real(0);
    frame.SetLine(2);
    Local force = Real(1), depth = Real(0), ignored;
    Call(self, other, FN_layer_force_draw_depth, &ignored, {&force, &depth});
    frame.SetLine(3);
    Local black = Real(0);
    Call(self, other, FN_draw_set_colour, &ignored, {&black});
    return result;
}

// __init_global();
void zsl_GlobalScript_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_GlobalScript_0");
    frame.SetLine(1);
    Local result;
    zsl_Script___init_global(self, other, &result, 0, nullptr);
}

// Events with nothing in them return at once and push no frame.
void zsl_Object_nexusDoorOverlay_Step_0(CInstance*, CInstance*) {}
void zsl_Object_effect_waterwave_Other_7(CInstance*, CInstance*) {}

}  // namespace secondgame
