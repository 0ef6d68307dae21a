// Small effects rooms place: a drip that now and then plays once while it fades, splashes that
// change frame and faintness every third step, a field of splashes scattered anew every frame, and
// a glitch that throws red rectangles over its area once a second.
#include "Files/Compiled/CompiledKit.h"
#include "Files/Graphics/DrawState.h"
#include "games/second/ambience/AmbienceCode.h"

namespace secondgame {

using namespace ambience;

namespace {

void SetB(CInstance* self, BuiltinVariable variable, double value) { SetBuiltin(self, variable, Real(value)); }
bool IsB(CInstance* self, BuiltinVariable variable, double value) {
    Local current = GetBuiltin(self, variable);
    return Equal(current, Real(value));
}

// spriteCounter = 0; image_speed = 0;
void CounterCreate(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Slot(self, VAR_spriteCounter) = Real(0);
    frame.SetLine(2);
    SetB(self, BV_image_speed, 0);
}

// spriteCounter += random_range(0.8, 1);
// if (spriteCounter >= 2) { image_alpha = random_range(low, high); image_index = random_range(0, 24);
//                           spriteCounter = 0; }
void SplashStep(CInstance* self, DebugFrameGuard& frame, double low, double high) {
    frame.SetLine(1);
    Slot(self, VAR_spriteCounter) = ScriptValue_AddReal(Slot(self, VAR_spriteCounter), Math_RandomRange(0.8, 1));
    frame.SetLine(2);
    if (Less(Slot(self, VAR_spriteCounter), Real(2))) return;
    frame.SetLine(3);
    SetB(self, BV_image_alpha, Math_RandomRange(low, high));
    frame.SetLine(4);
    SetB(self, BV_image_index, Math_RandomRange(0, 24));
    frame.SetLine(5);
    Slot(self, VAR_spriteCounter) = Real(0);
}

}  // namespace

// waterDrip = 0; visible = false;
void zsl_Object_apartWaterWave_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartWaterWave_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_waterDrip) = Real(0);
    frame.SetLine(2);
    SetB(self, BV_visible, 0);
}

// Starts with a chance of one in a hundred a step, shows itself while playing and fades frame by
// frame; idle, it is hidden and held at its first frame.
void zsl_Object_apartWaterWave_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartWaterWave_Step_0");
    frame.SetLine(1);
    double roll = 5;
    frame.SetLine(2);
    if (Equal(Slot(self, VAR_waterDrip), Real(0))) roll = Math_RandomRange(0, 100);
    frame.SetLine(3);
    if (roll < 1) Slot(self, VAR_waterDrip) = Real(1);
    frame.SetLine(4);
    if (Equal(Slot(self, VAR_waterDrip), Real(1))) {
        SetB(self, BV_visible, 1);
    } else {
        frame.SetLine(6);
        SetB(self, BV_visible, 0);
        SetB(self, BV_image_index, 0);
    }
    frame.SetLine(8);
    if (IsB(self, BV_image_index, 0)) SetB(self, BV_image_alpha, 1);
    // The alpha of each later frame, re-rolled on the steps that land on it.
    static const double kFade[][2] = {{0.95, 0.97}, {0.88, 0.93}, {0.8, 0.85}, {0.75, 0.78}, {0.68, 0.73},
                                      {0.62, 0.66}, {0.55, 0.6},  {0.25, 0.3}, {0.05, 0.1},  {0.01, 0.015}};
    for (int image = 1; image <= 10; ++image) {
        frame.SetLine(8 + image);
        if (IsB(self, BV_image_index, image)) {
            SetB(self, BV_image_alpha, Math_RandomRange(kFade[image - 1][0], kFade[image - 1][1]));
        }
    }
}

// Animation end: waterDrip = 0; image_alpha = 1;
void zsl_Object_apartWaterWave_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartWaterWave_Other_7");
    frame.SetLine(1);
    Slot(self, VAR_waterDrip) = Real(0);
    frame.SetLine(2);
    SetB(self, BV_image_alpha, 1);
}

