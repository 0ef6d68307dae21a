// test-runs: parts
// The story road: falling asleep and waking, the elevators, the scripted scenes and their
// timelines, the sea creature's gift, and the ending's rooms.
// test-timeout: 900
#include <gtest/gtest.h>

#include <cmath>

#include "games/first/player/Inventory.h"
#include "games/first/testing/StoryTesting.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

using Story = StoryTest;

constexpr int kDreamBalcony = 6;

// ---- Sleeping and waking ----------------------------------------------------------------------

class Sleep : public StoryTest {
protected:
    // At home, standing just right of the bed, awake.
    void BesideTheBed() {
        StartGame();
        Enter(kHome);
        PlacePlayer(920, 623);
        ASSERT_EQ(Slot(obj::object_bed, VAR_asleepCount), 0);
    }
    // Enter beside the bed, then the steps until the player lies asleep; the step in which the
    // player set off along path 0 is kept.
    void GetIn() {
        Press(kEnter);
        pathStep = -1;
        int step = 0;
        asleepStep = StepsUntil(80, [&] {
            ++step;
            if (pathStep < 0 && Named(obj::velmari, "path_index") == 0) {
                pathStep = step;
                counterAtPath = Slot(obj::object_bed, VAR_leaveCounter);
                soundAtPath = Voices(2);
            }
            return Slot(obj::object_bed, VAR_asleepCount) == 1;
        });
    }
    int pathStep = -1, asleepStep = -1, soundAtPath = 0;
    double counterAtPath = -1;
};

TEST_F(Sleep, EnterBesideTheBedSetsOffAlongPathZeroAtThirtyAndSleepsAtForty) {
    DrawNoPixels();
    BesideTheBed();
    GetIn();
    ASSERT_GT(pathStep, 0) << Console();
    EXPECT_EQ(counterAtPath, 30);
    EXPECT_EQ(soundAtPath, 1) << "sound 2 with the path";
    EXPECT_EQ(asleepStep - pathStep, 10);
    EXPECT_EQ(Global(VAR_still), 1);
    EXPECT_EQ(Player(BV_x), 900) << "path 0 carried the player into the bed";
    EXPECT_EQ(Get(obj::object_bed, BV_sprite_index), 37);
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Sleep, ThreeSecondsAsleepStartTheDreamOnTheBalcony) {
    DrawNoPixels();
    BesideTheBed();
    GetIn();
    ASSERT_GT(asleepStep, 0) << Console();
    int counter = 0;
    const int steps = StepsUntil(400, [&] {
        if (Room() == kHome) counter = static_cast<int>(Slot(obj::object_bed, VAR_asleepCounter));
        return Room() != kHome;
    });
    EXPECT_EQ(steps, 180);
    EXPECT_EQ(counter, 179) << "the last count seen at home";
    EXPECT_EQ(Room(), kDreamBalcony);
    EXPECT_EQ(Player(BV_x), 481);
    EXPECT_EQ(Player(BV_y), 353);
    EXPECT_EQ(Global(VAR_IRL), 0);
    EXPECT_GE(Global(VAR_time), 0.1);
    EXPECT_LT(Global(VAR_time), 0.96);
    EXPECT_EQ(Errors(), 0) << Console();
}

