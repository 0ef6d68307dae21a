// test-runs: parts
// Depth sorting and the trigger areas in the running game: the sorting parents and their scenery
// children, the overlay's bottom edge, the layer-hiding area, the grid snap and the stair with the
// game speed it sets.
#include <gtest/gtest.h>

#include "games/second/testing/SecondWorldFixture.h"

using namespace secondgame;

namespace {

class SecondDepth : public SecondWorldTest {
protected:
    bool LayerVisible(const char* name) {
        ScriptValue id = CallBuiltin("layer_get_id", {Text(name)});
        return ScriptValue_ToReal(CallBuiltin("layer_get_visible", {id})) > 0.5;
    }
};

// Level with the player the depth stays; a pixel higher puts the object behind the player, a pixel
// lower in front. Scenery children sort by their parent's rule.
TEST_F(SecondDepth, OriginSortingAgainstThePlayer) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(500, 500);
    const double player = PlayerDepth();
    const int objects[] = {obj::depthParent, obj::relativeDepthParent, obj::oChurch, obj::oWareTile};
    const struct { double y, depth; } cases[] = {{500, 123}, {499, player + 1}, {501, player - 1}};
    for (int object : objects) {
        for (const auto& c : cases) {
            CInstance* scenery = Make(object, 600, c.y);
            Set(scenery, BV_depth, 123);
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_EQ(Get(scenery, BV_depth), c.depth) << object << " at y " << c.y;
            Instance_Destroy(scenery);
        }
    }
}

// The overlay sorts by its bottom edge: a wall whose top is above the player but whose bottom is
// below stands in front.
TEST_F(SecondDepth, OverlaySortsByItsBottomEdge) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(500, 500);
    const double player = PlayerDepth();
    const struct {
        double top, depth;
    } cases[] = {{490, player - 1}, {452, 123}, {451, player + 1}, {510, player - 1}};  // a 48-pixel sprite
    for (int object : {obj::relativeDepthOverlayParent, obj::oWareWall1}) {
        for (const auto& c : cases) {
            CInstance* wall = Make(object, 600, c.top);
            Set(wall, BV_sprite_index, 6);
            Set(wall, BV_depth, 123);
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_EQ(Get(wall, BV_depth), c.depth) << object << " with its top at " << c.top;
            Instance_Destroy(wall);
        }
    }
}

// While the player stands in the area the two layers are hidden, and shown again outside. With two
// areas the later one's step decides.
TEST_F(SecondDepth, TheAreaHidesTheFirstLayoutLayers) {
    DrawNoPixels();
    EnterQuietly(room::surfaceRoom);
    Make(obj::firstLayerVisibility, 1000, 1000);  // 16 x 16 from its corner
    const struct {
        double x, y;
        bool visible;
    } walk[] = {{1008, 1010, false}, {1100, 1100, true}, {1004, 1020, false}};
    for (const auto& at : walk) {
        PutPlayer(at.x, at.y);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(LayerVisible("firstLayout"), at.visible) << at.x;
        EXPECT_EQ(LayerVisible("layoutOverlay"), at.visible) << at.x;
    }
    Make(obj::firstLayerVisibility, 2000, 2000);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_TRUE(LayerVisible("firstLayout")) << "the area made later, which the player is not in, decides";
    EXPECT_EQ(ConsoleCount("could not find"), 0) << Console();
}

// In a room without those layers each lookup fails with the runner's message and nothing else.
TEST_F(SecondDepth, TheAreaInARoomWithoutTheLayers) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    Make(obj::firstLayerVisibility, 1000, 1000);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(ConsoleCount("layer_set_visible() - could not find specified layer in current room"), 6) << Console();
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The grid area puts the player on whole pixels while it stands inside.
TEST_F(SecondDepth, TheGridSnapsThePlayerToWholePixels) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    CInstance* grid = Make(obj::function_grid, 500, 500);
    EXPECT_EQ(Var(grid, VAR_gridSpace), 1);
    const struct {
        double x, y, afterX, afterY;
    } cases[] = {{510.6, 505.4, 511, 505}, {509.5, 506.2, 510, 506}, {700.6, 700.4, 700.6, 700.4}};
    for (const auto& c : cases) {
        PutPlayer(c.x, c.y);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_NEAR(PlayerX(), c.afterX, 1e-4) << c.x;
        EXPECT_NEAR(PlayerY(), c.afterY, 1e-4) << c.y;
    }
}

// The stair carries a player on its top edge one pixel past its bottom edge and slows the game, and
// one on its bottom edge one pixel past the top, speeding it; a pixel off either edge nothing moves.
TEST_F(SecondDepth, TheStairCarriesThePlayerBetweenItsEdges) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    const struct {
        double yscale, offset, move, lerpVar;
    } cases[] = {{2, 0, 33, 10}, {2, 32, -33, 70}, {1, 0, 17, 10}, {1, 16, -17, 70},
                 {2, 1, 0, 60},  {2, -1, 0, 60},   {2, 31, 0, 60}, {2, 33, 0, 60}};
    for (const auto& c : cases) {
        CInstance* stair = Make(obj::function_stair, 300, 400);
        Set(stair, BV_image_yscale, c.yscale);
        SetGlobal(VAR_lerpVar, 60);
        PutPlayer(304, 400 + c.offset);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(PlayerY(), 400 + c.offset + c.move) << c.yscale << " " << c.offset;
        EXPECT_EQ(Builtin(obj::object_gameFunction, BV_room_speed), c.lerpVar) << c.yscale << " " << c.offset;
        Instance_Destroy(stair);
        ASSERT_FALSE(Step(1)) << Console();
    }
}

// After a step down the controller eases the game speed from 10 back to 60 in 14 steps.
TEST_F(SecondDepth, TheStairsSlowDownEasesBackInFourteenSteps) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    CInstance* stair = Make(obj::function_stair, 300, 400);
    Set(stair, BV_image_yscale, 2);
    PutPlayer(304, 400);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Builtin(obj::object_gameFunction, BV_room_speed), 10);
    const double climb[] = {22.5, 31.87, 38.9, 44.17, 48.12, 51.09, 53.31, 54.98, 56.23, 57.17, 57.87, 58.4, 58.8, 60};
    for (double expected : climb) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_NEAR(Builtin(obj::object_gameFunction, BV_room_speed), expected, 1e-9);
    }
    EXPECT_EQ(PlayerY(), 433) << "carried once";
}

}  // namespace
