// The scenery of the worlds: rooms that wrap at their edges with their layers, the castle pieces
// that drift with the arrow keys, the interior wall's strip read back from its surface, the
// spawners and the creeping bird poles, the water stream's cycle and the pictures drawn over the
// room in the GUI layer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "Files/Graphics/Surface.h"
#include "Files/Sprite/Bitmap.h"
#include "Files/Sprite/Image.h"
#include "games/first/testing/WorldFixture.h"

using namespace firstgame;

namespace {

constexpr int kClosedRoom = 29, kCastleHallway = 35, kStaircaseHallway = 36, kCastleGarden = 38, kCastleField = 41;
constexpr int kEastWater = 82, kDarkWorldBus = 17;
constexpr int kLeft = 37, kRight = 39;

using ScriptBody = ScriptValue* (*)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**);

class Scenery : public FirstWorldTest {
protected:
    double Camera() { return Global(VAR_cam); }
    void SetView(double x, double y) { Call("camera_set_view_pos", {Real(Camera()), Real(x), Real(y)}); }
    void SetViewSize(double w, double h) { Call("camera_set_view_size", {Real(Camera()), Real(w), Real(h)}); }
    double ViewX() { return Call("camera_get_view_x", {Real(Camera())}); }
    double ViewY() { return Call("camera_get_view_y", {Real(Camera())}); }
    static double LayerX(const char* layer) { return Call("layer_get_x", {Text(layer)}); }
    static double LayerY(const char* layer) { return Call("layer_get_y", {Text(layer)}); }
    static void SetLayer(const char* layer, double x, double y) {
        Call("layer_x", {Text(layer), Real(x)});
        Call("layer_y", {Text(layer), Real(y)});
    }
    static void RunScript(ScriptBody script, CInstance* self) {
        Local ignored;
        script(self, self, &ignored, 0, nullptr);
    }

    // A surface's pixels, rows top first; empty when it cannot be read.
    static std::vector<uint32_t> SurfacePixels(int surface, int width, int height) {
        std::unique_ptr<TBitmap> bitmap(Surface_GetPixels(surface, 0, 0, width, height));
        std::vector<uint32_t> pixels;
        if (!bitmap) return pixels;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = nullptr;
            bitmap->GetScanLine(y, &row, nullptr);
            const uint32_t* words = reinterpret_cast<const uint32_t*>(row);
            pixels.insert(pixels.end(), words, words + width);
        }
        return pixels;
    }
    static int Opaque(const std::vector<uint32_t>& pixels) {
        int n = 0;
        for (uint32_t p : pixels) n += (p >> 24) != 0;
        return n;
    }

    // The screen of the last frame as RGBA rows.
    std::vector<uint8_t> Screen(int& width, int& height) {
        CallBuiltin("screen_save", {Text("scenery.png")});
        const std::filesystem::path saved = m_dir / "save" / "FirstGame" / "scenery.png";
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint8_t* pixels = Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &width, &height, false);
        if (!pixels) return {};
        std::vector<uint8_t> rgba(pixels, pixels + size_t(width) * size_t(height) * 4);
        Image_ReleasePNG();
        return rgba;
    }
    // Pixels of one colour in a screen rectangle.
    static int CountColour(const std::vector<uint8_t>& rgba, int width, int x0, int y0, int w, int h, int r, int g,
                           int b) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                if (std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2) ++n;
            }
        }
        return n;
    }
};

// ---- wrapping ---------------------------------------------------------------------------------

// The closed room is 1280 x 720 and its view 256 x 192.
struct WrapCase {
    const char* name;
    double viewX, viewY, viewWidth;
    double shiftX, shiftY;
};

