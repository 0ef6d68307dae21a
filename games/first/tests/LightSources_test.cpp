// test-runs: parts
// The light sources' registrations step by step (the pulse, the blink, the random drop-out, the
// fifth-step flicker), a candle that leaves a wisp where it burned, the dark world's darkness
// thinning while the lantern shines, and the dark world's picture under its lights.
#include <gtest/gtest.h>

#include <cmath>

#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr double kLanternOff = 523, kDarkSound = 35;

class LightSources : public FirstWorldTest {
protected:
    void StartInDark(int room = kDarkHallway) {
        StartIn(room);
        controller = Instance_Find(obj::obj_light_ctrl);
        ASSERT_NE(controller, nullptr);
    }
    bool Listed(CInstance* light) {
        return Call("ds_list_find_index", {Real(Var(controller, VAR_Light_List)), Real(Get(light, "id"))}) >= 0;
    }
    static void StepEvent(CInstance* instance) { Instance_PerformEvent(instance, instance, EVENT_STEP, 0); }

    CInstance* controller = nullptr;
};

// The pulse registers nothing when created; from its first step it grows from 0.01 to 0.02 of its
// size, and after the step on which it passes full size it starts again that small.
TEST_F(LightSources, ThePulseStartsSmallFromItsFirstStepAndStartsAgainAfterFullSize) {
    DrawNoPixels();
    StartInDark();
    CInstance* pulse = Make(obj::restaurantDoorLight, 600, 400);
    EXPECT_FALSE(Listed(pulse)) << "nothing on its creation step";
    StepEvent(pulse);
    ASSERT_TRUE(Listed(pulse));
    EXPECT_GE(Var(pulse, VAR_Light_Xscale), 0.01);
    EXPECT_LE(Var(pulse, VAR_Light_Xscale), 0.02);
    EXPECT_EQ(Var(pulse, VAR_Light_Yscale), Var(pulse, VAR_Light_Xscale));
    int restarts = 0;
    double previous = Var(pulse, VAR_Light_Xscale);
    for (int step = 0; step < 400; ++step) {
        StepEvent(pulse);
        const double scale = Var(pulse, VAR_Light_Xscale);
        if (scale < previous) {
            ++restarts;
            EXPECT_GT(previous, 1) << "it passed full size first";
            EXPECT_LE(previous, 1.02 + 1e-9);
            EXPECT_GE(scale, 0.01);
            EXPECT_LE(scale, 0.02);
        } else {
            EXPECT_GE(scale - previous, 0.01 - 1e-9);
            EXPECT_LE(scale - previous, 0.02 + 1e-9);
        }
        previous = scale;
    }
    EXPECT_GE(restarts, 4) << "a cycle is 50 to 100 steps";
}

// A building light is on while its counter climbs to lightStop, off from there to lightTime, then
// on again; each instance keeps its own two limits.
TEST_F(LightSources, ABuildingLightIsOffBetweenItsStopAndItsTime) {
    DrawNoPixels();
    StartInDark();
    for (int instance = 0; instance < 3; ++instance) {
        CInstance* light = Make(obj::buildingLight, 300 + 200 * instance, 400);
        const double stop = Var(light, VAR_lightStop), time = Var(light, VAR_lightTime);
        EXPECT_GE(stop, 120);
        EXPECT_LT(stop, 300);
        EXPECT_GE(time, 300);
        EXPECT_LT(time, 450);
        ASSERT_TRUE(Listed(light));
        int switchOffs = 0;
        bool wasOn = true;
        for (int step = 0; step < 2000; ++step) {
            StepEvent(light);
            const bool on = Listed(light);
            ASSERT_EQ(on, Var(light, VAR_lightCounter) <= stop) << "step " << step;
            if (wasOn && !on) ++switchOffs;
            wasOn = on;
        }
        EXPECT_GE(switchOffs, 3) << "it goes off once a cycle";
        EXPECT_EQ(Var(light, VAR_lightStop), stop) << "its limits stay";
        EXPECT_EQ(Var(light, VAR_lightTime), time);
    }
}

