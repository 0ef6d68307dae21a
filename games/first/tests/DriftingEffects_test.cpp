// test-runs: parts
// Layers and pictures that change with time or chase the player: the drifting mist and sky-city
// layers and their resets, the electric backgrounds' tint and pulse, the skies that chase the
// player, and the drifting backgrounds and water ripples.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"
#include "games/first/tests/ParallaxFixture.h"

using namespace firstgame;

namespace {

// ---- drifting and pulsing ---------------------------------------------------------------------

// mist0speed runs -0.1, 0.15, 0.4, ... and passes 2012 on the 8049th step (2012.15), when it is 0.
TEST_F(Parallax, TheMistDriftStartsOverOnItsStep8049) {
    DrawNoPixels();
    StartIn(kCastleGate, 640, 360);
    SetMainView(40, 0);
    CInstance* mist = Make(obj::mistParallax, 0, 0);
    RunStep(mist);
    EXPECT_NEAR(LayerX("mist0"), Single(40 * -0.25 - 0.1), 1e-4);
    EXPECT_NEAR(LayerX("mist1"), Single(40 * 0.1 + 0.1), 1e-4);
    EXPECT_NEAR(LayerX("mist2"), Single(40 * 0.05 + 0.05), 1e-4);
    RunStep(mist, 8047);
    EXPECT_NEAR(Var(mist, VAR_mist0speed), 2011.9, 1e-6) << "after 8048 steps";
    RunStep(mist);
    EXPECT_EQ(Var(mist, VAR_mist0speed), 0) << "the 8049th step";
    RunStep(mist);
    EXPECT_NEAR(Var(mist, VAR_mist0speed), 0.25, 1e-9);
}

// back2speed goes back to 0 on the 427th step; that step still draws the drift 63.9 (twice), the
// next none, so the sky jumps back 127.8 pixels.
TEST_F(Parallax, TheSkyCitysSkyJumpsBackOnStep427) {
    DrawNoPixels();
    StartIn(kSkyCity, 640, 360);
    SetMainView(0, 0);
    CInstance* sky = Make(obj::skyCityParallax, 0, 0);
    RunStep(sky);
    struct At {
        const char* layer;
        double x, y;
    };
    for (At at :
         {At{"clouds2", 890, 780}, At{"clouds3", -1200, -540}, At{"cloudMist3", 923, 687}, At{"cloudMist1", 348, -687},
          At{"ligthBackground", 0, 0}, At{"skyBackground_1", 0, 0}, At{"clouds1", 0, 0}, At{"cloudMist2", 0, 0}}) {
        EXPECT_EQ(LayerX(at.layer), at.x) << at.layer;
        EXPECT_EQ(LayerY(at.layer), at.y) << at.layer;
    }
    RunStep(sky, 425);
    EXPECT_NEAR(Var(sky, VAR_back2speed), 63.9, 1e-6) << "after 426 steps";
    RunStep(sky);
    EXPECT_EQ(Var(sky, VAR_back2speed), 0) << "the 427th step";
    const double before = LayerX("skyBackground_1");
    EXPECT_NEAR(before, 127.8, 1e-3);
    RunStep(sky);
    EXPECT_NEAR(before - LayerX("skyBackground_1"), 127.8, 1e-3);
}

// Black at direction 0, grey at 90; scales exactly 0.1 while the pulse is 0, then shrinking.
TEST_F(Parallax, TheElectricBackgroundsBlendWithTheSwingAndPulse) {
    DrawNoPixels();
    StartIn(kElectricWorld, 640, 360);
    CInstance* electric = Instance_Find(obj::electricParallax);
    ASSERT_NE(electric, nullptr);
    const double e0 = Call("layer_background_get_id", {Text("cyberBackground")});
    const double e1 = Call("layer_background_get_id", {Text("cyberBackground1")});
    ASSERT_GE(e0, 0);
    ASSERT_GE(e1, 0);
    Set(electric, "direction", 0);
    SetVar(electric, VAR_pulsation, 0);
    RunStep(electric);
    for (double e : {e0, e1}) {
        EXPECT_EQ(Call("layer_background_get_blend", {Real(e)}), 0) << "black";
        EXPECT_EQ(Call("layer_background_get_xscale", {Real(e)}), Single(0.1));
        EXPECT_EQ(Call("layer_background_get_yscale", {Real(e)}), Single(0.1));
    }
    EXPECT_LT(Var(electric, VAR_pulsation), 0);
    EXPECT_NEAR(Get(electric, "direction"), 0.1, 1e-6);
    Set(electric, "direction", 90);
    SetVar(electric, VAR_pulsation, -0.04);
    RunStep(electric);
    EXPECT_EQ(Call("layer_background_get_blend", {Real(e0)}),
              Call("merge_color", {Real(12632256), Real(0), Real(std::fabs(std::cos(M_PI / 2)))}));
    const double xs = Call("layer_background_get_xscale", {Real(e0)});
    EXPECT_GE(xs, Single(0.1 - 0.04 * 0.492) - 1e-6);
    EXPECT_LE(xs, Single(0.1 - 0.04 * 0.473) + 1e-6);
    // At -0.05 the pulse starts again from 0.
    SetVar(electric, VAR_pulsation, -0.05);
    RunStep(electric);
    EXPECT_EQ(Var(electric, VAR_pulsation), 0);
}

// The room scales its backdrops to a tenth and less, the front two shrinking further with the pulse;
// each picture still repeats only a few times across the view at the smallest of those scales, so
// a frame draws a few quads a layer, not thousands a few pixels wide.
TEST_F(Parallax, TheElectricBackdropsCoverTheViewInAFewQuadsAtTheirSmallestScale) {
    DrawNoPixels();
    StartIn(kElectricWorld, 640, 360);
    CInstance* electric = Instance_Find(obj::electricParallax);
    ASSERT_NE(electric, nullptr);
    SetVar(electric, VAR_pulsation, -0.0499);  // the pulse at its deepest: the front two at their smallest
    RunStep(electric);
    const double camera = Camera();
    const double viewWidth = Call("camera_get_view_width", {Real(camera)});
    const double viewHeight = Call("camera_get_view_height", {Real(camera)});
    ASSERT_GT(viewWidth, 0);
    ASSERT_GT(viewHeight, 0);
    for (const char* layer : {"cyberBackground", "cyberBackground1", "computerBackground", "skyBackground"}) {
        const double element = Call("layer_background_get_id", {Text(layer)});
        ASSERT_GE(element, 0) << layer;
        const double sprite = Call("layer_background_get_sprite", {Real(element)});
        const double xscale = Call("layer_background_get_xscale", {Real(element)});
        const double yscale = Call("layer_background_get_yscale", {Real(element)});
        EXPECT_LE(xscale, 0.1 + 1e-6) << layer;
        const double tileWidth = Call("sprite_get_width", {Real(sprite)}) * xscale;
        const double tileHeight = Call("sprite_get_height", {Real(sprite)}) * yscale;
        ASSERT_GT(tileWidth, 0) << layer;
        ASSERT_GT(tileHeight, 0) << layer;
        // The tiles that touch the view, wherever the layer's offset puts them.
        const double tiles = (std::ceil(viewWidth / tileWidth) + 1) * (std::ceil(viewHeight / tileHeight) + 1);
        EXPECT_LE(tiles, 64) << layer << ": tiles of " << tileWidth << " x " << tileHeight;
    }
}

// ---- skies that chase the player ------------------------------------------------------------

// The reflection settles on the player on its second step within 0.1, stays while the player is
// within 5 pixels, and follows again beyond.
TEST_F(Parallax, TheClockSkyReflectionSettlesOnThePlayerAndMovesAgainBeyond5Px) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    SetMainView(512, 264);
    CInstance* sky = Make(obj::effect_clockSkyReflection, 0, 0);
    EXPECT_EQ(Get(sky, "x"), 630);
    EXPECT_EQ(Get(sky, "y"), 350);
    Set(sky, "x", 640.05);
    Set(sky, "y", 360);
    RunStep(sky);
    EXPECT_EQ(Var(sky, VAR_moveToVelmari), 1);
    EXPECT_NE(Get(sky, "x"), 640) << "not settled after one step";
    RunStep(sky);
    EXPECT_EQ(Get(sky, "x"), 640) << "settled on the second";
    EXPECT_EQ(Get(sky, "y"), 360);
    EXPECT_EQ(Get(sky, "speed"), 0);
    EXPECT_EQ(Var(sky, VAR_moveToPoint), 0);
    PlacePlayer(643, 360);
    RunStep(sky);
    EXPECT_EQ(Get(sky, "speed"), 0) << "3 pixels away: it stays";
    PlacePlayer(660, 360);
    RunStep(sky);
    EXPECT_EQ(Var(sky, VAR_moveToPoint), 1);
    RunStep(sky);
    EXPECT_GT(Get(sky, "speed"), 0) << "20 pixels away: it follows";
    EXPECT_EQ(Var(sky, VAR_mySpeed), 0.7) << "20 to below 30";
}

