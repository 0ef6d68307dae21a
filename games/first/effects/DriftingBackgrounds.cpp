// Backgrounds that drift on their own or trail the player, a mist band that scrolls across a room
// and starts over, ripples that play once, and plain water overlays.
#include "Files/IO/IO_Input.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/effects/SceneryCode.h"

using namespace firstgame;

namespace {

constexpr int kLeft = 37, kRight = 39;
// Sound indices, passed as they are to audio_is_playing and PlaySound.
constexpr double kClockSound = 65, kDripSound = 26;

// move_wrap(1, 1, 20);
void WrapAround(CInstance* self, CInstance* other) { CallReal(self, other, FN_move_wrap, {1, 1, 20}); }

// The built-in answers with a number, so the 0.5 threshold turns it into a bool.
bool Playing(CInstance* self, CInstance* other, double sound) {
    return CallReal(self, other, FN_audio_is_playing, {sound}) > 0.5;
}

}  // namespace

// GameMaker numbers the step events 1 for begin, 0 for normal and 2 for end. The clock wraps in
// all three, so a position changed between two of them is brought back within the same frame.
void zsl_Object_clockBackground_Step_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockBackground_Step_1");
    frame.SetLine(1);
    WrapAround(self, other);
}

// move_wrap(1, 1, 20); x += 0.5; y += 0.5;
void zsl_Object_clockBackground_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockBackground_Step_0");
    frame.SetLine(1);
    // The wrap comes before the move, so half a pixel past the margin can stand until the end step
    // wraps again.
    WrapAround(self, other);
    frame.SetLine(2);
    Set(self, BV_x, Get(self, BV_x) + 0.5);
    frame.SetLine(3);
    Set(self, BV_y, Get(self, BV_y) + 0.5);
}

void zsl_Object_clockBackground_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockBackground_Step_2");
    frame.SetLine(1);
    WrapAround(self, other);
}

// if (!audio_is_playing(65)) audio_play_sound(65, 100, false);
void zsl_Object_clockBackground_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockBackground_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    // A collision event fires on every step of contact. Without the check a new copy of the sound
    // would start each step; with it, the sound starts again only after it has run out while
    // contact lasts.
    if (!Playing(self, other, kClockSound)) PlaySound(self, other, kClockSound, false);
}

// Walks after the player while the player walks away from it.
void zsl_Object_underGroundSky_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundSky_Step_0");
    frame.SetLine(1);
    const ScriptValue x = GetBuiltin(self, BV_x), playerX = GetBuiltinOf(obj::velmari, BV_x);
    // Both comparisons are strict, so at equal x the sky stays put. The held key stands for the
    // player's walking: with the sky at 100, the player at 300 and only right held, x becomes
    // 100.75. Holding both keys moves nothing.
    if (Less(x, playerX)) {
        frame.SetLine(2);
        if (Keyboard_Check(kRight) && !Keyboard_Check(kLeft)) Set(self, BV_x, Get(self, BV_x) + 0.75);
    } else if (Less(playerX, x)) {
        frame.SetLine(3);
        if (Keyboard_Check(kLeft) && !Keyboard_Check(kRight)) Set(self, BV_x, Get(self, BV_x) - 0.75);
    }
}

// Twice: if (camera_get_view_x(0) - 1) x -= 0.85;
void zsl_Object_underGroundSkyClouds_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundSkyClouds_Step_0");
    // Each pass reads x afresh, so the two subtractions add up: 100 becomes 99.15 and then 98.3,
    // or 1.7 pixels a step when the test holds both times.
    for (int line = 1; line <= 2; ++line) {
        frame.SetLine(line);
        if (Truth(Real(CameraGet(self, other, FN_camera_get_view_x, GameCamera(Real(0))) - 1)))
            Set(self, BV_x, Get(self, BV_x) - 0.85);
    }
}

// speed = 0.5; direction = 315;
void zsl_Object_effect_backround_Step_0(CInstance* self, CInstance* other) {
    // The runtime moves the instance by speed and direction, so no x or y is written here. Since y
    // grows downward, 315 degrees points down and right, about 0.35 pixels a step on each axis.
    // Setting both every step overrides any change made in between.
    DebugFrameGuard frame("zsl_Object_effect_backround_Step_0");
    frame.SetLine(1);
    Set(self, BV_speed, 0.5);
    frame.SetLine(2);
    Set(self, BV_direction, 315);
}