// The flickering light is off on exactly the steps whose draw from [0, 100) is at most 1.
TEST_F(LightSources, AFlickeringLightIsOffExactlyWhenItsDrawIsAtMostOne) {
    DrawNoPixels();
    StartInDark();
    CInstance* light = Make(obj::darkLightFlicking, 600, 400);
    int offSteps = 0;
    for (int seed = 0; seed < 3000; ++seed) {
        Call("random_set_seed", {Real(seed)});
        const double draw = Call("random_range", {Real(0), Real(100)});
        Call("random_set_seed", {Real(seed)});
        StepEvent(light);
        ASSERT_EQ(Listed(light), draw > 1 + 1e-5) << "draw " << draw;
        if (!Listed(light)) ++offSteps;
    }
    EXPECT_GT(offSteps, 10);
    EXPECT_LT(offSteps, 60);
}

// A candle re-registers at random scales in [0.89, 1) on every fifth step and nowhere between.
TEST_F(LightSources, ACandleFlickersOnEveryFifthStep) {
    DrawNoPixels();
    StartInDark();
    CInstance* candle = Make(obj::obj_candleLantern, 600, 400);
    EXPECT_EQ(Var(candle, VAR_Light_Xscale), 1);
    EXPECT_EQ(Get(candle, "image_index"), Var(candle, VAR_Color_Index));
    EXPECT_EQ(Var(candle, VAR_Light_Color), 158 + 197 * 256 + 197 * 65536);
    double scale = 1;
    for (int step = 1; step <= 50; ++step) {
        StepEvent(candle);
        const double now = Var(candle, VAR_Light_Xscale);
        if (step % 5 == 0) {
            EXPECT_GE(now, 0.89) << "step " << step;
            EXPECT_LT(now, 1) << "step " << step;
            EXPECT_NE(now, scale) << "step " << step;
        } else {
            EXPECT_EQ(now, scale) << "step " << step;
        }
        scale = now;
    }
}

// A destroyed candle leaves a slow garden wisp where it stood, on the wisp layer, and the garden
// room turns every candle into one before the room's first frame is over.
TEST_F(LightSources, CandlesBecomeWispsOnTheWispLayer) {
    DrawNoPixels();
    StartIn(kWispGarden);
    EXPECT_EQ(Count(obj::obj_candleLantern), 0) << "the room's candles are gone";
    const int placed = Count(obj::virvatuliCallerClockSlowGarden);
    EXPECT_EQ(placed, 4) << "one wisp for each candle of the room";
    const double wispLayer = Call("layer_get_id", {Text("virvatuliLayer")});
    CInstance* candle = Make(obj::obj_candleLantern, 333, 222);
    Call("instance_destroy", {Real(Get(candle, "id"))});
    ASSERT_EQ(Count(obj::virvatuliCallerClockSlowGarden), placed + 1);
    CInstance* wisp = nullptr;
    for (int i = 0; i < placed + 1; ++i) {
        CInstance* candidate = Instance_FindById(
            static_cast<int32_t>(Call("instance_find", {Real(obj::virvatuliCallerClockSlowGarden), Real(i)})));
        if (Get(candidate, "x") == 333 && Get(candidate, "y") == 222) wisp = candidate;
    }
    ASSERT_NE(wisp, nullptr);
    EXPECT_EQ(Get(wisp, "layer"), wispLayer);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// With the lantern on sprite 522 the darkness thins by 0.005 a step from 0.98 to 0.5 in 96 steps
// and holds there, while sound 35 rises by 0.0045 to 0.005 a step; another sprite brings back the
// room's darkness and pitch 1 in one step.
TEST_F(LightSources, TheLanternThinsTheDarkWorldsDarknessToHalf) {
    DrawNoPixels();
    StartInDark(kDarkWorld);
    const double original = Var(controller, VAR_originalValue);
    EXPECT_EQ(original, 0.94) << "the room's darkness";
    ASSERT_EQ(Count(obj::lntrnEffectDark), 1);
    SetVar(controller, VAR_Blackness_Value, 0.98);
    SetBuiltinOn(obj::lntrnEffectDark, BV_sprite_index, Real(kLanternOn));
    double pitch = 1;
    for (int step = 1; step <= 150; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        const double darkness = Var(controller, VAR_Blackness_Value);
        if (step < 96) EXPECT_NEAR(darkness, 0.98 - 0.005 * step, 1e-9) << "step " << step;
        if (step >= 96) EXPECT_NEAR(darkness, 0.5, 1e-5) << "step " << step;
        const double now = Call("audio_sound_get_pitch", {Real(kDarkSound)});
        if (step == 1) EXPECT_EQ(now, 1);
        if (step > 1 && step <= 96) {
            EXPECT_GE(now - pitch, 0.0045 - 1e-6) << "step " << step;
            EXPECT_LE(now - pitch, 0.005 + 1e-6) << "step " << step;
        }
        if (step > 96) EXPECT_EQ(now, pitch) << "the pitch holds with the darkness, step " << step;
        pitch = now;
    }
    EXPECT_GT(pitch, 1.4);
    SetBuiltinOn(obj::lntrnEffectDark, BV_sprite_index, Real(kLanternOff));
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(controller, VAR_Blackness_Value), original);
    EXPECT_EQ(Call("audio_sound_get_pitch", {Real(kDarkSound)}), 1);
    EXPECT_EQ(Var(Instance_Find(obj::darkWorldLightController), VAR_pitch), 1);
    // Held there: a change made meanwhile is undone on the next step.
    SetVar(controller, VAR_Blackness_Value, 0.2);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(controller, VAR_Blackness_Value), original);
}

