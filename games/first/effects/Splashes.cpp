// Small animated details: rain splashes that flicker on the ground, a splash at the player's feet
// that turns with the walking direction, an area scattered with splashes every frame, a glitch that
// flashes red blocks once a second, speed lines falling through water, and the approaching bird.
//
// The bird asks for an Up arrow press each step. The runner only ever puts such a press into its
// own input state, never into the desktop, and the call gives no result, so the bird stays still.
#include <cmath>

#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/effects/EffectCode.h"

using namespace firstgame;

namespace {

constexpr double kSplashSide = 457, kSplashFront = 458, kSplashImage = 413, kRed = 255;

void SplashCreate(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Slot(self, VAR_spriteCounter) = Real(0);
    frame.SetLine(2);
    Set(self, BV_image_speed, 0);
}

// A new frame and alpha once the counter, gaining 0.8 to 1 a step, reaches 2.
void Flicker(CInstance* self, double alphaLow, double alphaHigh, double frames, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Slot(self, VAR_spriteCounter) = Real(SlotReal(self, VAR_spriteCounter) + Math_RandomRange(0.8, 1));
    frame.SetLine(2);
    if (Less(Slot(self, VAR_spriteCounter), Real(2))) return;
    frame.SetLine(3);
    Set(self, BV_image_alpha, Math_RandomRange(alphaLow, alphaHigh));
    frame.SetLine(4);
    Set(self, BV_image_index, Math_RandomRange(0, frames));
    frame.SetLine(5);
    Slot(self, VAR_spriteCounter) = Real(0);
}

// The counter runs 0 .. wrap - 1.
void CountTo(CInstance* self, double wrap, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Slot(self, VAR_spriteCounter) = Real(SlotReal(self, VAR_spriteCounter) + 1);
    frame.SetLine(2);
    if (!Less(Slot(self, VAR_spriteCounter), Real(wrap))) Slot(self, VAR_spriteCounter) = Real(0);
}

struct Area {
    double x, y, width, height;
};
Area AreaOf(CInstance* self) {
    return {Get(self, BV_x), Get(self, BV_y), 64 * Get(self, BV_image_xscale), 64 * Get(self, BV_image_yscale)};
}

void DrawAlpha(CInstance* self, CInstance* other, double alpha) { CallReal(self, other, FN_draw_set_alpha, {alpha}); }

bool PlayerShows(GameVariable sprite) { return Equal(GetBuiltinOf(obj::velmari, BV_sprite_index), Global(sprite)); }

}  // namespace

#define FIRST_FLICKER_SPLASH(object, low, high, frames)                      \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        SplashCreate(self, frame);                                           \
    }                                                                        \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {   \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");              \
        Flicker(self, low, high, frames, frame);                             \
    }

FIRST_FLICKER_SPLASH(rainSplash, 0.01, 0.1, 24)
FIRST_FLICKER_SPLASH(rainSplash16, 0.25, 0.5, 24)

void zsl_Object_velmariRainSplash_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmariRainSplash_Create_0");
    SplashCreate(self, frame);
}

// After the flicker: full strength in the robot district, at the player's feet, turned with the
// player's walking sprite (the last match wins; none keeps the last look).
void zsl_Object_velmariRainSplash_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmariRainSplash_Step_0");
    Flicker(self, 0.01, 0.1, 9, frame);
    frame.SetLine(6);
    if (Equal(GetBuiltin(self, BV_room), Real(kRoomRobotDistrict))) Set(self, BV_image_alpha, 1);
    frame.SetLine(7);
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::velmari, BV_x));
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::velmari, BV_y));
    struct Turn {
        GameVariable walking;
        double sprite, xscale;
    };
    int32_t line = 8;
    for (Turn turn : {Turn{VAR_Left, kSplashSide, 1}, Turn{VAR_Right, kSplashSide, -1}, Turn{VAR_Down, kSplashFront, 1},
                      Turn{VAR_Up, kSplashFront, -1}}) {
        frame.SetLine(line++);
        if (!PlayerShows(turn.walking)) continue;
        Set(self, BV_sprite_index, turn.sprite);
        Set(self, BV_image_xscale, turn.xscale);
    }
}

void zsl_Object_rainSplash64_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSplash64_Create_0");
    SplashCreate(self, frame);
}
void zsl_Object_rainSplash64_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSplash64_Step_0");
    CountTo(self, 3, frame);
}
// 10 x xscale + 2 x yscale splash copies at random points of the area, every frame.
void zsl_Object_rainSplash64_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainSplash64_Draw_0");
    frame.SetLine(1);
    if (!Less(Slot(self, VAR_spriteCounter), Real(3))) return;
    frame.SetLine(2);
    DrawAlpha(self, other, 1);
    const Area area = AreaOf(self);
    const int copies = static_cast<int>(std::floor(10 * Get(self, BV_image_xscale) + 2 * Get(self, BV_image_yscale)));
    frame.SetLine(3);
    for (int i = 0; i < copies; ++i) {
        const double y = Math_RandomRange(area.y, area.y + area.height);
        const double x = Math_RandomRange(area.x, area.x + area.width);
        CallReal(self, other, FN_draw_sprite, {kSplashImage, 0, x, y});
    }
    frame.SetLine(4);
    DrawAlpha(self, other, 1);
}