// Enter while getting in does nothing; three presses while asleep get the player out once.
TEST_F(Sleep, SeveralPressesWhileAsleepGiveOneGetOut) {
    DrawNoPixels();
    BesideTheBed();
    Press(kEnter);
    ASSERT_FALSE(Step(5)) << Console();
    const double counter = Slot(obj::object_bed, VAR_leaveCounter);
    ASSERT_GT(counter, 0);
    Press(kEnter);
    for (int s = 0; s < 3; ++s) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Count(obj::trigger_bedLeave), 0) << "no marker while getting in";
    }
    EXPECT_EQ(Slot(obj::object_bed, VAR_leaveCounter), counter + 3) << "the first press's movement goes on";
    ASSERT_EQ(StepsUntil(60, [&] { return Slot(obj::object_bed, VAR_asleepCount) == 1; }) > 0, true);
    ASSERT_FALSE(Step(20)) << Console();

    int pathStarts = 0;
    double lastPath = Named(obj::velmari, "path_index");
    for (int press = 0; press < 3; ++press) {
        Press(kEnter);
        ASSERT_FALSE(Step(4)) << Console();
    }
    EXPECT_EQ(Global(VAR_still), 0) << "getting out frees the player at once";
    EXPECT_EQ(Get(obj::object_bed, BV_sprite_index), 38);
    for (int s = 0; s < 60; ++s) {
        ASSERT_FALSE(Step(1)) << Console();
        const double path = Named(obj::velmari, "path_index");
        if (path == 1 && lastPath != 1) ++pathStarts;
        lastPath = path;
        EXPECT_LE(Voices(3), 1);
    }
    EXPECT_EQ(pathStarts, 1);
    EXPECT_EQ(Slot(obj::object_bed, VAR_asleepCount), 0);
    EXPECT_EQ(Slot(obj::object_bed, VAR_leaveCount), 0);
    EXPECT_EQ(Count(obj::trigger_bedLeave), 0) << "the markers are gone";
    EXPECT_EQ(Player(BV_x), 920) << "path 1 brought the player back out";
    EXPECT_EQ(Room(), kHome);
    EXPECT_EQ(Errors(), 0) << Console();
}

// Key 9 in the dream: home, onto the waking zone; sixty steps after the first touch the player
// gets up, with sound 3 only when it is not already playing.
class Waking : public Sleep, public ::testing::WithParamInterface<bool> {};

TEST_P(Waking, WithKeyNineGetsUpSixtyStepsAfterTheFirstTouch) {
    DrawNoPixels();
    const bool alreadyPlaying = GetParam();
    {
        StartGame();
        Enter(kDreamBalcony);
        ASSERT_EQ(Global(VAR_IRL), 0);
        Press(kNine);
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), kHome);
        ASSERT_EQ(Count(obj::trigger_wake), 1);
        EXPECT_EQ(Get(obj::trigger_wake, BV_x), 935);
        EXPECT_EQ(Get(obj::trigger_wake, BV_y), 628);
        EXPECT_EQ(Player(BV_x), 935);
        EXPECT_EQ(Player(BV_y), 623);
        // The step of the first touch, the alarm read at its end.
        ASSERT_GT(StepsUntil(5, [&] { return Alarm(obj::trigger_wake, 0) >= 0; }), 0);
        EXPECT_EQ(Alarm(obj::trigger_wake, 0), 60);
        ASSERT_FALSE(Step(30)) << Console();
        EXPECT_EQ(Alarm(obj::trigger_wake, 0), 30) << "later touches keep the first alarm";
        ASSERT_FALSE(Step(25)) << Console();
        if (alreadyPlaying) Play(3, false);
        EXPECT_EQ(StepsUntil(20, [&] { return Named(obj::velmari, "path_index") == 1; }), 5);
        EXPECT_EQ(Voices(3), 1);
        EXPECT_EQ(Count(obj::trigger_wake), 0);
        EXPECT_EQ(Errors(), 0) << Console();
    }
}
INSTANTIATE_TEST_SUITE_P(Sound3, Waking, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AlreadyPlaying" : "Silent"; });

// ---- Elevators ---------------------------------------------------------------------------------

// Examined, the shut doors call the car: sound 55 now, and 330 steps later sound 56, the doors open
// and the examine door stands on them. A second call while 55 plays changes nothing.
TEST_F(Story, CallingTheElevatorOpensItsDoorsAfterThreeHundredThirtySteps) {
    DrawNoPixels();
    StartQuiet();
    const int32_t doors = Create(600, 300, obj::obj_elevatorSprite);
    const int32_t examine = Create(900, 300, obj::object_CheckDoor);
    PlacePlayer(612, 320);
    Press(kEnter);
    ASSERT_GT(StepsUntil(3, [&] { return Voices(55) == 1; }), 0) << Console();
    ASSERT_FALSE(Step(10)) << Console();
    Press(kEnter);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Voices(55), 1) << "a second call while the car comes";
    PlacePlayer(400, 250);
    EXPECT_EQ(StepsUntil(400, [&] { return Voices(56) == 1; }) + 12, 330) << "counted from the call";
    EXPECT_EQ(Get(examine, BV_x), 600);
    EXPECT_EQ(Get(examine, BV_y), 300);
    ASSERT_FALSE(Step(6)) << Console();
    EXPECT_EQ(Slot(doors, VAR_open), 1);
    EXPECT_EQ(Get(doors, BV_image_index), 2) << "open for good";
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Story, ThePanelRidesUpAndTheCarArrivesNineHundredFramesLater) {
    DrawNoPixels();
    StartGame();
    Enter(42);
    PlacePlayer(612, 570);
    Play(85, false);
    Press(kEnter);
    ASSERT_EQ(StepsUntil(3, [&] { return Room() == 43; }) > 0, true) << Console();
    EXPECT_EQ(Voices(85), 1) << "the panel's sound was not started again";
    EXPECT_EQ(Voices(54), 1);
    EXPECT_EQ(Voices(55), 1);
    EXPECT_EQ(Count(obj::object_SecondFade), 0) << "a ride opens without the arrival fade";
    // A fade in the ride room at its end goes with it; only the player's own, made at that end,
    // reaches the floor.
    ASSERT_FALSE(Step(800)) << Console();
    Create(0, 0, obj::object_SecondFade);
    EXPECT_EQ(StepsUntil(200, [&] { return Room() == 44; }), 100) << "900 frames from the ride's start";
    EXPECT_EQ(Count(obj::object_SecondFade), 1);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Voices(54) + Voices(55), 0) << "the floor stops every sound";
    EXPECT_EQ(Errors(), 0) << Console();
}

