// The developer's keys, live only in rooms that hold the debug object: walking speed, jumps to
// fixed places, removing the walls and stepping through the rooms. Also the background fade that
// the train timeline runs, which lowers a background's alpha to 0 within one call.
#include "Files/Object/Function_Instance.h"
#include "Files/Room/RoomChangeCommands.h"
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

constexpr int32_t kBackgroundFade = 36;

// room_goto(room); velmari.x = x; velmari.y = y; the persistent player arrives there.
void Jump(CInstance* self, CInstance* other, DebugFrameGuard& frame, double room, double x, double y) {
    frame.SetLine(1);
    Local target = Real(room), ignored;
    Call(self, other, FN_room_goto, &ignored, {&target});
    frame.SetLine(2);
    SetBuiltinOn(obj::velmari, BV_x, Real(x));
    frame.SetLine(3);
    SetBuiltinOn(obj::velmari, BV_y, Real(y));
}

}  // namespace

#define FIRST_DEBUG_JUMP(key, room, x, y)                                            \
    void zsl_Object_object_debug_KeyPress_##key(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_object_debug_KeyPress_" #key);             \
        Jump(self, other, frame, room, x, y);                                        \
    }

FIRST_DEBUG_JUMP(114, 8, 486, 120)   // F3: nexus
FIRST_DEBUG_JUMP(49, 23, 1087, 60)   // the train station under ground
FIRST_DEBUG_JUMP(50, 38, 1234, 199)  // the castle garden
FIRST_DEBUG_JUMP(51, 27, 10, 93)     // the reversed hallway
FIRST_DEBUG_JUMP(52, 51, 178, 156)   // the rain moon's entrance
FIRST_DEBUG_JUMP(53, 81, 260, 966)   // the back alley
FIRST_DEBUG_JUMP(54, 93, 490, 10)    // the moon farm
FIRST_DEBUG_JUMP(56, 92, 32, 704)    // the dash room

#undef FIRST_DEBUG_JUMP

// room_goto(rpgEntranceField); the player keeps its position.
void zsl_Object_object_debug_KeyPress_55(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_debug_KeyPress_55");
    frame.SetLine(1);
    Local target = Real(85), ignored;
    Call(self, other, FN_room_goto, &ignored, {&target});
}

// velmari.myWalkSpeed += 1;
void zsl_Object_object_debug_KeyPress_112(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_debug_KeyPress_112");
    frame.SetLine(1);
    if (!ZSL_instance_exists(self, other, obj::velmari)) return;
    Local speed = GetSlotOf(obj::velmari, VAR_myWalkSpeed);
    SetSlotOn(obj::velmari, VAR_myWalkSpeed, Real(ScriptValue_ToReal(speed) + 1));
}

void zsl_Object_object_debug_KeyPress_113(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_debug_KeyPress_113");
    frame.SetLine(1);
    SetSlotOn(obj::velmari, VAR_myWalkSpeed, Real(1));
}

// X: instance_destroy(object_solid);
void zsl_Object_object_debug_KeyPress_88(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_debug_KeyPress_88");
    frame.SetLine(1);
    Local target = Real(obj::object_solid);
    ZSL_instance_destroy(self, other, 1, &target);
}

// N: room_goto_next();
void zsl_Object_object_debug_KeyPress_78(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_debug_KeyPress_78");
    frame.SetLine(1);
    ZSL_room_goto_next();
}

// var a = layer_background_get_alpha(b) - 0.01; draw_text_color(70, 200, a, c_white, ...);
// layer_background_alpha(b, a); if (layer_background_get_alpha(b) > 0) script_execute(backgroundFade, b);
ScriptValue* zsl_Script_backgroundFade(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_backgroundFade");
    *result = Real(0);
    Local background = argc > 0 ? *args[0] : ScriptValue::Undefined();
    frame.SetLine(1);
    Local alpha;
    Call(self, other, FN_layer_background_get_alpha, &alpha, {&background});
    alpha = Real(ScriptValue_ToReal(alpha) - 0.01);
    frame.SetLine(2);
    Local x = Real(70), y = Real(200), white = Real(c_white), opaque = Real(1), ignored;
    Call(self, other, FN_draw_text_color, &ignored, {&x, &y, &alpha, &white, &white, &white, &white, &opaque});
    frame.SetLine(3);
    Call(self, other, FN_layer_background_alpha, &ignored, {&background, &alpha});
    frame.SetLine(4);
    Local now;
    Call(self, other, FN_layer_background_get_alpha, &now, {&background});
    if (Less(Real(0), now)) {
        Local again;
        ScriptValue* next[] = {&background};
        Script_CallByIndex(self, other, &again, 1, kBackgroundFade, next);
    }
    return result;
}
