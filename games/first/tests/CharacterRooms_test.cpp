// test-runs: parts
// The rooms that set the characters and hazards up: the underground with its train station and the
// dog, the flame course and the rooms beyond the forest; and a run through the station's dog scene.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Files/Image/Image.h"
#include "games/first/testing/CharacterTesting.h"
#include "tests/support/GoldenImage.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kHallway2 = 22, kStation = 23, kDashRoom = 92;

using CharacterRooms = CharacterTest;

TEST_F(CharacterRooms, TheStationSetsItsFourWalkersGoing) {
    DrawNoPixels();
    StartQuiet();
    PlacePlayer(50, 80);
    GotoRoom(kStation);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), kStation);
    const std::vector<int32_t> walkers = Instances(obj::underGroundNpc);
    ASSERT_EQ(walkers.size(), 4u);
    struct WalkerCase {
        double speed, sprite;
    };
    // Their directions change at their first alarm; their speeds stay.
    const WalkerCase expected[] = {
        {std::hypot(0.01, 0.01), 371}, {std::hypot(1.25, 0.5), 370}, {std::hypot(1.5, 1.25), 372}, {0, 373}};
    for (int n = 0; n < 4; ++n) {
        EXPECT_NEAR(Get(walkers[n], BV_speed), expected[n].speed, 1e-5) << "walker " << n;
        EXPECT_EQ(Slot(walkers[n], VAR_sprite), expected[n].sprite) << "walker " << n;
    }
    EXPECT_EQ(Slot(walkers[0], VAR_alarmLenght), 75);
    const double second = Slot(walkers[1], VAR_alarmLenght), third = Slot(walkers[2], VAR_alarmLenght);
    EXPECT_TRUE(second == 120 || second == 60 || second == 95) << second;
    EXPECT_GE(third, 45);
    EXPECT_LT(third, 105);
    EXPECT_EQ(Slot(walkers[3], VAR_alarmLenght), 75);
    EXPECT_EQ(Errors(), 0) << Console();
}

// Arriving at the station: the player is held, and walks path 7 in only when it comes from the far
// side; the dog roll decides whether every sound gives way to the dog's.
struct ArrivalCase {
    const char* name;
    double x, roll;
    bool walksIn, dogSound;
};

class StationArrival : public CharacterTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(StationArrival, FreezesThePlayerAndPlaysTheDogsSoundForARollOfFifteenOrLess) {
    DrawNoPixels();
    const ArrivalCase& c = GetParam();
    StartQuiet();
    SetGlobal(VAR_dogEvent, c.roll);
    SetGlobal(VAR_still, 0);
    Play(9, true);
    PlacePlayer(c.x, 82);
    GotoRoom(kStation);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), kStation);
    EXPECT_EQ(Global(VAR_still), 1);
    EXPECT_EQ(Playing(15), c.dogSound) << c.name;
    EXPECT_EQ(Playing(9), !c.dogSound) << c.name;
    const double y = Get(obj::velmari, BV_y);
    ASSERT_FALSE(Step(20)) << Console();
    EXPECT_EQ(Get(obj::velmari, BV_y) > y, c.walksIn) << c.name;
    EXPECT_EQ(Get(obj::velmari, BV_x), c.x) << "path 7 goes straight down first";
    EXPECT_EQ(Errors(), 0) << Console();
}