// x += 10;
void zsl_Object_loopMist_Step_0(CInstance* self, CInstance* other) {
    // Moves the band right until it is outside the room, where GameMaker raises Other_0, the event
    // that sets x anew.
    DebugFrameGuard frame("zsl_Object_loopMist_Step_0");
    frame.SetLine(1);
    Set(self, BV_x, Get(self, BV_x) + 10);
}

// x = instance_furthest(x, y, posterPuddle) - 2012;
void zsl_Object_loopMist_Other_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_loopMist_Other_0");
    frame.SetLine(1);
    const double furthest =
        CallReal(self, other, FN_instance_furthest, {Get(self, BV_x), Get(self, BV_y), double(obj::posterPuddle)});
    Set(self, BV_x, furthest - 2012);
}

// instance_destroy();
void zsl_Object_effect_waterwave_Other_7(CInstance* self, CInstance* other) {
    // Other_7 is GameMaker's animation-end event, so the ripple lives for one pass of its sprite.
    DebugFrameGuard frame("zsl_Object_effect_waterwave_Other_7");
    frame.SetLine(1);
    ZSL_instance_destroy(self, other, 0, nullptr);
}

// waterDrip = 0; visible = false;
void zsl_Object_apartWaterWave_Create_0(CInstance* self, CInstance* other) {
    // waterDrip is the ripple's state: 0 while it waits, 1 while it plays. Create, Step and the
    // animation-end event share it.
    DebugFrameGuard frame("zsl_Object_apartWaterWave_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_waterDrip) = Real(0);
    frame.SetLine(2);
    Set(self, BV_visible, 0);
}

void zsl_Object_apartWaterWave_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartWaterWave_Step_0");
    frame.SetLine(1);
    // Only a waiting ripple draws. A value below 1 out of 0 to 100 comes up about once in a
    // hundred steps, so the mean wait is near 100 steps. The test below sees the new state in the
    // same step.
    if (Equal(Slot(self, VAR_waterDrip), Real(0))) {
        if (Less(Real(Math_RandomRange(0, 100)), Real(1))) Slot(self, VAR_waterDrip) = Real(1);
    }
    frame.SetLine(2);
    if (!Equal(Slot(self, VAR_waterDrip), Real(1))) {
        Set(self, BV_visible, 0);
        // Holding frame 0 while waiting makes the next ripple start at its beginning. Once
        // waterDrip is 1 the index is left alone and the animation runs.
        Set(self, BV_image_index, 0);
    } else {
        Set(self, BV_visible, 1);
    }
    frame.SetLine(3);
    // Must follow the visibility choice above, which it overrides. The state stays 1, so the
    // animation runs on unseen while the sound plays.
    if (Playing(self, other, kDripSound)) Set(self, BV_visible, 0);
    frame.SetLine(4);
    // The fade by frame; between whole frames the last alpha stays.
    struct Fade {
        double low, high;
    };
    // The row number is the frame number, so the table needs one row for each frame the loop
    // visits, 0 to 10.
    static const Fade fades[] = {{1, 1},       {0.95, 0.97}, {0.88, 0.93}, {0.8, 0.85}, {0.75, 0.78}, {0.68, 0.73},
                                 {0.62, 0.66}, {0.55, 0.6},  {0.25, 0.3},  {0.05, 0.1}, {0.01, 0.015}};
    for (int frameIndex = 0; frameIndex <= 10; ++frameIndex) {
        if (!Equal(GetBuiltin(self, BV_image_index), Real(frameIndex))) continue;
        const Fade& fade = fades[frameIndex];
        // Frame 0 is fully opaque and draws no random number; frame 3, for example, gets an alpha
        // between 0.8 and 0.85. The draw repeats on each step that finds the index on a whole
        // frame.
        Set(self, BV_image_alpha, frameIndex == 0 ? 1 : Math_RandomRange(fade.low, fade.high));
    }
}

// waterDrip = 0; image_alpha = 1;
void zsl_Object_apartWaterWave_Other_7(CInstance* self, CInstance* other) {
    // At the animation's end the ripple goes back to waiting; the next Step hides it and rewinds
    // it, unless it draws a new start at once.
    DebugFrameGuard frame("zsl_Object_apartWaterWave_Other_7");
    frame.SetLine(1);
    Slot(self, VAR_waterDrip) = Real(0);
    frame.SetLine(2);
    Set(self, BV_image_alpha, 1);
}

// image_alpha = 0.5;
void zsl_Object_effect_water2_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effect_water2_Create_0");
    frame.SetLine(1);
    Set(self, BV_image_alpha, 0.5);
}

// The mist's create is empty.
void zsl_Object_loopMist_Create_0(CInstance*, CInstance*) {}