// The apartment and back elevators: each ride room gives its floor 300 frames later; the floor
// stops the ride's loops and chimes once.
TEST_F(Story, TheOtherRidesTakeThreeHundredFrames) {
    DrawNoPixels();
    StartGame();
    const struct { int ride, floor; } rides[] = {{63, 62}, {64, 61}, {67, 65}, {68, 66}};
    for (const auto& r : rides) {
        SCOPED_TRACE(r.ride);
        GotoRoom(r.ride);
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), r.ride);
        EXPECT_EQ(Voices(54), 1);
        EXPECT_EQ(Voices(55), 1);
        EXPECT_EQ(StepsUntil(400, [&] { return Room() != r.ride; }), 300);
        EXPECT_EQ(Room(), r.floor);
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_EQ(Voices(54) + Voices(55), 0);
        EXPECT_EQ(Voices(56), 1);
        ASSERT_FALSE(Step(28)) << Console();
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

// ---- Scenes and timelines ----------------------------------------------------------------------

// The tower: the player in the camera's zone starts the scene; 25 steps later the darkness jumps
// to 0.3 and creeps back by 0.01 a step; the timeline's moments bring 0.1 and then no darkness,
// the light controller going with its surface.
TEST_F(Story, TheTowerSceneLiftsTheDarknessInJumpsThatCreepBack) {
    DrawNoPixels();
    StartGame();
    Enter(71);
    ASSERT_EQ(Count(obj::towerCutscene), 1);
    ASSERT_EQ(Count(obj::obj_light_ctrl), 1);
    EXPECT_NEAR(Slot(obj::obj_light_ctrl, VAR_Blackness_Value), 0.99, 1e-9) << "held until the scene starts";
    const double surface = Slot(obj::obj_light_ctrl, VAR_Surf_Light);
    PlacePlayer(650, 310);
    std::vector<double> darkness;
    for (int s = 0; s < 300 && Count(obj::obj_light_ctrl) > 0; ++s) {
        ASSERT_FALSE(Step(1)) << Console();
        if (Count(obj::obj_light_ctrl) > 0) darkness.push_back(Slot(obj::obj_light_ctrl, VAR_Blackness_Value));
    }
    EXPECT_EQ(Slot(obj::towerCutscene, VAR_cutSceneStart), 1);
    std::vector<size_t> jumps;
    for (size_t i = 1; i < darkness.size(); ++i)
        if (darkness[i] < darkness[i - 1] - 0.02) jumps.push_back(i);
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_NEAR(darkness[jumps[0]], 0.31, 1e-9) << "0.3 then this step's creep";
    EXPECT_NEAR(darkness[jumps[0] + 10], 0.41, 1e-9);
    EXPECT_NEAR(darkness[jumps[0] + 68], 0.99, 1e-9);
    EXPECT_NEAR(darkness[jumps[0] + 100], 0.99, 1e-9) << "stops at 0.99";
    EXPECT_EQ(jumps[1] - jumps[0], 121u) << "the second moment 120 steps after the first";
    EXPECT_NEAR(darkness[jumps[1]], 0.11, 1e-9);
    EXPECT_EQ(darkness.size(), jumps[0] + 241) << "the last moment removes the controller";
    EXPECT_EQ(Count(obj::obj_light_ctrl), 0);
    EXPECT_EQ(Number("surface_exists", {Real(surface)}), 0) << "its surface went with it";
    EXPECT_NEAR(Slot(obj::towerCutscene, VAR_Blackness_Value), 0.01, 1e-9);
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Errors(), 0) << Console();
}