void zsl_Object_rainSplash_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSplash_Create_0");
    CounterCreate(self, frame);
}

void zsl_Object_rainSplash_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSplash_Step_0");
    SplashStep(self, frame, 0.01, 0.1);
}

void zsl_Object_rainSplash16_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSplash16_Create_0");
    CounterCreate(self, frame);
}

void zsl_Object_rainSplash16_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSplash16_Step_0");
    SplashStep(self, frame, 0.25, 0.5);
}

// image_speed = 0;
void zsl_Object_rainSplash64_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSplash64_Create_0");
    frame.SetLine(1);
    SetB(self, BV_image_speed, 0);
}

// The object's step has no statements.
void zsl_Object_rainSplash64_Step_0(CInstance*, CInstance*) {}

// 10 * image_xscale + 2 * image_yscale splashes of sprite 51 at fresh points of the area, 64 pixels
// a unit of scale; each point draws y before x.
void zsl_Object_rainSplash64_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSplash64_Draw_0");
    frame.SetLine(1);
    Draw_SetAlpha(1);
    frame.SetLine(2);
    const double xscale = BuiltinN(self, BV_image_xscale), yscale = BuiltinN(self, BV_image_yscale);
    const int64_t count = static_cast<int64_t>(10 * xscale + 2 * yscale);
    for (int64_t i = 0; i < count; ++i) {
        frame.SetLine(3);
        const double top = BuiltinN(self, BV_y);
        const double y = Math_RandomRange(top, top + 64 * BuiltinN(self, BV_image_yscale));
        const double left = BuiltinN(self, BV_x);
        const double x = Math_RandomRange(left, left + 64 * BuiltinN(self, BV_image_xscale));
        Draw_Sprite(self, 51, 0, static_cast<float>(x), static_cast<float>(y));
    }
    frame.SetLine(4);
    Draw_SetAlpha(1);
}

void zsl_Object_glithchEffect_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_glithchEffect_Create_0");
    CounterCreate(self, frame);
}

// spriteCounter += 1; if (spriteCounter >= 60) spriteCounter = 0;
void zsl_Object_glithchEffect_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_glithchEffect_Step_0");
    frame.SetLine(1);
    Slot(self, VAR_spriteCounter) = ScriptValue_AddReal(Slot(self, VAR_spriteCounter), 1);
    frame.SetLine(2);
    if (!Less(Slot(self, VAR_spriteCounter), Real(60))) Slot(self, VAR_spriteCounter) = Real(0);
}

// Once in sixty frames a burst of red rectangles between random points of the area, at a draw
// alpha that stays set afterwards; the own sprite every frame.
void zsl_Object_glithchEffect_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_glithchEffect_Draw_0");
    frame.SetLine(1);
    if (Greater(Slot(self, VAR_spriteCounter), Real(58))) {
        frame.SetLine(2);
        Draw_SetAlpha(Math_RandomRange(0.8, 0.9));
        frame.SetLine(3);
        const double xscale = BuiltinN(self, BV_image_xscale), yscale = BuiltinN(self, BV_image_yscale);
        const int64_t count = static_cast<int64_t>(4 * xscale + 2 * yscale);
        Code code(self, other);
        for (int64_t i = 0; i < count; ++i) {
            frame.SetLine(4);
            const double left = BuiltinN(self, BV_x), top = BuiltinN(self, BV_y);
            const double width = 64 * BuiltinN(self, BV_image_xscale), height = 64 * BuiltinN(self, BV_image_yscale);
            const double x1 = Math_RandomRange(left, left + width);
            const double y1 = Math_RandomRange(top, top + height);
            const double x2 = Math_RandomRange(left, left + width) + 1;
            const double y2 = Math_RandomRange(top, top + height) + 1;
            Drop(code(FN_draw_rectangle_colour, x1, y1, x2, y2, 255, 255, 255, 255, 0));
        }
    }
    frame.SetLine(6);
    Draw_Self(self);
}

}  // namespace secondgame
