// oDebug, the developer's keys: remove collision blocks, end the game, re-apply the display mode
// and toggle the player's walking speed.
#include "Files/Object/Function_Instance.h"
#include "Files/Run/RoomFlow.h"
#include "games/second/GameCode.h"

namespace secondgame {

// instance_destroy(instance_nearest(mirvo.x, mirvo.y, object_solid));
void zsl_Object_oDebug_KeyPress_88(CInstance* self, CInstance* other) {
    // The nearest call gives one instance, so each press removes one block, measured from the
    // player's position at that moment. The next handler passes the object's index instead.
    DebugFrameGuard frame("zsl_Object_oDebug_KeyPress_88");
    frame.SetLine(1);
    Local x = GetBuiltinOf(obj::mirvo, BV_x);
    Local y = GetBuiltinOf(obj::mirvo, BV_y);
    Local solid = Real(obj::object_solid), nearest;
    Call(self, other, FN_instance_nearest, &nearest, {&x, &y, &solid});
    Instance_DestroyTarget(self, other, ScriptValue_ToInt32(nearest), true);
}

// instance_destroy(object_solid);
void zsl_Object_oDebug_KeyPress_90(CInstance* self, CInstance* other) {
    // Given an object index, the destroy covers all instances of it, children included, so one
    // press clears the collision of the whole room.
    DebugFrameGuard frame("zsl_Object_oDebug_KeyPress_90");
    frame.SetLine(1);
    Instance_DestroyTarget(self, other, obj::object_solid, true);
}

// game_end();
void zsl_Object_oDebug_KeyPress_27(CInstance* self, CInstance* other) {
    // Ends the game at once and without saving, unlike the controller's key, which writes the save
    // file and waits ten steps.
    DebugFrameGuard frame("zsl_Object_oDebug_KeyPress_27");
    frame.SetLine(1);
    Game_End(0, nullptr);
}

// drawReset();
void zsl_Object_oDebug_KeyPress_68(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oDebug_KeyPress_68");
    frame.SetLine(1);
    Local ignored;
    zsl_Script_drawReset(self, other, &ignored, 0, nullptr);
}

// if (mirvo.walkSpeed == 1) mirvo.walkSpeed = 7; else mirvo.walkSpeed = 1;
void zsl_Object_oDebug_KeyPress_49(CInstance* self, CInstance* other) {
    // Any speed other than 1 goes to 1, so the key alternates 1, 7, 1, while a speed of 3 set
    // elsewhere first returns to 1.
    DebugFrameGuard frame("zsl_Object_oDebug_KeyPress_49");
    frame.SetLine(1);
    Local speed = GetSlotOf(obj::mirvo, VAR_walkSpeed);
    if (Equal(speed, Real(1))) {
        frame.SetLine(2);
        SetSlotOn(obj::mirvo, VAR_walkSpeed, Real(7));
    } else {
        frame.SetLine(4);
        SetSlotOn(obj::mirvo, VAR_walkSpeed, Real(1));
    }
}

}  // namespace secondgame