// The train: seven moments take the landscape away; at 3750 steps the ending room.
TEST_F(Story, TheTrainRideEndsInTheEndingRoomAfter3750Steps) {
    DrawNoPixels();
    StartGame();
    GotoRoom(100);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), 100);
    // Eighteen layers over the whole view make every frame slow to draw; what is checked is their
    // alpha, which hidden layers keep.
    for (const char* layer :
         {"sky0", "sky1", "sky2", "sky3", "sky4", "detailOverlay0", "detailOverlay1", "detailOverlay2", "detail0",
          "detail1", "detail2", "detail3", "detail4", "detail5", "detail6", "detail7", "detail8", "starSkyDarken"})
        Number("layer_set_visible", {Real(Number("layer_get_id", {Text(layer)})), Real(0)});
    ASSERT_FALSE(Step(3749)) << Console();
    ASSERT_EQ(Room(), 100) << "the room's first step, then 3750";
    // The fade script leaves each layer at 0 within the comparison epsilon.
    EXPECT_NEAR(LayerAlpha("starSkyDarken"), 0, 1e-9);
    for (const char* layer : {"detailOverlay0", "detailOverlay1", "detailOverlay2", "detail0", "detail1", "detail2",
                              "detail3", "detail4", "detail5", "detail6", "detail7", "detail8"})
        EXPECT_LE(LayerAlpha(layer), 1e-5) << layer;
    EXPECT_NEAR(LayerAlpha("sky0"), 1, 1e-9) << "the sky stays";
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), 101);
    EXPECT_EQ(Errors(), 0) << Console();
}