// A leader whose origin is out of the view steers at 50 on its next step; a rain sky more than 5
// pixels off stops while no arrow is held.
TEST_F(Parallax, ALeaderOutOfTheViewRacesAt50) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    SetMainView(512, 264);
    // The player held still, and one frame for the arrow to count as held.
    firstgame::Global(VAR_still) = Real(1);
    KeyDown(kRight);
    ASSERT_FALSE(Step(1)) << Console();
    for (int leader : {obj::effect_rainSky, obj::effect_clockSkyReflection}) {
        CInstance* sky = Make(leader, 0, 0);
        Set(sky, "x", 300);
        Set(sky, "y", 360);
        RunStep(sky);
        EXPECT_EQ(Var(sky, VAR_mySpeed), 50) << leader;
        RunStep(sky);
        EXPECT_EQ(Get(sky, "speed"), 50) << leader;
    }
    KeyUp(kRight);
    CInstance* rain = Instance_Find(obj::effect_rainSky);
    Set(rain, "x", 600);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(rain, "speed"), 0) << "no arrow held: it stops";
    EXPECT_EQ(Get(rain, "x"), 600);
    EXPECT_EQ(Var(rain, VAR_moveToPoint), 0);
}

// Followers copy their leader's position.
TEST_F(Parallax, FollowersStandOnTheirLeader) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    CInstance* rain = Make(obj::effect_rainSky, 0, 0);
    CInstance* clock = Make(obj::effect_clockSkyReflection, 0, 0);
    Set(rain, "x", 111);
    Set(rain, "y", 222);
    Set(clock, "x", 333);
    Set(clock, "y", 444);
    struct Follower {
        int object;
        double x, y;
    };
    for (Follower f : {Follower{obj::rainSkyLight, 111, 222}, Follower{obj::effect_rainSkyReflection, 111, 222},
                       Follower{obj::clockSkyLight, 333, 444}}) {
        CInstance* follower = Make(f.object, 0, 0);
        RunStep(follower);
        EXPECT_EQ(Get(follower, "x"), f.x) << f.object;
        EXPECT_EQ(Get(follower, "y"), f.y) << f.object;
    }
}

