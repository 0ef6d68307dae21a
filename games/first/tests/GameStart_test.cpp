// test-runs: parts
// The first game starts: globals, the persistent controllers, the font, the title room.
#include <gtest/gtest.h>

#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"

using namespace firstgame;

namespace {

class GameStart : public FirstGameTest {};

TEST_F(GameStart, SetsTheGlobalsAndCreatesThePersistentControllersThenShowsTheTitleRoom) {
    DrawNoPixels();
    setenv("RUNNER_TEST_SEED", "7", 1);
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Room(), 1);
    EXPECT_EQ(Global(VAR_IRL), 1);
    EXPECT_EQ(Global(VAR_action), 0);
    EXPECT_GE(Global(VAR_time), 0.1);
    EXPECT_LT(Global(VAR_time), 0.96);
    EXPECT_EQ(Global(VAR_Left), 0);
    EXPECT_EQ(Global(VAR_Right), 1);
    EXPECT_EQ(Global(VAR_Up), 2);
    EXPECT_EQ(Global(VAR_Down), 3);
    for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotDash, VAR_gotMain, VAR_gotSoul}) {
        EXPECT_EQ(Global(flag), 0) << flag;
    }
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 1056);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 384);
    for (int object : {obj::velmari, obj::objInventory, obj::object_check, obj::object_escMenu}) {
        EXPECT_EQ(Count(object), 1) << object;
    }
    EXPECT_EQ(Builtin(obj::object_escMenu, BV_visible), 0);
    // The window takes its new size after the runner's resize countdown of 10 frames.
    ASSERT_FALSE(Step(12)) << Console();
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("window_get_width", {})), 1280);
    EXPECT_GE(Global(VAR_uniFont), 0) << "the font made from sprite 58";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The four controllers were made in this order on the first room's "Instances" layer and kept it.
TEST_F(GameStart, TheControllersStandOnTheInstancesLayerInTheOrderMade) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    double previousId = 0;
    for (int object : {obj::velmari, obj::objInventory, obj::object_check, obj::object_escMenu}) {
        const double id = Builtin(object, BV_id);
        EXPECT_GT(id, previousId) << object;
        previousId = id;
        Local layer = GetBuiltinOf(object, BV_layer);
        Local name = CallBuiltin("layer_get_name", {layer});
        ASSERT_TRUE(name.IsString()) << object;
        EXPECT_STREQ(ScriptValue_GetCString(&name), "Instances") << object;
    }
}

// A walking speed raised in a room is back to 1 once a room with the normaliser ends.
TEST_F(GameStart, TheWalkSpeedIsResetWhenARoomWithTheNormaliserEnds) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    GotoRoom(4);
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_GT(Count(obj::walkSpeedNormaliser), 0);
    SetSlotOn(obj::velmari, VAR_myWalkSpeed, Real(3));
    GotoRoom(5);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Var(obj::velmari, VAR_myWalkSpeed), 1);
}

}  // namespace
