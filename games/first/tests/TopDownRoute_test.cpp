// test-runs: parts
// The top-down sequence played from a recording: from the castle field into the entrance field,
// on to the hub, into the rain world for the first power and back, into the clock world for the
// second and back, through the port's gap into the dog room, and from the bulldog's darkness home.
// The hub after the first power is pinned in a picture.
#include <gtest/gtest.h>

#include <vector>

#include "games/first/testing/TopDownTesting.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

using TopDownRoute = TopDownTest;

constexpr int kTopDownGoldenFrame = 2154;  // back in the hub, the arrival fade over, before the walk on

// The recording (games/first/routes/topdown.txt) holds the walks; the test only puts the side-view
// player on the castle field's door into the sequence.
TEST_F(TopDownRoute, FromTheCastleFieldThroughBothPowersAndTheBulldogHome) {
    const std::filesystem::path recording =
        std::filesystem::path(RUNNER_BUILD_DIR) / "first" / "routes" / "topdown.rec";
    ASSERT_TRUE(Start(DataFile(), FirstGame_FillLinkRecord, {"-playback", recording.string()})) << Console();
    DrawPixelsOnlyUpTo({kTopDownGoldenFrame}, kPictureWarmUp);
    ASSERT_FALSE(Step(3)) << Console();
    SetBuiltinOn(obj::velmari, BV_x, Real(1416));
    SetBuiltinOn(obj::velmari, BV_y, Real(1816));
    GotoRoom(kCastleField);

    std::vector<int> rooms;
    std::vector<int> arrivals;
    int frame = 3, powerTouched = 0, secondPowerTouched = 0, triggerTouched = 0;
    while (frame < 4900) {
        ASSERT_FALSE(Step(1)) << "frame " << frame << "\n" << Console();
        ++frame;
        if (rooms.empty() || rooms.back() != Room()) {
            rooms.push_back(Room());
            arrivals.push_back(frame);
            if (Room() == kHome) {
                EXPECT_EQ(Builtin(obj::velmari, BV_x), 935);
                EXPECT_EQ(Builtin(obj::velmari, BV_y), 623);
                EXPECT_EQ(Count(obj::trigger_wake), 1);
            }
        }
        if (Room() == kRainWorld && !powerTouched && Count(obj::rpgPower1) &&
            Builtin(obj::rpgPower1, BV_image_index) == 0 && Var(obj::rpgPower1, VAR_powered) == 1)
            powerTouched = frame;
        if (Room() == kClockWorld && !secondPowerTouched && Count(obj::rpgPower2) &&
            Builtin(obj::rpgPower2, BV_image_index) == 0 && Var(obj::rpgPower2, VAR_powered) == 1)
            secondPowerTouched = frame;
        if (Room() == kDogRoom && !triggerTouched && Count(obj::bullDogCollision) == 0) triggerTouched = frame;
        if (frame == kTopDownGoldenFrame) {
            ASSERT_EQ(Room(), kHub);
            EXPECT_EQ(PlayerX(), 128);
            EXPECT_EQ(PlayerY(), 96);
            EXPECT_EQ(Builtin(obj::rpgPort, BV_image_index), 1);
            EXPECT_EQ(Count(obj::rpgDoor), 2) << "the rain world's door is gone";
            ExpectScreenMatches("topdown_hub_first_power.png");
        }
    }
    const std::vector<int> expected = {kCastleField, kField, kHub,     kRainWorld, kHub,
                                       kClockWorld,  kHub,   kDogRoom, kHome};
    ASSERT_EQ(rooms, expected);
    // The first power sends the player back 720 steps after the touch; the clock world's screen wave
    // 360 steps after the arrival, the second power obtained by then (the port's gap lets the
    // player on); the darkness takes 500.
    ASSERT_GT(powerTouched, 0);
    EXPECT_EQ(arrivals[4] - powerTouched, 719);
    ASSERT_GT(secondPowerTouched, 0);
    EXPECT_LT(secondPowerTouched + 120, arrivals[6]);
    EXPECT_EQ(arrivals[6] - arrivals[5], 360);
    ASSERT_GT(triggerTouched, 0);
    EXPECT_EQ(arrivals[8] - triggerTouched, 500);

    EXPECT_EQ(Count(obj::rpgVelmari), 0);
    ASSERT_EQ(Count(obj::velmari), 1) << "the side-view player is in the home room";
    EXPECT_EQ(Builtin(obj::velmari, BV_visible), 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
