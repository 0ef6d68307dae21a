/*
 * Script calls read and write the fields of the one global g_GestureSettings through small
 * functions that the table binds to names. The field is a pointer-to-member template argument, so
 * one pair of bodies serves the time fields and another pair the float fields, with the choice
 * fixed at compile time. Setters leave the result untouched, and getters ignore their arguments.
 * No range is checked on this path: the converted argument goes straight on to the setting.
 */
#include "Files/IO/Function_Gestures.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/IO/IO_Gestures.h"

namespace {

// Times: seconds in, microseconds stored.
template <int64_t GestureSettings::*Field>
void F_SetTime(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The setting is passed by address, so the helper does both the conversion and the store: 0.5
    // seconds ends up as 500000.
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
// The inverse of F_SetTime on the same field, so a script sees seconds and never the stored unit.
template <float GestureSettings::*Field>
void F_GetFloat(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The float widens to the script's real here, so 0.1 reads back as about 0.1000000015, while
    // 0.5 or 1.25 returns exactly.
    Result_SetReal(result, g_GestureSettings.*Field);
}

// This setting is a switch, not a number: the argument is reduced to true or false, and the getter
// can answer only 1 or 0.
void F_SetTapCount(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    g_GestureSettings.tapCount = VLGetBool(args, 0);
}
void F_GetTapCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, g_GestureSettings.tapCount ? 1.0 : 0.0);
}

using S = GestureSettings;

}  // namespace

// A setter for each setting (one argument), then the matching getters (none).
constexpr BuiltinRow kGesturesBuiltins[] = {
    {"gesture_drag_time", F_SetTime<&S::dragTime>, 1},
    {"gesture_drag_distance", F_SetFloat<&S::dragDistance>, 1},
    {"gesture_flick_speed", F_SetFloat<&S::flickSpeed>, 1},
    {"gesture_double_tap_time", F_SetTime<&S::doubleTapTime>, 1},
    {"gesture_double_tap_distance", F_SetFloat<&S::doubleTapDistance>, 1},
    {"gesture_pinch_distance", F_SetFloat<&S::pinchDistance>, 1},
    {"gesture_pinch_angle_towards", F_SetFloat<&S::pinchAngleTowards>, 1},
    {"gesture_pinch_angle_away", F_SetFloat<&S::pinchAngleAway>, 1},
    {"gesture_rotate_time", F_SetTime<&S::rotateTime>, 1},
    {"gesture_rotate_angle", F_SetFloat<&S::rotateAngle>, 1},
    {"gesture_tap_count", F_SetTapCount, 1},
    {"gesture_get_drag_time", F_GetTime<&S::dragTime>, 0},
    {"gesture_get_drag_distance", F_GetFloat<&S::dragDistance>, 0},
    {"gesture_get_flick_speed", F_GetFloat<&S::flickSpeed>, 0},
    {"gesture_get_double_tap_time", F_GetTime<&S::doubleTapTime>, 0},
    {"gesture_get_double_tap_distance", F_GetFloat<&S::doubleTapDistance>, 0},
    {"gesture_get_pinch_distance", F_GetFloat<&S::pinchDistance>, 0},
    {"gesture_get_pinch_angle_towards", F_GetFloat<&S::pinchAngleTowards>, 0},
    {"gesture_get_pinch_angle_away", F_GetFloat<&S::pinchAngleAway>, 0},
    {"gesture_get_rotate_time", F_GetTime<&S::rotateTime>, 0},
    {"gesture_get_rotate_angle", F_GetFloat<&S::rotateAngle>, 0},
    {"gesture_get_tap_count", F_GetTapCount, 0},
};
const BuiltinTable Gestures_Builtins = kGesturesBuiltins;