// The decontamination: 750 steps to the steam, 1000 of fading, then steam away and the doors
// swapped about 2050 steps after the start; the darkness stops lifting at 0.05.
TEST_F(Story, TheDecontaminationSwapsTheDoorsAbout2050StepsAfterItStarts) {
    DrawNoPixels();
    StartGame();
    GotoRoom(91);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), 91);
    Create(671, 300, obj::obj_forestContaminationDoor);
    ASSERT_FALSE(Step(749)) << Console();
    EXPECT_EQ(Slot(obj::decontaminationController, VAR_powered), 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Slot(obj::decontaminationController, VAR_powered), 1);
    EXPECT_EQ(Count(obj::steamCaller), 5);
    EXPECT_EQ(Voices(48), 1);
    const int steps = 750 + StepsUntil(2000, [&] { return Count(obj::obj_forestContaminationDoorOpen) == 1; });
    EXPECT_NEAR(steps, 2050, 3);
    EXPECT_EQ(Count(obj::steamCaller), 0);
    EXPECT_EQ(Count(obj::obj_forestContaminationDoor), 0);
    EXPECT_EQ(Get(obj::obj_forestContaminationDoorOpen, BV_x), 671);
    EXPECT_EQ(Get(obj::obj_forestContaminationDoorOpen, BV_y), -244);
    EXPECT_EQ(Get(obj::obj_forestEntranceDoor, BV_y), -256);
    const std::vector<int32_t> doors = Instances(obj::object_door);
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_EQ(Get(doors[0], BV_y), 175) << "the door nearest the controller";
    EXPECT_EQ(Get(doors[1], BV_y), 145) << "the door nearest (1000, 666)";
    EXPECT_LE(LayerAlpha("bacteriaHostile"), 1e-5);
    const double darkness = Slot(obj::obj_light_ctrl, VAR_Blackness_Value);
    EXPECT_NEAR(darkness, 0.05, 0.0011);
    EXPECT_EQ(Slot(obj::decontaminationController, VAR_alarmSet), 1);
    EXPECT_EQ(Errors(), 0) << Console();
}

// ---- The sea creature --------------------------------------------------------------------------

class SeaCreature : public StoryTest {
protected:
    void EnterWith(double soul) {
        StartGame();
        SetGlobal(VAR_gotSoul, soul);
        SetGlobal(VAR_gotDash, 0);
        PlacePlayer(1000, 475);
        Enter(99);
    }
    // The inventory's row of an item: name, amount, description, sprite, script; empty when none.
    std::vector<std::string> Row(const char* name) {
        const int32_t grid = GridIndex(firstgame::Global(VAR_playerInventory));
        for (int row = 0; row < static_cast<int>(GridHeight(nullptr, nullptr, Real(grid))); ++row) {
            Local cell = GridCell(grid, 0, row);
            if (!cell.IsString() || !cell.str || cell.str->text != std::string(name)) continue;
            std::vector<std::string> fields;
            for (int column = 0; column < 5; ++column) {
                Local value = GridCell(grid, column, row);
                fields.push_back(value.IsString() && value.str
                                     ? value.str->text
                                     : std::to_string(static_cast<int>(ScriptValue_ToReal(value))));
            }
            return fields;
        }
        return {};
    }
};