// A room darkness already at or below half never fades, and the sound's pitch is left alone.
TEST_F(LightSources, ADarknessAtHalfOrBelowNeverFades) {
    DrawNoPixels();
    StartInDark(kDarkWorld);
    for (double darkness : {0.5, 0.3}) {
        Call("audio_sound_pitch", {Real(kDarkSound), Real(0.8)});
        SetVar(controller, VAR_Blackness_Value, darkness);
        SetBuiltinOn(obj::lntrnEffectDark, BV_sprite_index, Real(kLanternOn));
        ASSERT_FALSE(Step(10)) << Console();
        EXPECT_EQ(Var(controller, VAR_Blackness_Value), darkness);
        EXPECT_FLOAT_EQ(Call("audio_sound_get_pitch", {Real(kDarkSound)}), 0.8);
    }
}

// The dark world seen beside its blue lamp: darkness over the room, broken where the lamp shines
// and round the player's lantern.
TEST_F(LightSources, TheDarkWorldIsDarkButWhereItsLightsShine) {
    // Pixels only just before the picture, 60 frames after the settling's 153.
    StartInDrawingOnlyUpTo(kDarkWorld, 820, 330, {213}, kPictureWarmUp);
    ASSERT_FALSE(Step(60)) << Console();
    CInstance* lamp = Instance_Find(obj::darkLightBlue);
    ASSERT_NE(lamp, nullptr);
    const ScreenPicture screen = SaveScreen();
    ASSERT_FALSE(screen.Empty());
    // The view shows a quarter of the room at four times its size.
    const double camera = Call("view_get_camera", {Real(0)});
    const int lampX = static_cast<int>((Get(lamp, "x") - Call("camera_get_view_x", {Real(camera)})) * 4);
    // Lit pixels (what the lights show, well above the darkness's near black) in a square of the
    // screen.
    auto bright = [&](int x0, int y0, int side) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(screen.height, y0 + side); ++y) {
            for (int x = std::max(0, x0); x < std::min(screen.width, x0 + side); ++x) {
                const uint8_t* p = &screen.rgba[(size_t(y) * screen.width + x) * 4];
                n += p[0] + p[1] + p[2] > 3 * 40;
            }
        }
        return n;
    };
    EXPECT_EQ(bright(0, 0, 200), 0) << "the corner away from the lights is dark";
    // The lamp stands right of the player, beyond the lantern's reach.
    ASSERT_GT(lampX, 800);
    EXPECT_GT(bright(900, 0, 380), 120 * 120 / 4) << "the lamp lights its patch";
    EXPECT_GT(bright(640 - 60, 360 - 60, 120), 120 * 120 / 8) << "the lantern lights the player's surroundings";
    ExpectScreenMatches("dark_world_lights.png");
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
