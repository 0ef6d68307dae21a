// test-runs: parts
// The bridge in the running game: the girl who arms the jump, the jumping figure held while touched
// and falling once let go, and her other figure that turns, sorts and fades by the player.
#include <gtest/gtest.h>

#include <cmath>

#include "games/second/testing/SecondStoryFixture.h"

using namespace secondgame;

namespace {

class SecondBridge : public SecondStoryTest {
protected:
    void EnterBridge(double armed, double jumped) {
        EnterQuietly(room::room_bridge);
        SetGlobal(VAR_suicideStart, armed);
        SetGlobal(VAR_suicide, jumped);
    }
};

// Created where and when: the girl and the jumping figure remove themselves once the jump has
// happened; the girl arms the jump in the bridge room only.
TEST_F(SecondBridge, TheGirlArmsTheJumpOnTheBridgeAndLeavesAfterIt) {
    DrawNoPixels();
    const struct {
        int object, room;
        double armed, jumped;
        bool stays;
        double armedAfter;
    } cases[] = {{obj::obj_bridgeGirl, room::room_bridge, 0, 0, true, 1},
                 {obj::obj_bridgeGirl, room::room_bridge, 1, 1, false, 1},
                 {obj::obj_bridgeGirl, room::room_endingWalk, 0, 0, true, 0},
                 {obj::obj_bridgeGirl, room::room_endingWalk, 1, 1, false, 1},
                 {obj::obj_bridgeGirl, room::room_endingWalk, 0, 1, true, 0},
                 {obj::obj_suicideJump, room::room_bridge, 1, 0, true, 1},
                 {obj::obj_suicideJump, room::room_bridge, 1, 1, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object << " in " << c.room << " armed " << c.armed << " jumped "
                                        << c.jumped);
        EnterQuietly(c.room);
        SetGlobal(VAR_suicideStart, c.armed);
        SetGlobal(VAR_suicide, c.jumped);
        const int id = Make(c.object, 600, 500)->id;
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Exists(id), c.stays);
        EXPECT_EQ(Global(VAR_suicideStart), c.armedAfter);
        TearDown();
        SetUp();
    }
}

// Before the girl armed it, touching the figure does nothing.
TEST_F(SecondBridge, AnUnarmedFigureIgnoresTheTouch) {
    DrawNoPixels();
    EnterBridge(0, 0);
    CInstance* figure = Make(obj::obj_suicideJump, 600, 500);
    PutPlayer(610, 530);
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Get(figure, BV_x), 600);
    EXPECT_EQ(Get(figure, BV_y), 500);
    EXPECT_EQ(Global(VAR_suicide), 0);
    EXPECT_FALSE(Playing(48));
}

// While the contact lasts the figure is put back at (700, 200) with scale 1 every step and falls
// only the step's small way toward its counter, which grows by 2.5% a step; the jump sound plays
// once, not again while it sounds.
TEST_F(SecondBridge, TheFigureIsHeldWhileTouched) {
    DrawNoPixels();
    EnterBridge(1, 0);
    CInstance* figure = Make(obj::obj_suicideJump, 700, 200);
    Set(figure, BV_image_xscale, 3);
    PutPlayer(715, 240);
    const int32_t before = NextVoice();
    double counter = 1024;
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Get(figure, BV_x), 700);
        EXPECT_NEAR(Get(figure, BV_y), 200 + (counter - 200) * 0.005, 1e-4);
        counter *= 1.025;
        EXPECT_NEAR(Var(figure, VAR_counter), counter, 1e-6);
        EXPECT_EQ(Get(figure, BV_image_xscale), 1);
    }
    EXPECT_EQ(Global(VAR_suicide), 1);
    EXPECT_TRUE(Playing(48));
    EXPECT_EQ(NextVoice() - before - 1, 1) << "one voice of the jump sound";
}

// One step of contact: the figure falls and passes y 1024 in the 72nd step counted from the
// contact, and is gone then; the landing sound starts in that step, once.
TEST_F(SecondBridge, AFigureTouchedOnceFallsAndIsGoneInItsSeventySecondStep) {
    DrawNoPixels();
    EnterBridge(1, 0);
    const int id = Make(obj::obj_suicideJump, 600, 500)->id;
    PutPlayer(610, 530);
    const int32_t before = NextVoice();
    ASSERT_FALSE(Step(1)) << Console();
    PutPlayer(300, 900);
    ASSERT_FALSE(Step(70)) << Console();
    ASSERT_TRUE(Exists(id));
    EXPECT_LT(Get(Instance_FindById(id), BV_y), 1024);
    EXPECT_FALSE(Playing(49));
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Exists(id)) << "gone in step 72";
    EXPECT_TRUE(Playing(49));
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(NextVoice() - before - 1, 2) << "the jump and the landing, once each";
}

// The girl's other figure sorts against the player by y, faces it within 200 pixels (unless told
// not to turn) and fades to nothing as the player comes within 100 pixels.
TEST_F(SecondBridge, TheOtherFigureTurnsSortsAndFadesByThePlayer) {
    DrawNoPixels();
    EnterBridge(0, 0);
    const double playerDepth = PlayerDepth();
    const struct {
        double px, py, turn;
        double alpha, xscale, depthOffset;
    } cases[] = {{534, 510, 1, 0.5, 1, 1},    // 50 to the left, below its y: behind, faces left
                 {484, 510, 1, 1, 1, 1},      // 100 away
                 {400, 510, 1, 1, 1, 1},      // farther, still within 200 of its box
                 {605, 510, 1, 0, -1, 1},     // touching
                 {610, 418, 1, 0.5, -1, -1},  // 50 above it: in front
                 {666, 510, 0, 0.5, 1, 1}};   // told not to turn
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        CInstance* figure = Make(obj::obj_bridgeGirlDepth, 600, 500);
        EXPECT_EQ(Var(figure, VAR_turn), 1);
        SetVar(figure, VAR_turn, c.turn);
        PutPlayer(c.px, c.py);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_NEAR(Get(figure, BV_image_alpha), c.alpha, 0.02);
        EXPECT_EQ(Get(figure, BV_image_xscale), c.xscale);
        EXPECT_EQ(Get(figure, BV_depth), playerDepth + c.depthOffset);
        Instance_Destroy(figure);
    }
}

}  // namespace