class Wrap : public Scenery, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, EveryInstanceAndTheViewMoveTogetherAwayFromANearEdge) {
    const WrapCase& c = GetParam();
    StartIn(kClosedRoom, 640, 360);
    SetViewSize(c.viewWidth, 192);
    SetView(c.viewX, c.viewY);
    CInstance* at50 = Make(obj::element_biological, 50, 400);
    CInstance* at80 = Make(obj::element_biological, 80, 60);
    CInstance* at1200 = Make(obj::element_biological, 1200, 700);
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
        EXPECT_EQ(Get(at80, "y"), 720 - 20) << "60 - 80, in again from the bottom";
    } else if (c.shiftY > 0) {
        EXPECT_EQ(Get(at1200, "y"), 60) << "700 + 80 - 720";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Wrap,
                         ::testing::Values(WrapCase{"RightEdge79Inside", 945, 300, 256, -80, 0},
                                           WrapCase{"RightEdgeExactly80Inside", 944, 300, 256, 0, 0},
                                           WrapCase{"RightEdge40BeyondTheRoom", 1064, 300, 256, -80, 0},
                                           WrapCase{"LeftEdge79In", 79, 300, 256, 80, 0},
                                           WrapCase{"LeftEdgeExactly80In", 80, 300, 256, 0, 0},
                                           WrapCase{"BottomEdge79Inside", 500, 449, 256, 0, -80},
                                           WrapCase{"TopEdge50In", 500, 50, 256, 0, 80},
                                           WrapCase{"BothAxesInOneCall", 945, 449, 256, -80, -80},
                                           WrapCase{"NearBothSidesOnlyTheRightEdgeCounts", 40, 300, 1200, -80, 0}),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// Each layer script moves only its own layer, in the castle field (2560 x 1920), and the view with it.
struct LayerScriptCase {
    const char* layer;
    ScriptBody script;
};

class LayerWrap : public Scenery, public ::testing::WithParamInterface<LayerScriptCase> {};

TEST_P(LayerWrap, TheScriptsLayerAndTheViewMoveAwayFromANearEdge) {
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
    StartIn(kClosedRoom, 640, 360);
    SetView(945, 449);
    CInstance* controller = Make(obj::InfiniteRoom_darkWorld, 30, 30);
    Instance_PerformEvent(controller, controller, EVENT_STEP, 0);
    EXPECT_EQ(ViewX(), 945);
    EXPECT_EQ(Get(controller, "x"), 30);
}

// ---- the castle's scenery ---------------------------------------------------------------------

struct DriftCase {
    const char* name;
    int object;
    double fromPlayer;  // the piece's x less the player's
    bool left, right;   // arrows held
    int steps;
    double moved;
};

class CastleDrift : public Scenery, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(CastleDrift, APieceDriftsByItsAmountWhileOnlyTheMatchingArrowIsHeld) {
    const DriftCase& c = GetParam();
    StartIn(kClosedRoom, 640, 360);
    // The player held still, and one frame for the arrows to count as held.
    firstgame::Global(VAR_still) = Real(1);
    if (c.left) KeyDown(kLeft);
    if (c.right) KeyDown(kRight);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Get(Player(), "x"), 640);
    CInstance* piece = Make(c.object, 640 + c.fromPlayer, 200);
    for (int i = 0; i < c.steps; ++i) Instance_PerformEvent(piece, piece, EVENT_STEP, 0);
    KeyUp(kLeft);
    KeyUp(kRight);
    EXPECT_NEAR(Get(piece, "x"), 640 + c.fromPlayer + c.moved, 1e-3) << "x is kept in single precision";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CastleDrift,
    ::testing::Values(DriftCase{"TowerBehindWithTheWalk", obj::castleTower, -10, false, true, 4, 3},
                      DriftCase{"FarTowerBehindAgainstTheWalk", obj::castleTowerFar, -10, false, true, 4, -1},
                      DriftCase{"NearTowerAheadAgainstTheWalk", obj::castleTowerNear, 10, true, false, 10, 1},
                      DriftCase{"SmallFortressAheadWithTheWalk", obj::castleFortressSmall, 10, true, false, 4, -3},
                      DriftCase{"TowerBehindWrongArrow", obj::castleTower, -10, true, false, 4, 0},
                      DriftCase{"BothArrowsHeld", obj::castleTower, -10, true, true, 4, 0},
                      DriftCase{"NoArrowHeld", obj::castleTowerFar, 10, false, false, 4, 0},
                      DriftCase{"AtThePlayersX", obj::castleTower, 0, false, true, 4, 0}),
    [](const ::testing::TestParamInfo<DriftCase>& info) { return std::string(info.param.name); });

