// test-runs: parts
// Rooms that wrap at their edges: every instance and the view pushed together away from a near
// edge, the layer scripts that push one layer each, the field background's scripts in turn, and the
// castle field's parallax written last in the step.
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

// ---- wrapping ---------------------------------------------------------------------------------

// The closed room is 1280 x 800 and its view 256 x 192.
struct WrapCase {
    const char* name;
    double viewX, viewY, viewWidth;
    double shiftX, shiftY;
};

class Wrap : public Scenery, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, EveryInstanceAndTheViewMoveTogetherAwayFromANearEdge) {
    DrawNoPixels();
    const WrapCase& c = GetParam();
    StartIn(kClosedRoom, 640, 360);
    SetViewSize(c.viewWidth, 192);
    SetView(c.viewX, c.viewY);
    CInstance* at50 = Make(obj::element_biological, 50, 400);
    CInstance* at80 = Make(obj::element_biological, 80, 60);
    CInstance* at1200 = Make(obj::element_biological, 1200, 780);
    CInstance* at1250 = Make(obj::element_biological, 1250, 650);
    CInstance* caller = Make(obj::InfiniteRoom, 640, 360);
    const double playerX = Get(Player(), "x"), playerY = Get(Player(), "y");

    zsl_Object_InfiniteRoom_Step_0(caller, caller);

