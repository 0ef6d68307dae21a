// The first game starts: globals, the persistent controllers, the font, the title room.
#include <gtest/gtest.h>

#include "games/first/testing/FirstGameFixture.h"

using namespace firstgame;

namespace {

class GameStart : public FirstGameTest {};

TEST_F(GameStart, SetsTheGlobalsAndCreatesThePersistentControllersThenShowsTheTitleRoom) {
    // Set before Start so the seed is in place from the first random draw; the 1 replaces a value
    // already in the environment, and the setting outlasts this test in the process.
    setenv("RUNNER_TEST_SEED", "7", 1);
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Room(), 1);
    EXPECT_EQ(Global(VAR_IRL), 1);
    EXPECT_EQ(Global(VAR_action), 0);
    // A range rather than one value: 0.1 itself passes, 0.96 does not.
    EXPECT_GE(Global(VAR_time), 0.1);
    EXPECT_LT(Global(VAR_time), 0.96);
    EXPECT_EQ(Global(VAR_Left), 0);
    EXPECT_EQ(Global(VAR_Right), 1);
    EXPECT_EQ(Global(VAR_Up), 2);
    EXPECT_EQ(Global(VAR_Down), 3);
    for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotDash, VAR_gotMain, VAR_gotSoul}) {
        // The flag prints as its slot number, not its name.
        EXPECT_EQ(Global(flag), 0) << flag;
    }
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 1056);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 384);
    for (int object : {obj::velmari, obj::objInventory, obj::object_check, obj::object_escMenu}) {
        // Exactly one, so a missing controller and a duplicated one both fail.
        EXPECT_EQ(Count(object), 1) << object;
    }
    EXPECT_EQ(Builtin(obj::object_escMenu, BV_visible), 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