// The fortress slides at 0.05 a step toward 880 or 930 and is held inside them; a key released stops it.
TEST_F(Scenery, TheFortressSlidesBetween880And930) {
    StartIn(kClosedRoom, 1000, 360);
    CInstance* fortress = Make(obj::castleFortress, 900, 200);
    KeyDown(kRight);
    ASSERT_FALSE(Step(20)) << Console();
    KeyUp(kRight);
    EXPECT_NEAR(Get(fortress, "x"), 900 - 20 * 0.05, 0.06) << "about a pixel left";
    EXPECT_LT(Get(fortress, "x"), 900);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Get(fortress, "speed"), 0) << "the released arrow stopped it";
    const double resting = Get(fortress, "x");
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Get(fortress, "x"), resting);

    struct Bound {
        double x, held;
    };
    for (Bound b : {Bound{935, 929.9}, Bound{930, 929.9}, Bound{880, 879.9}, Bound{870, 879.9}}) {
        Set(fortress, "x", b.x);
        Instance_PerformEvent(fortress, fortress, EVENT_STEP, 1);
        EXPECT_NEAR(Get(fortress, "x"), b.held, 1e-4) << "from " << b.x << " (x is kept in single precision)";
    }
}

// The wall tiles its texture a quarter of the camera's x along: with the camera at 400 the strip is
// the one at 0 moved right by 100. The strip is read back from a fresh wall's surface after one
// frame (the surface is never cleared, so a later frame draws over the earlier ones).
TEST_F(Scenery, TheInteriorWallScrollsItsTextureAtAQuarterOfTheCamera) {
    StartIn(kClosedRoom, 128, 300);
    auto strip = [&](double cameraX) {
        PlacePlayer(cameraX + 128, 300);
        SetView(cameraX, 204);
        CInstance* wall = Make(obj::interiorWallDraw, 0, 0);
        EXPECT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Var(wall, VAR_cam_x), cameraX);
        std::vector<uint32_t> pixels = SurfacePixels(static_cast<int>(Var(wall, VAR_wallSurf)), 594, 174);
        Call("instance_destroy", {Real(Get(wall, "id"))});
        return pixels;
    };
    const std::vector<uint32_t> at0 = strip(0);
    const std::vector<uint32_t> at400 = strip(400);
    ASSERT_EQ(at0.size(), 594u * 174u);
    ASSERT_EQ(at400.size(), 594u * 174u);
    int differing = 0, mismatched = 0;
    for (int y = 0; y < 174; ++y) {
        for (int x = 0; x < 594; ++x) {
            if (at0[y * 594 + x] != at400[y * 594 + x]) ++differing;
            if (x >= 100 && at400[y * 594 + x] != at0[y * 594 + x - 100]) ++mismatched;
        }
    }
    EXPECT_GT(differing, 0) << "the texture moved";
    EXPECT_EQ(mismatched, 0) << "by 100 pixels";
}

