// Scripts, room creation code and the global script.
#include "tests/e2e/game/GameCode.h"

using namespace testgame;

// return "bounces " + string(argument0);
ScriptValue* zsl_Script_scr_bounce_text(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_scr_bounce_text");
    *result = Real(0);
    frame.SetLine(0);
    // Called without arguments, the script converts undefined instead of reading args[0], which
    // would not exist.
    Local argument = argc > 0 ? *args[0] : ScriptValue::Undefined(), number;
    Call(self, other, FN_string, &number, {&argument});
    Local text = Text("bounces ");
    // With 3 bounces, number holds "3" and the returned text is "bounces 3".
    text += number;
    *result = text;
    return result;
}

// global.frames = 0;
void zsl_Room_rm_play_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rm_play_Create");
    frame.SetLine(0);
    // Restarting the count here makes the controller's screenshot at 45 depend on the time spent
    // in this room. The bounces are left as they are.
    Global(VAR_frames) = Real(0);
}

// global.bounces = 0;
// global.frames = 0;
void zsl_GlobalScript_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_GlobalScript_0");
    frame.SetLine(0);
    // The ball's collision event adds to this value, so it needs a number before the first bounce.
    Global(VAR_bounces) = Real(0);
    frame.SetLine(1);
    Global(VAR_frames) = Real(0);
}