const ArrivalCase kArrivals[] = {
    {"from_the_hallway", 1552, 15, true, true},
    {"at_1500_exactly", 1500, 15, false, true},
    {"from_the_home_station", 50, 0, false, true},
    {"roll_above_fifteen", 1552, 15.5, true, false},
    {"roll_within_the_epsilon", 1552, 15.000004, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, StationArrival, ::testing::ValuesIn(kArrivals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterRooms, TheUndergroundsMusicTakesOverFromTheRainWorlds) {
    DrawNoPixels();
    StartQuiet();
    Play(11, true);
    Play(24, true);
    GotoRoom(kUnderGroundBeginning);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(11));
    EXPECT_FALSE(Playing(24));
    EXPECT_TRUE(Playing(14));
    // The hallways leave it playing; the closed room silences everything.
    GotoRoom(21);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_TRUE(Playing(14));
    GotoRoom(19);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(14));
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(CharacterRooms, TheDoorsAndLightsOfTheUndergroundAndTheHolesPictures) {
    DrawNoPixels();
    StartQuiet();
    GotoRoom(kHallway2);
    ASSERT_FALSE(Step(1)) << Console();
    const std::vector<int32_t> holes = Instances(obj::underGroundHole);
    ASSERT_EQ(holes.size(), 5u);
    const double pictures[] = {414, 416, 417, 415, 418};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(Slot(holes[n], VAR_picture), pictures[n]);
    const std::vector<int32_t> doors = Instances(obj::object_door);
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_EQ(Slot(doors[0], VAR_targetroom), kStation);
    EXPECT_EQ(Slot(doors[0], VAR_targetX), 1552);
    EXPECT_EQ(Slot(doors[0], VAR_targetY), 82);
    EXPECT_EQ(Slot(doors[1], VAR_targetroom), 21);
    EXPECT_EQ(Var(obj::obj_light_ctrl, VAR_Blackness_Value), 0.35);
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(CharacterRooms, TheFlameCourseGivesItsFlamesTheirRhythmsAndTurningSpeeds) {
    DrawNoPixels();
    StartQuiet();
    Play(9, true);
    PlacePlayer(32, 704);
    GotoRoom(kDashRoom);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(9)) << "the course is silent";
    const std::vector<int32_t> flames = Instances(obj::flameHazard);
    ASSERT_EQ(flames.size(), 16u);
    const double rests[] = {14, 16, 25, 13, 13, 13, 13, 13, 15, 13, 14, 11, 12, 14, 18, 32};
    for (int n = 0; n < 16; ++n) EXPECT_EQ(Slot(flames[n], VAR_alarmLenght), rests[n]) << "flame " << n;
    std::vector<int32_t> turning = Instances(obj::flameHazardRotating);
    for (int32_t id : Instances(obj::flameHazardRotatingRight)) turning.push_back(id);
    std::sort(turning.begin(), turning.end());
    ASSERT_EQ(turning.size(), 12u);
    for (int n = 0; n < 12; ++n) {
        EXPECT_EQ(Slot(turning[n], VAR_mySpeed), n < 4 ? 4 : n < 8 ? 2 : 0.5) << "turning flame " << n;
        EXPECT_EQ(Slot(turning[n], VAR_alarmLenght), 15);
    }
    EXPECT_EQ(Var(obj::obj_light_ctrl, VAR_Blackness_Value), 0.25);

    // The shade and the lights go while a dash shows the flames, and come back after it.
    auto layerVisible = [](const char* name) {
        return ScriptValue_ToReal(CallBuiltin("layer_get_visible", {Text(name)})) > 0.5;
    };
    EXPECT_TRUE(layerVisible("groundShade"));
    const int32_t dash = Create(32, 704, obj::dashObject);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(layerVisible("groundShade"));
    EXPECT_FALSE(layerVisible("lights"));
    EXPECT_EQ(Get(flames[0], BV_visible), 1);
    CallBuiltin("instance_destroy", {Real(dash)});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_TRUE(layerVisible("groundShade"));
    EXPECT_TRUE(layerVisible("lights"));
    EXPECT_EQ(Get(flames[0], BV_visible), 0);
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(CharacterRooms, TheElectricWorldSetsTheLightCameraAndItsDarkLight) {
    DrawNoPixels();
    StartQuiet();
    SetGlobal(VAR_camera, 5);
    GotoRoom(kElectricWorld);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Global(VAR_camera), 0);
    EXPECT_EQ(Var(obj::obj_light_ctrl, VAR_color), 5);
    EXPECT_EQ(Var(obj::obj_light_ctrl, VAR_Blackness_Value), 0.1);
    EXPECT_TRUE(Playing(36));
    EXPECT_TRUE(Playing(37));
    EXPECT_EQ(Errors(), 0) << Console();
}

// The sky city starts its music only when it is silent; the port stops it.
TEST_F(CharacterRooms, TheSkyCityKeepsItsMusicAndThePortStopsIt) {
    DrawNoPixels();
    StartQuiet();
    GotoRoom(97);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_TRUE(Playing(38));
    GotoRoom(96);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(38));
    EXPECT_EQ(Errors(), 0) << Console();
}

// The dream rolled the dog: the player comes down from the hallway, the view reaches the dog, it
// walks into its trigger, fries, dies and holds the last picture of its death; leaving keeps it away.
TEST_F(CharacterRooms, TheStationsDogSceneFromArrivalToLeaving) {
    DrawPixelsOnlyUpTo({}, 0);  // no pixels until the frames before the picture
    StartQuiet();
    SetGlobal(VAR_dogEvent, 15);
    GotoRoom(kHallway2);
    ASSERT_FALSE(Step(2)) << Console();
    PlacePlayer(1552, 82);
    GotoRoom(kStation);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), kStation);
    ASSERT_EQ(Count(obj::dogNpc), 1);
    EXPECT_TRUE(Playing(15));
    int steps = 0;
    while (Var(obj::dogNpc, VAR_animationStop) != 1 && steps < 600) {
        ASSERT_FALSE(Step(1)) << Console();
        ++steps;
    }
    ASSERT_EQ(Var(obj::dogNpc, VAR_animationStop), 1) << "the dog never finished dying";
    EXPECT_EQ(Var(obj::dogNpc, VAR_pathStarted), 1);
    EXPECT_EQ(Count(obj::dogControl), 0);
    DrawPixelsOnlyUpTo({60}, kPictureWarmUp);
    ASSERT_FALSE(Step(60)) << Console();
    EXPECT_EQ(Builtin(obj::dogNpc, BV_image_index), 36);
    EXPECT_EQ(Global(VAR_dogEventSeen), 1);
    EXPECT_EQ(Errors(), 0) << Console();

    ExpectScreenMatches("station_dog.png");

    GotoRoom(kHallway2);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Global(VAR_dogEvent), 80);
    GotoRoom(kStation);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Count(obj::dogNpc), 0) << "no dog until the dream rolls again";
    EXPECT_EQ(Errors(), 0) << Console();
}

}  // namespace
