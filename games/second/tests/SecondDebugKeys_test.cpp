// test-runs: parts
// The developer's keys on the data file that places oDebug in introRoom and surfaceRoom.
#include <gtest/gtest.h>

#include <optional>

#include "games/second/testing/SecondGameFixture.h"
#include "tests/support/BuiltinCall.h"
#include "games/second/tests/SecondGameTesting.h"

using namespace secondgame;

namespace {

constexpr int kOne = 49, kD = 68, kX = 88, kZ = 90;

class SecondDebugKeys : public SecondGameTest {
protected:
    // Starts on the test data file and enters a room that holds the developer's keys.
    void StartIn(int room) {
        ASSERT_TRUE(Start(DebugDataFile())) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        GotoRoom(room);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), room);
        ASSERT_EQ(Count(obj::oDebug), 1);
        ASSERT_GE(Count(obj::mirvo), 1);
    }
    void Key(int key) {
        Press(key);
        ASSERT_FALSE(Step(2)) << Console();
    }
};

TEST_F(SecondDebugKeys, OneTogglesTheWalkingSpeed) {
    DrawNoPixels();
    StartIn(room::introRoom);
    const struct { double before, after; } cases[] = {{1, 7}, {7, 1}, {3.5, 1}, {1.000001, 7}};
    for (const auto& c : cases) {
        SetVar(obj::mirvo, VAR_walkSpeed, c.before);
        Key(kOne);
        EXPECT_EQ(Var(obj::mirvo, VAR_walkSpeed), c.after) << c.before;
    }
}

// X removes the block nearest the player; Z every block, after which X finds none.
TEST_F(SecondDebugKeys, XAndZRemoveCollisionBlocks) {
    DrawNoPixels();
    StartIn(room::introRoom);
    const int blocks = Count(obj::object_solid);
    ASSERT_GE(blocks, 2);
    const double playerX = Builtin(obj::mirvo, BV_x), playerY = Builtin(obj::mirvo, BV_y);
    Local nearest;
    {
        Local x = Real(playerX), y = Real(playerY), solid = Real(obj::object_solid);
        Call(nullptr, nullptr, FN_instance_nearest, &nearest, {&x, &y, &solid});
    }
    const int32_t nearestId = ScriptValue_ToInt32(nearest);
    Key(kX);
    EXPECT_EQ(Count(obj::object_solid), blocks - 1);
    EXPECT_EQ(Count(nearestId), 0) << "the nearest block went";
    Key(kZ);
    EXPECT_EQ(Count(obj::object_solid), 0);
    Key(kX);
    EXPECT_EQ(Count(obj::object_solid), 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// D resets the window's drawing by leaving the fullscreen state where it was; Escape ends the game.
TEST_F(SecondDebugKeys, DKeepsTheWindowAndEscapeEndsTheGame) {
    DrawNoPixels();
    StartIn(room::introRoom);
    for (bool fullscreen : {false, true}) {
        CallBuiltin("window_set_fullscreen", {ScriptValue::Real(fullscreen)});
        Key(kD);
        EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("window_get_fullscreen", {})) > 0.5, fullscreen);
    }
    Press(kEscape);
    const std::optional<int> code = Step(2);
    EXPECT_EQ(code, std::optional<int>(0)) << Console();
}

// The shipped data file has no developer's keys.
TEST_F(SecondDebugKeys, TheShippedDataFileHasNone) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    for (int room : {room::introRoom, room::surfaceRoom}) {
        GotoRoom(room);
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_EQ(Count(obj::oDebug), 0) << room;
    }
}

}  // namespace