void zsl_Object_glithchEffect_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_glithchEffect_Create_0");
    SplashCreate(self, frame);
}
void zsl_Object_glithchEffect_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_glithchEffect_Step_0");
    CountTo(self, 60, frame);
}
// Red blocks of random corners inside the area on the one frame in 60 that sees 59.
void zsl_Object_glithchEffect_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_glithchEffect_Draw_0");
    frame.SetLine(1);
    if (Less(Real(58), Slot(self, VAR_spriteCounter))) {
        frame.SetLine(2);
        DrawAlpha(self, other, Math_RandomRange(0.8, 0.9));
        const Area area = AreaOf(self);
        const int blocks =
            static_cast<int>(std::floor(4 * Get(self, BV_image_xscale) + 2 * Get(self, BV_image_yscale)));
        frame.SetLine(3);
        for (int i = 0; i < blocks; ++i) {
            const double x1 = Math_RandomRange(area.x, area.x + area.width);
            const double y1 = Math_RandomRange(area.y, area.y + area.height);
            const double x2 = Math_RandomRange(area.x, area.x + area.width) + 1;
            const double y2 = Math_RandomRange(area.y, area.y + area.height) + 1;
            CallReal(self, other, FN_draw_rectangle_colour, {x1, y1, x2, y2, kRed, kRed, kRed, kRed, 0});
        }
    }
    frame.SetLine(4);
    Local ignored;
    Call(self, other, FN_draw_self, &ignored);
    frame.SetLine(5);
    DrawAlpha(self, other, 1);
}

// ---- speed lines ---------------------------------------------------------------------------------

void zsl_Object_waterSpeedLineCreator_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_waterSpeedLineCreator_Step_0");
    frame.SetLine(1);
    CallReal(self, other, FN_instance_create_depth, {ChooseReal({258, 259}), 382, -100, double(obj::waterSpeedLine)});
}
void zsl_Object_waterSpeedLine_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_waterSpeedLine_Create_0");
    frame.SetLine(1);
    Set(self, BV_phy_rotation, 270);
    frame.SetLine(2);
    Set(self, BV_speed, 0.1);
    frame.SetLine(3);
    Set(self, BV_direction, 270);
    frame.SetLine(4);
    Set(self, BV_image_alpha, 0);
}
void zsl_Object_waterSpeedLine_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_waterSpeedLine_Step_0");
    frame.SetLine(1);
    Set(self, BV_image_alpha, Get(self, BV_image_alpha) + 0.01);
}
void zsl_Object_waterSpeedLine_Collision_63d12f9a_6fc3_4445_8a48_266184f49d45(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_waterSpeedLine_Collision_63d12f9a_6fc3_4445_8a48_266184f49d45");
    frame.SetLine(1);
    ZSL_instance_destroy(self, other, 0, nullptr);
}

// ---- the bird ------------------------------------------------------------------------------------

void zsl_Object_isometricBird_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_isometricBird_Create_0");
    frame.SetLine(1);
    if (!Equal(GetBuiltin(self, BV_image_xscale), Real(1))) return;
    frame.SetLine(2);
    Set(self, BV_image_xscale, 0.1);
    frame.SetLine(3);
    Set(self, BV_image_yscale, 0.1);
}

// The approach runs only on a true result of the key press, which gives none.
void zsl_Object_isometricBird_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_isometricBird_Step_0");
    frame.SetLine(1);
    Local up = Real(vk_up), pressed;
    Call(self, other, FN_keyboard_key_press, &pressed, {&up});
    if (pressed.IsUndefined() || !Truth(pressed)) return;
    frame.SetLine(2);
    if (Less(GetBuiltin(self, BV_image_xscale), Real(1))) {
        Set(self, BV_x, Get(self, BV_x) - 0.25);
        Set(self, BV_y, Get(self, BV_y) + 0.25);
        Set(self, BV_image_xscale, Get(self, BV_image_xscale) + 0.005);
        Set(self, BV_image_yscale, Get(self, BV_image_yscale) + 0.005);
    }
    frame.SetLine(3);
    if (Less(GetBuiltin(self, BV_image_xscale), Real(1))) return;
    Local x = Real(163), y = Real(119), layer = GetBuiltin(self, BV_layer), bird = Real(obj::isometricBird), made;
    Call(self, other, FN_instance_create_layer, &made, {&x, &y, &layer, &bird});
    ZSL_instance_destroy(self, other, 0, nullptr);
}