// A surface lost under the wall is made again at the next Draw, which draws nothing into it.
TEST_F(Scenery, ALostWallSurfaceIsMadeAgainAndLeftEmptyForAFrame) {
    StartIn(kClosedRoom, 128, 300);
    CInstance* wall = Make(obj::interiorWallDraw, 0, 0);
    ASSERT_FALSE(Step(1)) << Console();
    Call("surface_free", {Real(Var(wall, VAR_wallSurf))});
    ASSERT_FALSE(Step(1)) << Console();
    const int surface = static_cast<int>(Var(wall, VAR_wallSurf));
    ASSERT_TRUE(Surface_Exists(surface));
    const std::vector<uint32_t> remade = SurfacePixels(surface, 594, 174);
    ASSERT_EQ(remade.size(), 594u * 174u);
    EXPECT_EQ(Opaque(remade), 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_GT(Opaque(SurfacePixels(surface, 594, 174)), 0) << "the frame after draws again";
}

// Visits of the hallway that holds the wall leave no surface behind, nor does destroying a wall.
TEST_F(Scenery, TheWallFreesItsSurfaceWhenItGoes) {
    StartIn(kClosedRoom, 640, 360);
    const size_t before = g_Surfaces.map.size();
    for (int visit = 0; visit < 10; ++visit) {
        GotoRoom(kCastleHallway);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), kCastleHallway);
        ASSERT_EQ(Count(obj::interiorWallDraw), 1);
        GotoRoom(kClosedRoom);
        ASSERT_FALSE(Step(2)) << Console();
    }
    EXPECT_EQ(g_Surfaces.map.size(), before);
    CInstance* wall = Make(obj::interiorWallDraw, 0, 0);
    EXPECT_EQ(g_Surfaces.map.size(), before + 1);
    Call("instance_destroy", {Real(Get(wall, "id"))});
    EXPECT_EQ(g_Surfaces.map.size(), before);
}

// ---- spawners and scenery ---------------------------------------------------------------------

struct SpawnCase {
    const char* name;
    int room, spawner, first, second;
    const char *firstLayer, *secondLayer;
};

class Spawner : public Scenery, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(Spawner, CreatesItsPairAtItsPositionOnTheNamedLayers) {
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
    StartIn(kClosedRoom, 640, 360);
    CInstance* swarm = Make(obj::clockSwarm, 300, 100);
    EXPECT_EQ(Get(swarm, "direction"), 315);
    EXPECT_EQ(Get(swarm, "speed"), 1);
    ASSERT_FALSE(Step(359)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 315);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 225) << "step 360";
    ASSERT_FALSE(Step(179)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 225);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 315) << "step 540";
}

// Each dark pole puts a light 3 right and 4 below it on "lights" and scales every such light.
TEST_F(Scenery, DarkPolesScaleEveryFlickeringLight) {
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
    StartIn(kStaircaseHallway, 640, 360);
    ASSERT_EQ(Count(obj::castleDraw), 1);
    CInstance* cliff = Make(obj::seaCliff, 2, 3);
    ASSERT_FALSE(Step(1)) << Console();
    const double vx = ViewX(), vy = ViewY();
    int width = 0, height = 0;
    const std::vector<uint8_t> screen = Screen(width, height);
    ASSERT_FALSE(screen.empty());
    const double gx = width / Call("display_get_gui_width", {}), gy = height / Call("display_get_gui_height", {});
    // Sprite 66 is a disk of red 64, green 96, blue 192 stretched over (0, 200) 2048 x 100.
    EXPECT_GT(CountColour(screen, width, int(600 * gx), int(240 * gy), 4, 4, 64, 96, 192), 8) << "the stretched disk";
    EXPECT_EQ(CountColour(screen, width, int(600 * gx), int(320 * gy), 4, 4, 64, 96, 192), 0) << "below it";
    // Sprite 197 is a frame of red 64, green 192, blue 192 over (1023, -100) 285 x 260.
    EXPECT_GT(CountColour(screen, width, int(1023 * gx), int(60 * gy), 2, 4, 64, 192, 192), 0) << "its left side";
    // Sprite 195 is a checker of red 192, green 192, blue 64, drawn 16 x 16 at (2 vx, 3 vy).
    const int cx = int(2 * vx * gx), cy = int(3 * vy * gy);
    if (cx + 16 < width && cy + 16 < height) {
        EXPECT_GT(CountColour(screen, width, cx, cy, int(16 * gx), int(16 * gy), 192, 192, 64), 0) << "the cliff";
    }
    Set(cliff, "x", 0);
    Set(cliff, "y", 0);
    ASSERT_FALSE(Step(1)) << Console();
    const std::vector<uint8_t> again = Screen(width, height);
    EXPECT_GT(CountColour(again, width, 0, 0, int(16 * gx), int(16 * gy), 192, 192, 64), 0) << "at the GUI origin";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
