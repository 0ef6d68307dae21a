// test-runs: parts
// A walk played from a recording as a player gives it: a new game from the title menu, then a
// walk around the home room. The picture halfway and where the walk ends are pinned.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Files/Image/Image.h"
#include "games/first/testing/FirstGameFixture.h"
#include "games/first/tests/FirstGameTesting.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/GoldenImage.h"

using namespace firstgame;

namespace {

class HomeWalk : public FirstGameTest {
protected:
};

// The recording (games/first/data/walk.txt): New Game at frame 30, then left 60, up 40, right 80,
// down 30 steps, and 20 steps up and left together, one pixel a step.
TEST_F(HomeWalk, ANewGameThenAWalkAroundTheHomeRoom) {
    const std::filesystem::path recording = std::filesystem::path(RUNNER_BUILD_DIR) / "first" / "walk.rec";
    ASSERT_TRUE(Start(DataFile(), FirstGame_FillLinkRecord, {"-playback", recording.string()})) << Console();
    DrawPixelsOnlyUpTo({300}, kPictureWarmUp);
    ASSERT_FALSE(Step(199)) << Console();
    ASSERT_EQ(Room(), 4);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 934) << "the new-game arrival";
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 625);
    EXPECT_EQ(Global(VAR_still), 0) << "the arrival fade is over";
    ASSERT_FALSE(Step(101)) << Console();
    ExpectScreenMatches("home_walk_300.png");
    ASSERT_FALSE(Step(300)) << Console();
    EXPECT_EQ(Room(), 4);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 934 - 60 + 80 - 20);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 625 - 40 + 30 - 20);
    EXPECT_EQ(Builtin(obj::velmari, BV_sprite_index), Global(VAR_Up)) << "up and left: up is tested last";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