    EXPECT_EQ(ViewX(), c.viewX + c.shiftX);
    EXPECT_EQ(ViewY(), c.viewY + c.shiftY);
    EXPECT_EQ(Get(Player(), "x"), playerX + c.shiftX) << "the player moves with the room";
    EXPECT_EQ(Get(Player(), "y"), playerY + c.shiftY);
    EXPECT_EQ(Get(caller, "x"), 640 + c.shiftX) << "the caller too";
    if (c.shiftX < 0) {
        EXPECT_EQ(Get(at50, "x"), 1280 - 30) << "pushed past the left edge, in again from the right";
        EXPECT_EQ(Get(at80, "x"), 0) << "exactly on the edge stays";
    } else if (c.shiftX > 0) {
        EXPECT_EQ(Get(at1200, "x"), 1280) << "landing exactly on the room's width stays";
        EXPECT_EQ(Get(at1250, "x"), 50);
    } else {
        EXPECT_EQ(Get(at50, "x"), 50);
        EXPECT_EQ(Get(at1250, "x"), 1250);
    }
    if (c.shiftY < 0) {
        EXPECT_EQ(Get(at80, "y"), 800 - 20) << "60 - 80, in again from the bottom";
    } else if (c.shiftY > 0) {
        EXPECT_EQ(Get(at1200, "y"), 60) << "780 + 80 - 800";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Wrap,
                         ::testing::Values(WrapCase{"RightEdge79Inside", 945, 300, 256, -80, 0},
                                           WrapCase{"RightEdgeExactly80Inside", 944, 300, 256, 0, 0},
                                           WrapCase{"RightEdge40BeyondTheRoom", 1064, 300, 256, -80, 0},
                                           WrapCase{"LeftEdge79In", 79, 300, 256, 80, 0},
                                           WrapCase{"LeftEdgeExactly80In", 80, 300, 256, 0, 0},
                                           WrapCase{"BottomEdge79Inside", 500, 529, 256, 0, -80},
                                           WrapCase{"TopEdge50In", 500, 50, 256, 0, 80},
                                           WrapCase{"BothAxesInOneCall", 945, 529, 256, -80, -80},
                                           WrapCase{"NearBothSidesOnlyTheRightEdgeCounts", 40, 300, 1200, -80, 0}),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// Each layer script moves only its own layer, in the castle field (2560 x 1920), and the view with it.
struct LayerScriptCase {
    const char* layer;
    ScriptBody script;
};

class LayerWrap : public Scenery, public ::testing::WithParamInterface<LayerScriptCase> {};

TEST_P(LayerWrap, TheScriptsLayerAndTheViewMoveAwayFromANearEdge) {
    DrawNoPixels();
    const LayerScriptCase& c = GetParam();
    StartIn(kCastleField, 1280, 960);
    CInstance* caller = Make(obj::element_biological, 1280, 960);
    const char* const layers[] = {"Backgrounds_1", "Backgrounds_2", "Backgrounds_3", "Backgrounds_4",
                                  "castleFieldGround"};
    for (const char* layer : layers) SetLayer(layer, 30, 1900);
    // Right edge 79 px inside, bottom edge 79 px inside: both offsets go down by 80.
    SetView(2560 - 79 - 256, 1920 - 79 - 192);
    RunScript(c.script, caller);
    EXPECT_EQ(ViewX(), 2560 - 79 - 256 - 80);
    EXPECT_EQ(ViewY(), 1920 - 79 - 192 - 80);
    for (const char* layer : layers) {
        const bool mine = std::string(layer) == c.layer;
        EXPECT_EQ(LayerX(layer), mine ? 30 - 80 + 2560 : 30) << layer << ": below 0 comes back a room width on";
        EXPECT_EQ(LayerY(layer), mine ? 1900 - 80 : 1900) << layer;
    }
    EXPECT_EQ(Get(caller, "x"), 1280) << "instances stay";
    // Exactly 80 inside: nothing moves.
    SetView(2560 - 80 - 256, 1920 - 80 - 192);
    RunScript(c.script, caller);
    EXPECT_EQ(ViewX(), 2560 - 80 - 256);
    EXPECT_EQ(ViewY(), 1920 - 80 - 192);
    // The left and top edges: up by 80, above the room's size back by it.
    SetLayer(c.layer, 2500, 1900);
    SetView(10, 10);
    RunScript(c.script, caller);
    EXPECT_EQ(LayerX(c.layer), 2500 + 80 - 2560);
    EXPECT_EQ(LayerY(c.layer), 1900 + 80 - 1920);
    EXPECT_EQ(ViewX(), 90);
    EXPECT_EQ(ViewY(), 90);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LayerWrap,
                         ::testing::Values(LayerScriptCase{"Backgrounds_1", zsl_Script_skarvel_roomBackBase},
                                           LayerScriptCase{"Backgrounds_1", zsl_Script_skarvel_roomBackCastleField},
                                           LayerScriptCase{"Backgrounds_2", zsl_Script_skarvel_roomBack2CastleField},
                                           LayerScriptCase{"Backgrounds_3", zsl_Script_skarvel_roomBack3CastleField},
                                           LayerScriptCase{"Backgrounds_4", zsl_Script_skarvel_roomBack4CastleField},
                                           LayerScriptCase{"castleFieldGround", zsl_Script_skarvel_groundCastleField}));

// The field background's five scripts run in turn, each on the view the one before left: only the
// first finds the view within the margin.
TEST_F(Scenery, TheFieldBackgroundMovesOnlyTheFirstLayerWhenTheViewIs40PxFromTheRightEdge) {
    DrawNoPixels();
    StartIn(kCastleField, 1280, 960);
    CInstance* background = Make(obj::InfiniteRoomFieldBackground, 0, 0);
    const char* const layers[] = {"Backgrounds_1", "Backgrounds_2", "Backgrounds_3", "Backgrounds_4",
                                  "castleFieldGround"};
    for (const char* layer : layers) SetLayer(layer, 500, 500);
    SetView(2560 - 40 - 256, 900);
    zsl_Object_InfiniteRoomFieldBackground_Step_0(background, background);
    EXPECT_EQ(ViewX(), 2560 - 40 - 256 - 80);
    EXPECT_EQ(LayerX("Backgrounds_1"), 420);
    for (const char* layer : {"Backgrounds_2", "Backgrounds_3", "Backgrounds_4", "castleFieldGround"}) {
        EXPECT_EQ(LayerX(layer), 500) << layer;
    }
}

// In the castle field the room wraps first and the parallax is set last in the step, so the four
// layers the wrap scripts share with it show the parallax of the view after the wrap.
TEST_F(Scenery, TheCastleFieldsParallaxIsTheLastWriterAfterAWrap) {
    DrawNoPixels();
    StartIn(kCastleField, 2392, 896);
    SetView(2560 - 40 - 256, 800);
    const double playerX = Get(Player(), "x");
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Get(Player(), "x"), playerX - 80) << "the room wrapped in this step";
    const double vx = 2560 - 40 - 256 - 80, vy = 800;
    const char* const names[] = {"Backgrounds_1", "Backgrounds_2", "Backgrounds_3", "Backgrounds_4", "Backgrounds_5",
                                 "Backgrounds_6", "Backgrounds_7", "Backgrounds_8", "Backgrounds_9"};
    for (int i = 0; i < 9; ++i) {
        const double f = (9 - i) / 10.0;
        EXPECT_NEAR(LayerX(names[i]), vx * f, 0.01) << names[i];
        EXPECT_NEAR(LayerY(names[i]), vy * f, 0.01) << names[i];
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// An instance of the dark world's controller changes nothing.
TEST_F(Scenery, TheDarkWorldControllerShiftsNothing) {
    DrawNoPixels();
    StartIn(kClosedRoom, 640, 360);
    SetView(945, 449);
    CInstance* controller = Make(obj::InfiniteRoom_darkWorld, 30, 30);
    Instance_PerformEvent(controller, controller, EVENT_STEP, 0);
    EXPECT_EQ(ViewX(), 945);
    EXPECT_EQ(Get(controller, "x"), 30);
}

}  // namespace