// ---- drifting backgrounds and water -----------------------------------------------------------

TEST_F(Parallax, TheClockBackgroundDriftsWrapsAndChimesOnce) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    CInstance* background = Make(obj::clockBackground, 100, 100);
    RunStep(background);
    EXPECT_EQ(Get(background, "x"), 100.5);
    EXPECT_EQ(Get(background, "y"), 100.5);
    Set(background, "x", 1280 + 30);
    Instance_PerformEvent(background, background, EVENT_STEP, 1);
    EXPECT_LT(Get(background, "x"), 1280) << "wrapped to the left side";
    Collide(background, obj::object_check);
    Collide(background, obj::object_check);
    EXPECT_EQ(Playing(65), 1) << "one voice however long the contact";
}

TEST_F(Parallax, TheLoopMistStartsOverFromTheFurthestPuddle) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    CInstance* mist = Make(obj::loopMist, 1300, 300);
    RunStep(mist);
    EXPECT_EQ(Get(mist, "x"), 1310);
    Instance_PerformEvent(mist, mist, EVENT_OTHER, 0);
    EXPECT_EQ(Get(mist, "x"), -2016) << "no puddle: noone less 2012";
    CInstance* puddle = Make(obj::posterPuddle, 100, 100);
    Instance_PerformEvent(mist, mist, EVENT_OTHER, 0);
    EXPECT_EQ(Get(mist, "x"), Get(puddle, "id") - 2012);
}

