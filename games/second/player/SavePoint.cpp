// oSave, the save point rooms place: it saves when created, on a timer and at the game end, follows
// the lower left of the view, and in surfaceRoom puts the player back at the saved place or marks
// the first visit.
#include "games/second/GameCode.h"
#include "games/second/player/PlayerCalls.h"

namespace secondgame {

using namespace calls;

// if (room == surfaceRoom) { if (global.firstSurface != 0) { mirvo.x = global.saveX;
//     mirvo.y = global.saveY; } else alarm[1] = 1; }
// save(); alarm[0] = 100000;
void zsl_Object_oSave_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSave_Create_0");
    frame.SetLine(1);
    if (Equal(GetBuiltin(self, BV_room), Real(room::surfaceRoom))) {
        frame.SetLine(2);
        if (!Equal(Global(VAR_firstSurface), Real(0))) {
            frame.SetLine(3);
            SetBuiltinOn(obj::mirvo, BV_x, Global(VAR_saveX));
            frame.SetLine(4);
            SetBuiltinOn(obj::mirvo, BV_y, Global(VAR_saveY));
        } else {
            frame.SetLine(6);
            Alarm(self, other, 1, 1);
        }
    }
    frame.SetLine(8);
    Save(self, other);
    frame.SetLine(9);
    Alarm(self, other, 0, 100000);
}

// save(); alarm[0] = 3600;
void zsl_Object_oSave_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSave_Alarm_0");
    frame.SetLine(1);
    Save(self, other);
    frame.SetLine(2);
    Alarm(self, other, 0, 3600);
}

// if (room == surfaceRoom) global.firstSurface = 1; save();
void zsl_Object_oSave_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSave_Alarm_1");
    frame.SetLine(1);
    if (Equal(GetBuiltin(self, BV_room), Real(room::surfaceRoom))) {
        frame.SetLine(2);
        Global(VAR_firstSurface) = Real(1);
    }
    frame.SetLine(3);
    Save(self, other);
}

// x = camera_get_view_x(view_camera[0]) + global.view_width * 0.1;
// y = camera_get_view_y(view_camera[0]) + global.view_height * 0.8;
void zsl_Object_oSave_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSave_Step_0");
    frame.SetLine(1);
    {
        Local camera = ViewCamera(self), left;
        Call(self, other, FN_camera_get_view_x, &left, {&camera});
        SetBuiltin(self, BV_x, ScriptValue_Add(left, ScriptValue_MulReal(Global(VAR_view_width), 0.1)));
    }
    frame.SetLine(2);
    {
        Local camera = ViewCamera(self), top;
        Call(self, other, FN_camera_get_view_y, &top, {&camera});
        SetBuiltin(self, BV_y, ScriptValue_Add(top, ScriptValue_MulReal(Global(VAR_view_height), 0.8)));
    }
}

// save();
void zsl_Object_oSave_Other_3(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSave_Other_3");
    frame.SetLine(1);
    Save(self, other);
}

}  // namespace secondgame