TEST_F(SeaCreature, TheTentacleReachesTheZoneAndTheSoulIsGivenOnce) {
    DrawNoPixels();
    EnterWith(0);
    ASSERT_EQ(Count(obj::mirvo), 1);
    ASSERT_EQ(Count(obj::mirvoTentacle), 0);
    PlacePlayer(390, 475);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Count(obj::mirvoTentacle), 1);
    EXPECT_EQ(Get(obj::mirvoTentacle, BV_x), 288);
    EXPECT_EQ(Get(obj::mirvoTentacle, BV_y), 567);
    EXPECT_EQ(Global(VAR_still), 1);
    const double layer = Number("layer_get_id", {Text("mirvoLayer")});
    EXPECT_EQ(Get(obj::mirvoTentacle, BV_layer), layer);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Get(obj::mirvoTentacle, BV_image_alpha), 0.006, 1e-6);
    ASSERT_FALSE(Step(9)) << Console();
    EXPECT_NEAR(Get(obj::mirvoTentacle, BV_image_alpha), 0.06, 1e-6) << "0.006 a step";

    int most = 1;
    const int gift = StepsUntil(600, [&] {
        most = std::max(most, Count(obj::mirvoTentacle));
        return Global(VAR_gotSoul) == 1;
    });
    ASSERT_GT(gift, 0) << Console();
    EXPECT_EQ(Row("Soul"), (std::vector<std::string>{"Soul", "", "You're ready now.", "453", "10"}));
    EXPECT_EQ(Voices(53), 1);
    for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern}) EXPECT_EQ(Global(flag), 1);
    EXPECT_EQ(Global(VAR_gotDash), 0);
    EXPECT_EQ(Global(VAR_still), 0);
    EXPECT_EQ(Count(obj::obj_textBox), 1);

    const int gone = StepsUntil(3000, [&] {
        most = std::max(most, Count(obj::mirvoTentacle));
        return Count(obj::mirvo) + Count(obj::mirvoController) + Count(obj::mirvoTentacle) +
                   Count(obj::mirvoTentacleDecorative) ==
               0;
    });
    EXPECT_GT(gone, 0) << "the creature left and took its controller";
    EXPECT_EQ(most, 1) << "one reaching tentacle";
    EXPECT_EQ(Global(VAR_still), 0);
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(SeaCreature, WithTheSoulAlreadyHadEveryPieceIsGoneAndTheZoneIsFree) {
    DrawNoPixels();
    EnterWith(1);
    EXPECT_EQ(Count(obj::mirvo) + Count(obj::mirvoController) + Count(obj::mirvoTentacleDecorative), 0);
    PlacePlayer(390, 475);
    ASSERT_FALSE(Step(20)) << Console();
    EXPECT_EQ(Count(obj::mirvoTentacle), 0);
    EXPECT_EQ(Global(VAR_still), 0);
    EXPECT_EQ(Errors(), 0) << Console();
}

// The gate opens the barrier only for a player holding the three main abilities on arrival: the
// barrier is the wall across the room between the door from the station and the creature, and the
// room's own walls stay either way.
class Gate : public SeaCreature, public ::testing::WithParamInterface<double> {};

TEST_P(Gate, OpensOnlyForTheThreeAbilities) {
    DrawNoPixels();
    const double main = GetParam();
    {
        StartGame();
        SetGlobal(VAR_gotSoul, 1);
        for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotMain}) SetGlobal(flag, main);
        PlacePlayer(1000, 475);
        Enter(99);
        const double layer = Number("layer_get_id", {Text("barrierAsset")});
        EXPECT_EQ(Number("layer_get_visible", {Real(layer)}), main == 1 ? 0 : 1);
        EXPECT_EQ(Count(obj::object_solid), main == 1 ? 4 : 5);
        // The walk from the door towards the creature: held at the barrier unless it is gone.
        KeyDown(kLeft);
        ASSERT_FALSE(Step(320)) << Console();
        KeyUp(kLeft);
        if (main == 1) {
            EXPECT_LT(Player(BV_x), 704) << "past the barrier's place";
        } else {
            EXPECT_GE(Player(BV_x) - 10, 720) << "held at the barrier";
            EXPECT_LT(Player(BV_x), 740);
        }
        EXPECT_EQ(Errors(), 0) << Console();
    }
}
INSTANTIATE_TEST_SUITE_P(Main, Gate, ::testing::Values(0.0, 1.0),
                         [](const auto& info) { return info.param == 1 ? "Held" : "NotHeld"; });

// ---- The ending ----------------------------------------------------------------------------------

TEST_F(Story, ThreeDrownZonesSinkNinePixelsAndSlowTheWalkToNearlyAHalf) {
    DrawNoPixels();
    StartGame();
    Enter(101);
    EXPECT_EQ(Player(BV_x), 810);
    const double y = Player(BV_y);
    SetSlot(obj::velmari, VAR_myWalkSpeed, 1);
    for (double x : {716.0, 616.0, 516.0}) {
        PlacePlayer(x, Player(BV_y));
        ASSERT_FALSE(Step(2)) << Console();
    }
    EXPECT_EQ(Count(obj::drownController), 0);
    EXPECT_EQ(Slot(obj::velmari, VAR_myWalkSpeed), 0.421875);
    EXPECT_EQ(Player(BV_y), y + 9);
    EXPECT_EQ(Errors(), 0) << Console();
}

