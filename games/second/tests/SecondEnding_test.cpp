// test-runs: parts
// The endings in the running game: the end of the walk that swaps the picture, holds the player and
// fades into the ending the bridge decided, the ending rooms' picture, and their fade back to the
// main menu.
#include <gtest/gtest.h>

#include <vector>

#include "games/second/testing/SecondStoryFixture.h"

using namespace secondgame;

namespace {

class SecondEnding : public SecondStoryTest {};

// At first contact the picture goes through one ending shader (the main one is gone), the player
// steps back a pixel and is held there; 200 steps later the fade runs 2, 3 ... 100, one a step, and
// goes to the bad ending after the jump, else to the good one.
TEST_F(SecondEnding, TheWalkEndsInTheEndingTheBridgeDecided) {
    DrawNoPixels();
    const struct {
        double jumped;
        int ending;
    } cases[] = {{1, room::room_badEnding}, {0, room::room_goodEnding}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jumped);
        EnterQuietly(room::room_endingWalk);
        SetGlobal(VAR_suicide, c.jumped);
        Make(obj::mainShader, 0, 0);
        CInstance* end = Make(obj::obj_ending, 600, 500);
        PutPlayer(610, 530);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(PlayerX(), 609);
        EXPECT_EQ(Count(obj::mainShader), 0);
        EXPECT_EQ(Count(obj::endingShader), 1);
        KeyDown(kRight);
        ASSERT_FALSE(Step(199)) << Console();
        KeyUp(kRight);
        EXPECT_EQ(PlayerX(), 609) << "held in place";
        EXPECT_EQ(PlayerY(), 530);
        EXPECT_EQ(Count(obj::endingShader), 1) << "never a second";
        EXPECT_EQ(Var(end, VAR_fade), 0);
        std::vector<double> fades;
        while (Room() == room::room_endingWalk && fades.size() < 120) {
            ASSERT_FALSE(Step(1)) << Console();
            if (Room() == room::room_endingWalk) fades.push_back(Var(end, VAR_fade));
        }
        ASSERT_EQ(fades.size(), 98u) << "the 99th fade step leaves the room";
        for (size_t i = 0; i < fades.size(); ++i) EXPECT_EQ(fades[i], 2 + static_cast<double>(i));
        EXPECT_EQ(Room(), c.ending);
        TearDown();
        SetUp();
    }
}

// The fade advances only in steps of contact: a player who leaves stops it where it is.
TEST_F(SecondEnding, TheFadeWaitsForThePlayer) {
    DrawNoPixels();
    EnterQuietly(room::room_endingWalk);
    CInstance* end = Make(obj::obj_ending, 600, 500);
    PutPlayer(610, 530);
    ASSERT_FALSE(Step(1)) << Console();
    SetAlarmOf(end, 0, 1);
    ASSERT_FALSE(Step(5)) << Console();
    const double fade = Var(end, VAR_fade);
    EXPECT_GT(fade, 2);
    PutPlayer(200, 900);
    ASSERT_FALSE(Step(40)) << Console();
    EXPECT_EQ(Var(end, VAR_fade), fade);
    EXPECT_EQ(Room(), room::room_endingWalk);
}

// An ending room shows for 300 steps (its alarm fires in the 300th), fades over 99 and goes back
// to the main menu.
TEST_F(SecondEnding, TheEndingRoomFadesBackToTheMenu) {
    DrawNoPixels();
    EnterQuietly(room::room_goodEnding);
    CInstance* end = Make(obj::obj_endingEnd, 0, 0);
    ASSERT_FALSE(Step(299)) << Console();
    EXPECT_EQ(Var(end, VAR_fade), 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(end, VAR_fade), 2);
    ASSERT_FALSE(Step(97)) << Console();
    EXPECT_EQ(Var(end, VAR_fade), 99);
    EXPECT_EQ(Room(), room::room_goodEnding);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), room::room_mainMenu);
}

// The ending picture follows the bridge: 157 after the jump, 68 otherwise.
TEST_F(SecondEnding, TheEndingPictureFollowsTheJump) {
    DrawNoPixels();
    EnterQuietly(room::room_badEnding);
    const struct { double jumped, sprite; } cases[] = {{1, 157}, {0, 68}};
    for (const auto& c : cases) {
        SetGlobal(VAR_suicide, c.jumped);
        EXPECT_EQ(Get(Make(obj::obj_EndingSprite, 0, 0), BV_sprite_index), c.sprite);
    }
}

}  // namespace
