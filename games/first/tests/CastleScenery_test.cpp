// test-runs: parts
// The castle pieces that drift with the arrow keys, the fortress between its bounds, and the
// interior wall's strip read back from its surface, made again when lost.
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
    DrawNoPixels();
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
    DrawNoPixels();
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
    StartInDrawingOnlyUpTo(kClosedRoom, 128, 300, {155}, kPictureWarmUp);  // surfaces read at frames 154 and 155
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
    StartInDrawingOnlyUpTo(kClosedRoom, 128, 300, {156}, kPictureWarmUp);  // the surface read at frames 155 and 156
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

}  // namespace
