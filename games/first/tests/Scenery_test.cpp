// test-runs: parts
// Scenery that builds itself or moves on its own: the spawners and the creeping bird poles, the clock
// swarm, the dark poles' lights, the water stream's cycle and the pictures drawn in the GUI layer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "Files/Graphics/Surface.h"
#include "Files/Image/Bitmap.h"
#include "Files/Image/Image.h"
#include "games/first/testing/SceneryFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

// ---- spawners and scenery ---------------------------------------------------------------------

struct SpawnCase {
    const char* name;
    int room, spawner, first, second;
    const char *firstLayer, *secondLayer;
};

class Spawner : public Scenery, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(Spawner, CreatesItsPairAtItsPositionOnTheNamedLayers) {
    DrawNoPixels();
    const SpawnCase& c = GetParam();
    StartIn(c.room, 640, 360);
    const int firstBefore = Count(c.first), secondBefore = Count(c.second);
    Make(c.spawner, 333, 222);
    ASSERT_EQ(Count(c.first), firstBefore + 1);
    ASSERT_EQ(Count(c.second), secondBefore + 1);
    struct Made {
        int object;
        const char* layer;
    };
    for (Made m : {Made{c.first, c.firstLayer}, Made{c.second, c.secondLayer}}) {
        CInstance* made =
            Instance_FindById(static_cast<int32_t>(Call("instance_find", {Real(m.object), Real(Count(m.object) - 1)})));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Get(made, "x"), 333);
        EXPECT_EQ(Get(made, "y"), 222);
        EXPECT_EQ(Get(made, "layer"), Call("layer_get_id", {Text(m.layer)})) << m.layer;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Spawner,
                         ::testing::Values(SpawnCase{"Totem", kCastleGarden, obj::totemSpawner, obj::gardenTotem,
                                                     obj::gardenTotemOverlay, "decorations1", "overlay1"},
                                           SpawnCase{"BirdPole", kEastWater, obj::birdPoleSpawner,
                                                     obj::elmnt_birdPoleUpper, obj::elmnt_birdPoleLower,
                                                     "birdPoleUppers", "birdPoleLowers"}),
                         [](const ::testing::TestParamInfo<SpawnCase>& info) { return std::string(info.param.name); });

// A pole creeps 0.005 a step while its position is out of view; the view's edges count as inside.
TEST_F(Scenery, BirdPolesCreepOnlyWhileOutOfView) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    SetView(400, 300);
    struct Pole {
        int object;
        double x;
        double moved;
    };
    for (Pole p : {Pole{obj::elmnt_birdPoleUpper, 656, 0}, Pole{obj::elmnt_birdPoleLower, 657, 1},
                   Pole{obj::elmnt_birdPoleUpper, 400, 0}}) {
        CInstance* pole = Make(p.object, p.x, 350);
        for (int i = 0; i < 200; ++i) Instance_PerformEvent(pole, pole, EVENT_STEP, 0);
        EXPECT_NEAR(Get(pole, "x"), p.x + p.moved, 2e-3) << p.x << " (single precision)";
    }
}

// The swarm turns to 225 degrees 360 steps after its creation and back every 180 steps after.
TEST_F(Scenery, TheClockSwarmZigzagsDownTheRoom) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    CInstance* swarm = Make(obj::clockSwarm, 300, 100);
    EXPECT_EQ(Get(swarm, "direction"), 315);
    EXPECT_EQ(Get(swarm, "speed"), 1);
    // A frame's alarm pass counts down an alarm set earlier in the same pass, so each turn may come
    // one frame early: the window is two frames wide.
    ASSERT_FALSE(Step(358)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 315);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 225) << "about step 360";
    ASSERT_FALSE(Step(177)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 225);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 315) << "about 180 steps later";
}

