// Effects that tint or light the picture: an ambient light, the bubble light whose two halves hand
// over to each other so the light fades in, flares and dies away at random intervals, overlays
// pinned to view 0's corner (one of them a clock that plays at random moments), and the squid image
// that shimmers near white.
#include <cmath>

#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/effects/EffectCode.h"
#include "games/first/effects/SceneryCode.h"

using namespace firstgame;

namespace {

// The one replaces itself with the other on its own spot and layer.
void HandOver(CInstance* self, CInstance* other, int next, DebugFrameGuard& frame) {
    frame.SetLine(1);
    ZSL_instance_destroy(self, other, 0, nullptr);
    frame.SetLine(2);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), layer = GetBuiltin(self, BV_layer),
          object = Real(next), made;
    Call(self, other, FN_instance_create_layer, &made, {&x, &y, &layer, &object});
}

// x, y = view 0's corner.
void PinToView(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    const ViewRect view = ViewZeroRect(self, other);
    frame.SetLine(1);
    Set(self, BV_x, view.left);
    frame.SetLine(2);
    Set(self, BV_y, view.top);
}

}  // namespace

void zsl_Object_effect_lightAmbient_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_lightAmbient_Create_0");
    frame.SetLine(1);
    Set(self, BV_image_alpha, 0.3);
}

// ---- the bubble light ----------------------------------------------------------------------------

void zsl_Object_velmariBubbleLighting_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmariBubbleLighting_Create_0");
    frame.SetLine(1);
    Set(self, BV_image_alpha, 0);
    frame.SetLine(2);
    AlarmSet(self, other, 0, 90);
}
void zsl_Object_velmariBubbleLighting_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmariBubbleLighting_Step_0");
    frame.SetLine(1);
    Set(self, BV_image_alpha, Get(self, BV_image_alpha) + 0.01);
}
void zsl_Object_velmariBubbleLighting_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmariBubbleLighting_Alarm_0");
    HandOver(self, other, obj::velmariBubbleDarkening, frame);
}

void zsl_Object_velmariBubbleDarkening_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmariBubbleDarkening_Create_0");
    frame.SetLine(1);
    Set(self, BV_image_alpha, 1);
    frame.SetLine(2);
    AlarmSet(self, other, 0, Math_RandomRange(200, 600));
}
void zsl_Object_velmariBubbleDarkening_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmariBubbleDarkening_Step_0");
    frame.SetLine(1);
    Set(self, BV_image_alpha, Get(self, BV_image_alpha) - 0.01);
}
void zsl_Object_velmariBubbleDarkening_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmariBubbleDarkening_Alarm_0");
    HandOver(self, other, obj::velmariBubbleLighting, frame);
}

// ---- overlays pinned to the view -----------------------------------------------------------------

void zsl_Object_effect_rpgHsv_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_rpgHsv_Step_0");
    PinToView(self, other, frame);
}
void zsl_Object_effect_virvatuliLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_virvatuliLight_Step_0");
    PinToView(self, other, frame);
}
// Every rain overlay goes to the corner, through the object.
void zsl_Object_effect_rpgRain_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_rpgRain_Step_0");
    const ViewRect view = ViewZeroRect(self, other);
    frame.SetLine(1);
    SetBuiltinOn(obj::effect_rpgRain, BV_x, Real(view.left));
    frame.SetLine(2);
    SetBuiltinOn(obj::effect_rpgRain, BV_y, Real(view.top));
}

// The clock rests on its first frame and plays once when its alarm fires.
void zsl_Object_effect_rpgClock_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_rpgClock_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_animationStop) = Real(1);
    frame.SetLine(2);
    AlarmSet(self, other, 0, Math_RandomRange(200, 1000));
}
void zsl_Object_effect_rpgClock_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_rpgClock_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_animationStop) = Real(0);
    frame.SetLine(2);
    AlarmSet(self, other, 0, Math_RandomRange(200, 1000));
}
void zsl_Object_effect_rpgClock_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_rpgClock_Step_0");
    PinToView(self, other, frame);
    frame.SetLine(3);
    if (Equal(Slot(self, VAR_animationStop), Real(1))) Set(self, BV_image_index, 0);
}
void zsl_Object_effect_rpgClock_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_rpgClock_Other_7");
    frame.SetLine(1);
    Slot(self, VAR_animationStop) = Real(1);
}

// make_colour_rgb of three whole parts of random_range(252, 255).
void zsl_Object_easterSquidFinal_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_easterSquidFinal_Step_0");
    frame.SetLine(1);
    const double r = std::floor(Math_RandomRange(252, 255));
    const double g = std::floor(Math_RandomRange(252, 255));
    const double b = std::floor(Math_RandomRange(252, 255));
    Set(self, BV_image_blend, r + g * 256 + b * 65536);
}
