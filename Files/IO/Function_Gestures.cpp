#include "Files/IO/Function_Gestures.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/IO/IO_Gestures.h"

namespace {

// Times: seconds in, microseconds stored.
template <int64_t GestureSettings::*Field>
void F_SetTime(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Gesture_SetTimeSeconds(&(g_GestureSettings.*Field), VLGetReal(args, 0));
}
template <int64_t GestureSettings::*Field>
void F_GetTime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Gesture_GetTimeSeconds(g_GestureSettings.*Field));
}

// Distances, speeds and angles: single-precision values.
template <float GestureSettings::*Field>
void F_SetFloat(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    g_GestureSettings.*Field = VLGetFloat(args, 0);
}
template <float GestureSettings::*Field>
void F_GetFloat(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, g_GestureSettings.*Field);
}

void F_SetTapCount(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    g_GestureSettings.tapCount = VLGetBool(args, 0);
}
void F_GetTapCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, g_GestureSettings.tapCount ? 1.0 : 0.0);
}

struct GestureBuiltin {
    const char* setterName;
    TRoutine setter;
    const char* getterName;
    TRoutine getter;
};

using S = GestureSettings;
const GestureBuiltin kGestureBuiltins[] = {
    {"gesture_drag_time", F_SetTime<&S::dragTime>, "gesture_get_drag_time", F_GetTime<&S::dragTime>},
    {"gesture_drag_distance", F_SetFloat<&S::dragDistance>, "gesture_get_drag_distance",
     F_GetFloat<&S::dragDistance>},
    {"gesture_flick_speed", F_SetFloat<&S::flickSpeed>, "gesture_get_flick_speed", F_GetFloat<&S::flickSpeed>},
    {"gesture_double_tap_time", F_SetTime<&S::doubleTapTime>, "gesture_get_double_tap_time",
     F_GetTime<&S::doubleTapTime>},
    {"gesture_double_tap_distance", F_SetFloat<&S::doubleTapDistance>, "gesture_get_double_tap_distance",
     F_GetFloat<&S::doubleTapDistance>},
    {"gesture_pinch_distance", F_SetFloat<&S::pinchDistance>, "gesture_get_pinch_distance",
     F_GetFloat<&S::pinchDistance>},
    {"gesture_pinch_angle_towards", F_SetFloat<&S::pinchAngleTowards>, "gesture_get_pinch_angle_towards",
     F_GetFloat<&S::pinchAngleTowards>},
    {"gesture_pinch_angle_away", F_SetFloat<&S::pinchAngleAway>, "gesture_get_pinch_angle_away",
     F_GetFloat<&S::pinchAngleAway>},
    {"gesture_rotate_time", F_SetTime<&S::rotateTime>, "gesture_get_rotate_time", F_GetTime<&S::rotateTime>},
    {"gesture_rotate_angle", F_SetFloat<&S::rotateAngle>, "gesture_get_rotate_angle", F_GetFloat<&S::rotateAngle>},
    {"gesture_tap_count", F_SetTapCount, "gesture_get_tap_count", F_GetTapCount},
};

}  // namespace

void Function_Gestures_Register() {
    for (const GestureBuiltin& g : kGestureBuiltins) Function_Add(g.setterName, g.setter, 1);
    for (const GestureBuiltin& g : kGestureBuiltins) Function_Add(g.getterName, g.getter, 0);
}