// The underground clouds drift 1.7 a step while camera 0 stands right of x 1.5; the sky trails the
// walking player by 0.75.
TEST_F(Parallax, TheUndergroundSkyAndCloudsDrift) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    CInstance* clouds = Make(obj::underGroundSkyClouds, 500, 50);
    struct At {
        double cameraX, moved;
    };
    for (At at : {At{1.5, 0}, At{1.6, -1.7}, At{200, -1.7}}) {
        Set(clouds, "x", 500);
        SetMainView(at.cameraX, 0);
        RunStep(clouds);
        EXPECT_NEAR(Get(clouds, "x"), 500 + at.moved, 1e-3) << "camera at " << at.cameraX;
    }
    firstgame::Global(VAR_still) = Real(1);
    KeyDown(kRight);
    ASSERT_FALSE(Step(1)) << Console();
    CInstance* sky = Make(obj::underGroundSky, 600, 50);
    RunStep(sky, 4);
    EXPECT_EQ(Get(sky, "x"), 603) << "behind the player, walking right";
    KeyUp(kRight);
}

// The ripple fades frame by frame by its table, and hides while the drip sound plays.
TEST_F(Parallax, TheApartmentRippleFollowsItsAlphaTable) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    CInstance* wave = Make(obj::apartWaterWave, 300, 300);
    EXPECT_EQ(Get(wave, "visible"), 0);
    struct Fade {
        double low, high;
    };
    const Fade fades[] = {{1, 1},       {0.95, 0.97}, {0.88, 0.93}, {0.8, 0.85}, {0.75, 0.78}, {0.68, 0.73},
                          {0.62, 0.66}, {0.55, 0.6},  {0.25, 0.3},  {0.05, 0.1}, {0.01, 0.015}};
    SetVar(wave, VAR_waterDrip, 1);
    for (int frame = 0; frame <= 10; ++frame) {
        Set(wave, "image_index", frame);
        RunStep(wave);
        EXPECT_EQ(Get(wave, "visible"), 1);
        EXPECT_GE(Get(wave, "image_alpha"), fades[frame].low - 1e-6) << frame;
        EXPECT_LE(Get(wave, "image_alpha"), fades[frame].high + 1e-6) << frame;
    }
    const double kept = Get(wave, "image_alpha");
    Set(wave, "image_index", 4.5);
    RunStep(wave);
    EXPECT_EQ(Get(wave, "image_alpha"), kept) << "between frames the last alpha stays";
    Call("audio_play_sound", {Real(26), Real(100), Real(0)});
    RunStep(wave);
    EXPECT_EQ(Get(wave, "visible"), 0) << "hidden while the drip sounds";
    Instance_PerformEvent(wave, wave, EVENT_OTHER, 7);
    EXPECT_EQ(Var(wave, VAR_waterDrip), 0);
    EXPECT_EQ(Get(wave, "image_alpha"), 1);
}

}  // namespace