// Only leftward steps stand in the ending room: a step right is undone with one sound.
TEST_F(Story, TheEndingRoomUndoesStepsToTheRight) {
    DrawNoPixels();
    StartGame();
    Enter(101);
    const double x = Player(BV_x);
    KeyDown(kRight);
    ASSERT_FALSE(Step(20)) << Console();
    KeyUp(kRight);
    EXPECT_EQ(Player(BV_x), x);
    EXPECT_EQ(Voices(0), 1);
    KeyDown(kLeft);
    ASSERT_FALSE(Step(10)) << Console();
    KeyUp(kLeft);
    EXPECT_LT(Player(BV_x), x);
    EXPECT_EQ(Errors(), 0) << Console();
}

// The end trigger: the player held at its x turns, sinks and darkens for 1000 steps from the
// first touch, whatever touches follow.
TEST_F(Story, TheEndTriggerTurnsAndSinksThePlayerForAThousandSteps) {
    DrawNoPixels();
    StartGame();
    Enter(101);
    const double darkness = Slot(obj::obj_light_ctrl, VAR_Blackness_Value);
    PlacePlayer(316, Player(BV_y));
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Slot(obj::endTrigger, VAR_rotate), 1);
    const int steps = StepsUntil(1100, [&] {
        EXPECT_EQ(Player(BV_x), 300);
        return Slot(obj::endTrigger, VAR_rotate) == 0;
    });
    EXPECT_EQ(steps, 1000) << "1000 steps from the touch";
    // The alarm rings before the step of its frame: 999 steps turned and darkened.
    EXPECT_NEAR(Player(BV_image_angle), -999 * 0.05, 1e-3);
    EXPECT_NEAR(Slot(obj::obj_light_ctrl, VAR_Blackness_Value), darkness + 999 * 0.00075, 1e-9);
    EXPECT_GT(Player(BV_gravity), 0.0009);
    EXPECT_EQ(Slot(obj::endTrigger, VAR_collisionDone), 1);
    EXPECT_EQ(Errors(), 0) << Console();
}

// From the darkness 1 of the ending menu room, 200 steps to the title room, where the fade and
// the controller go and the flags but the dash's are cleared. A darkness that skipped past 0 would
// keep the game here: the test gives the fade room to show the exit.
TEST_F(Story, TheEndingMenuReturnsToTheTitleAfterTwoHundredSteps) {
    DrawNoPixels();
    StartGame();
    for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotSoul, VAR_gotDash}) SetGlobal(flag, 1);
    SetSlot(obj::velmari, VAR_myWalkSpeed, 0.421875);
    GotoRoom(102);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), 102);
    EXPECT_EQ(Slot(obj::obj_light_ctrl, VAR_Blackness_Value), 1);
    EXPECT_EQ(Slot(obj::velmari, VAR_myWalkSpeed), 1);
    EXPECT_EQ(Player(BV_x), 1056);
    EXPECT_EQ(Player(BV_y), 384);
    EXPECT_EQ(Get(obj::object_escMenu, BV_visible), 0);
    EXPECT_EQ(StepsUntil(300, [&] { return Room() != 102; }), 200);
    EXPECT_EQ(Room(), 1);
    EXPECT_EQ(Count(obj::endMenuController), 0);
    EXPECT_EQ(Count(obj::object_SecondFade), 0);
    for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotSoul}) EXPECT_EQ(Global(flag), 0);
    EXPECT_EQ(Global(VAR_gotDash), 1);
    EXPECT_EQ(Errors(), 0) << Console();
}

}  // namespace