// Each dark pole puts a light 3 right and 4 below it on "lights" and scales every such light.
TEST_F(Scenery, DarkPolesScaleEveryFlickeringLight) {
    DrawNoPixels();
    StartIn(kDarkWorldBus, 640, 360);
    const int before = Count(obj::darkLightFlicking);
    Make(obj::elmnt_darkPole, 100, 200);
    Make(obj::elmnt_darkPole, 300, 200);
    ASSERT_EQ(Count(obj::darkLightFlicking), before + 2);
    for (int i = 0; i < Count(obj::darkLightFlicking); ++i) {
        CInstance* light =
            Instance_FindById(static_cast<int32_t>(Call("instance_find", {Real(obj::darkLightFlicking), Real(i)})));
        ASSERT_NE(light, nullptr);
        EXPECT_NEAR(Get(light, "image_xscale"), 0.1416667, 1e-6);
        EXPECT_NEAR(Get(light, "image_yscale"), 0.2349624, 1e-6);
        EXPECT_EQ(Get(light, "layer"), Call("layer_get_id", {Text("lights")}));
    }
    CInstance* last = Instance_FindById(static_cast<int32_t>(
        Call("instance_find", {Real(obj::darkLightFlicking), Real(Count(obj::darkLightFlicking) - 1)})));
    EXPECT_EQ(Get(last, "x"), 303);
    EXPECT_EQ(Get(last, "y"), 204);
}

// Steps 1 to 14 of the cycle show the first picture, 15 to 30 the second, then it starts over.
TEST_F(Scenery, TheWaterStreamShowsItsPicturesFor14And16Steps) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    CInstance* stream = Make(obj::rainMoonWaterStream, 300, 300);
    for (int step = 1; step <= 61; ++step) {
        Instance_PerformEvent(stream, stream, EVENT_STEP, 0);
        const int inCycle = (step - 1) % 30 + 1;
        ASSERT_EQ(Get(stream, "sprite_index"), inCycle < 15 ? 291 : 292) << "step " << step;
        if (inCycle == 30) ASSERT_EQ(Var(stream, VAR_spriteCounter), 0);
    }
}

// The castle's two pictures lie at fixed GUI rectangles, the sea cliff at the product of its
// position and the view's.
TEST_F(Scenery, TheGuiPicturesStandWhereTheirRectanglesSay) {
    StartInDrawingOnlyUpTo(kStaircaseHallway, 640, 360, {155}, kPictureWarmUp);  // pictures at frames 154 and 155
    ASSERT_EQ(Count(obj::castleDraw), 1);
    CInstance* cliff = Make(obj::seaCliff, 2, 3);
    ASSERT_FALSE(Step(1)) << Console();
    const double vx = ViewX(), vy = ViewY();
    const ScreenPicture screen = SaveScreen();
    const int width = screen.width, height = screen.height;
    ASSERT_FALSE(screen.Empty());
    const double gx = width / Call("display_get_gui_width", {}), gy = height / Call("display_get_gui_height", {});
    // Sprite 66 is a disk of red 64, green 96, blue 192 stretched over (0, 200) 2048 x 100.
    EXPECT_GT(screen.CountColour(int(600 * gx), int(240 * gy), 4, 4, 64, 96, 192), 8) << "the stretched disk";
    EXPECT_EQ(screen.CountColour(int(600 * gx), int(320 * gy), 4, 4, 64, 96, 192), 0) << "below it";
    // Sprite 197 is a frame of red 64, green 192, blue 192 over (1023, -100) 285 x 260.
    EXPECT_GT(screen.CountColour(int(1023 * gx), int(60 * gy), 2, 4, 64, 192, 192), 0) << "its left side";
    // Sprite 195 is a block of red 192, green 192, blue 64, drawn 16 x 16 at (2 vx, 3 vy).
    const int cx = int(2 * vx * gx), cy = int(3 * vy * gy);
    if (cx + 16 < width && cy + 16 < height) {
        EXPECT_GT(screen.CountColour(cx, cy, int(16 * gx), int(16 * gy), 192, 192, 64), 0) << "the cliff";
    }
    Set(cliff, "x", 0);
    Set(cliff, "y", 0);
    ASSERT_FALSE(Step(1)) << Console();
    const ScreenPicture again = SaveScreen();
    EXPECT_GT(again.CountColour(0, 0, int(16 * gx), int(16 * gy), 192, 192, 64), 0) << "at the GUI origin";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
