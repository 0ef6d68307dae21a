#pragma once
// What the objects around the player share: the player's variables (the first instance read, every
// instance written), overlap tests, alarms, the view centre and a few direct runner entries.

#include "Files/Object/EventDispatch.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "games/second/GameCode.h"

namespace secondgame::world {

inline ScriptValue Player(BuiltinVariable variable) { return GetBuiltinOf(obj::mirvo, variable); }
inline void SetPlayer(BuiltinVariable variable, const ScriptValue& value) { SetBuiltinOn(obj::mirvo, variable, value); }

// place_meeting(x, y, object) at self's own position.
inline bool Meets(CInstance* self, CInstance* other, int32_t object) {
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), target = Real(object), meeting;
    Call(self, other, FN_place_meeting, &meeting, {&x, &y, &target});
    return Truth(meeting);
}

inline void SetAlarm(CInstance* self, CInstance* other, double alarm, const ScriptValue& steps) {
    Local index = Real(alarm), time = steps, ignored;
    Call(self, other, FN_alarm_set, &ignored, {&index, &time});
}

// instance_destroy() of self, or of the instance or object given.
inline void Destroy(CInstance* self, CInstance* other) { ZSL_instance_destroy(self, other, 0, nullptr); }
inline void Destroy(CInstance* self, CInstance* other, const ScriptValue& target) {
    ScriptValue copy = target;
    ZSL_instance_destroy(self, other, 1, &copy);
}

// view_camera[0].
inline ScriptValue ViewCamera(CInstance* self) {
    ScriptValue camera;
    Variable_GetValue(self, g_tableNameEntries[BV_view_camera].slot, 0, &camera);
    return camera;
}

// camera_get_view_x(view_camera[0]) and camera_get_view_y(view_camera[0]).
inline ScriptValue ViewX(CInstance* self, CInstance* other) {
    Local camera = ViewCamera(self), x;
    Call(self, other, FN_camera_get_view_x, &x, {&camera});
    return x;
}
inline ScriptValue ViewY(CInstance* self, CInstance* other) {
    Local camera = ViewCamera(self), y;
    Call(self, other, FN_camera_get_view_y, &y, {&camera});
    return y;
}

// The centre of view 0: its corner plus half the view size the camera keeps in its globals.
inline ScriptValue ViewCentreX(CInstance* self, CInstance* other) {
    Local x = ViewX(self, other);
    Local half = ScriptValue_Mul(Global(VAR_view_width), Real(0.5));
    return ScriptValue_Add(x, half);
}
inline ScriptValue ViewCentreY(CInstance* self, CInstance* other) {
    Local y = ViewY(self, other);
    Local half = ScriptValue_Mul(Global(VAR_view_height), Real(0.5));
    return ScriptValue_Add(y, half);
}

// make_colour_rgb: red in the low byte.
constexpr double ColourRgb(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

}  // namespace secondgame::world
