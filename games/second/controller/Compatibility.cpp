// The compatibility scripts the game's converter added (the view ones have no caller and return
// 0), the background drawing script, and the two events that have no body.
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
GAME2_RETURNS_ZERO(zsl_Script___init_global)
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

// Events with nothing in them return at once and push no frame.
void zsl_Object_nexusDoorOverlay_Step_0(CInstance*, CInstance*) {}
void zsl_Object_effect_waterwave_Other_7(CInstance*, CInstance*) {}
// The global script holds no statements either.
void zsl_GlobalScript_0(CInstance*, CInstance*) {}

}  // namespace secondgame
