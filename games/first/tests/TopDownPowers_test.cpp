// test-runs: parts
// The top-down powers and what the hub makes of them, the clock world's ghosts and the dog room's
// bulldog.
#include <gtest/gtest.h>

#include <cmath>

#include "games/first/testing/TopDownTesting.h"

using namespace firstgame;

namespace {

using TopDownPowers = TopDownTest;

constexpr int kPickupSound = 73;

// Touch, 120 steps to obtain it (every rain ground hidden), 600 more to the hub at (128, 96).
TEST_F(TopDownPowers, TheFirstPowerIsObtainedAfter120StepsAndSendsThePlayerToTheHub600Later) {
    DrawNoPixels();
    StartIn(kRainWorld);
    const int32_t secondGround = Create(300, 300, obj::elmnt_rpgRainGround);
    const int32_t power = Instances(obj::rpgPower1).at(0);
    PlaceTopDown(Get(power, BV_x), Get(power, BV_y));
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_TRUE(Playing(kPickupSound));
    EXPECT_EQ(Slot(power, VAR_powered), 1);
    ASSERT_FALSE(Step(119)) << Console();
    EXPECT_EQ(Get(power, BV_image_index), 0);
    EXPECT_EQ(Global(VAR_rpg1power), 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(power, BV_image_index), 1);
    EXPECT_EQ(Global(VAR_rpg1power), 1);
    for (int32_t ground : Instances(obj::elmnt_rpgRainGround)) EXPECT_EQ(Get(ground, BV_visible), 0) << ground;
    EXPECT_TRUE(Exists(secondGround));
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Get(power, BV_image_index), 1) << "the power's sprite stands still";
    // The touch's step counts as the first of the 720.
    ASSERT_FALSE(Step(593)) << Console();
    EXPECT_EQ(Room(), kRainWorld);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), kHub);
    EXPECT_EQ(PlayerX(), 128);
    EXPECT_EQ(PlayerY(), 96);
    EXPECT_EQ(Errors(), 0) << Console();
}

// A touch while the pick-up sound plays counts only once the sound is over; a power once obtained
// is not obtained again.
TEST_F(TopDownPowers, ATouchCountsOnlyOnceTheSoundIsSilentAndOnlyOnce) {
    DrawNoPixels();
    StartIn(kRainWorld);
    const int32_t power = Instances(obj::rpgPower1).at(0);
    Play(kPickupSound, true);
    PlaceTopDown(Get(power, BV_x), Get(power, BV_y));
    ASSERT_FALSE(Step(30)) << Console();
    EXPECT_EQ(Slot(power, VAR_powered), 0);
    EXPECT_LT(Alarm(power, 0), 0);
    CallBuiltin("audio_stop_sound", {Real(kPickupSound)});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Slot(power, VAR_powered), 1);
    EXPECT_EQ(Alarm(power, 0), 120);
    ASSERT_FALSE(Step(130)) << Console();
    EXPECT_EQ(Alarm(power, 0), -1) << "not set again while the player stands on it";
    EXPECT_GT(Alarm(power, 1), 0);
}

// With the wave controller of the top-down event in the room the power's return does nothing: the
// controller performs it on its own timer.
TEST_F(TopDownPowers, AWaveControllerTakesOverTheReturn) {
    DrawNoPixels();
    StartIn(kRainWorld);
    const int32_t power = Instances(obj::rpgPower1).at(0);
    Create(0, 0, obj::obj_controller_wave_rpgEvent);
    const double x = PlayerX(), y = PlayerY();
    SetAlarm(power, 1, 1);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Room(), kRainWorld);
    EXPECT_EQ(PlayerX(), x);
    EXPECT_EQ(PlayerY(), y);
}

// A wave controller made with the touch: the power is obtained as ever, but the return to the hub
// is the controller's, 360 steps after its creation, with the player at (128, 96).
TEST_F(TopDownPowers, TheWaveControllerReturnsToTheHub360StepsAfterItsCreation) {
    DrawNoPixels();
    StartIn(kRainWorld);
    const int32_t power = Instances(obj::rpgPower1).at(0);
    const int32_t controller = Create(0, 0, obj::obj_controller_wave_rpgEvent);
    EXPECT_EQ(Alarm(controller, 0), 360);
    PlaceTopDown(Get(power, BV_x), Get(power, BV_y));
    ASSERT_FALSE(Step(359)) << Console();
    EXPECT_EQ(Room(), kRainWorld);
    EXPECT_EQ(Global(VAR_rpg1power), 1) << "the power is still obtained";
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), kHub);
    EXPECT_EQ(PlayerX(), 128);
    EXPECT_EQ(PlayerY(), 96);
    EXPECT_EQ(Errors(), 0) << Console();
}

// The second power shows both ghosts and puts the mirror double within 100 pixels of the player.
TEST_F(TopDownPowers, TheSecondPowerShowsTheGhostsNearThePlayer) {
    DrawNoPixels();
    StartIn(kClockWorld);
    StopScreenWave();  // the power's own return, 720 steps after the touch
    EXPECT_EQ(Builtin(obj::rpgGhostNpc, BV_visible), 0);
    EXPECT_EQ(Builtin(obj::rpgVelmariGhost, BV_visible), 0);
    const int32_t power = Instances(obj::rpgPower2).at(0);
    PlaceTopDown(Get(power, BV_x), Get(power, BV_y));
    ASSERT_FALSE(Step(121)) << Console();
    EXPECT_EQ(Global(VAR_rpg2power), 1);
    EXPECT_EQ(Builtin(obj::rpgGhostNpc, BV_visible), 1);
    EXPECT_EQ(Builtin(obj::rpgVelmariGhost, BV_visible), 1);
    EXPECT_LE(std::fabs(Builtin(obj::rpgVelmariGhost, BV_x) - PlayerX()), 101);
    EXPECT_LE(std::fabs(Builtin(obj::rpgVelmariGhost, BV_y) - PlayerY()), 101);
    ASSERT_GT(StepUntilRoomChanges(605), 0) << Console();
    EXPECT_EQ(Room(), kHub);
    EXPECT_FALSE(Playing(kPickupSound)) << "the world's room end stops every sound";
    EXPECT_EQ(Errors(), 0) << Console();
}

// The hub rebuilt from the powers held: the port's frame, the floor layers, the lit indicators and
// the doors they take away.
struct HubCase {
    const char* name;
    double first, second;
    double portFrame;
    bool floor1, floor2, floor2Detail, floor3;
    int doors;
};

class TopDownHub : public TopDownTest, public ::testing::WithParamInterface<HubCase> {
protected:
    bool LayerVisible(const char* name) {
        ScriptValue id = CallBuiltin("layer_get_id", {Text(name)});
        ScriptValue visible = CallBuiltin("layer_get_visible", {id});
        return ScriptValue_ToReal(visible) > 0.5;
    }
};

TEST_P(TopDownHub, ThePortAndTheIndicatorsShowThePowersHeld) {
    DrawNoPixels();
    const HubCase& c = GetParam();
    StartInField();
    SetGlobal(VAR_rpg1power, c.first);
    SetGlobal(VAR_rpg2power, c.second);
    GotoRoom(kHub);
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Room(), kHub);
    EXPECT_EQ(Builtin(obj::rpgPort, BV_image_index), c.portFrame);
    EXPECT_EQ(LayerVisible("floor1"), c.floor1);
    EXPECT_EQ(LayerVisible("floor2"), c.floor2);
    EXPECT_EQ(LayerVisible("floor2Detail"), c.floor2Detail);
    EXPECT_EQ(LayerVisible("floor3"), c.floor3);
    EXPECT_EQ(Builtin(obj::rpgPower1indicator, BV_image_index), c.first);
    EXPECT_EQ(Builtin(obj::rpgPower2indicator, BV_image_index), c.second);
    EXPECT_EQ(Count(obj::rpgDoor), c.doors);
    // The door each indicator takes away is its own world's.
    bool toRainWorld = false, toClockWorld = false;
    for (int32_t door : Instances(obj::rpgDoor)) {
        toRainWorld = toRainWorld || Slot(door, VAR_targetroom) == kRainWorld;
        toClockWorld = toClockWorld || Slot(door, VAR_targetroom) == kClockWorld;
    }
    EXPECT_EQ(toRainWorld, c.first == 0);
    EXPECT_EQ(toClockWorld, c.second == 0);
    EXPECT_EQ(Errors(), 0) << Console();
}

const HubCase kHubs[] = {
    {"no_power", 0, 0, 0, true, true, true, true, 3},
    {"first_power", 1, 0, 1, false, true, true, false, 2},
    {"second_power", 0, 1, 2, false, true, true, false, 2},
    {"both_powers", 1, 1, 3, false, false, false, true, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, TopDownHub, ::testing::ValuesIn(kHubs),
                         [](const auto& info) { return std::string(info.param.name); });

// With both powers the port opens 180 steps after the hub starts, is gone when its opening ends,
// and the wall beside the wall deleter goes in the next step.
TEST_F(TopDownPowers, WithBothPowersThePortOpensAndTakesTheNearestWall) {
    DrawNoPixels();
    StartInField();
    SetGlobal(VAR_rpg1power, 1);
    SetGlobal(VAR_rpg2power, 1);
    GotoRoom(kHub);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), kHub);
    const int32_t deleter = Instances(obj::rpgWallDeleter).at(0);
    const double dx = Get(deleter, BV_x), dy = Get(deleter, BV_y);
    const int walls = Count(obj::object_solid);
    ASSERT_GE(walls, 2);
    ScriptValue nearest = CallBuiltin("instance_nearest", {Real(dx), Real(dy), Real(obj::object_solid)});
    const int32_t wall = static_cast<int32_t>(ScriptValue_ToReal(nearest));
    int opened = -1, gone = -1, wallGone = -1;
    for (int step = 1; step <= 200 && wallGone < 0; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        if (opened < 0 && Count(obj::rpgPort) == 1 && Builtin(obj::rpgPort, BV_sprite_index) == 306) opened = step;
        if (gone < 0 && Count(obj::rpgPort) == 0) gone = step;
        if (wallGone < 0 && !Exists(wall)) wallGone = step;
        if (gone < 0) ASSERT_TRUE(Exists(wall)) << "the wall stays while the port is there";
    }
    EXPECT_GE(opened, 177);
    EXPECT_LE(opened, 180);
    EXPECT_GT(gone, opened) << "the opening plays to its end";
    EXPECT_LE(gone, opened + 3);
    // The port goes with the end of its animation, before the steps of the frame that sees it gone.
    EXPECT_GE(wallGone, gone);
    EXPECT_LE(wallGone, gone + 1);
    EXPECT_EQ(Count(obj::object_solid), walls - 1);
    EXPECT_EQ(Count(obj::rpgWallDeleter), 0);
    EXPECT_EQ(Errors(), 0) << Console();
}

// An indicator in a room without a door, and a wall deleter in a room without a wall, take nothing
// but themselves.
TEST_F(TopDownPowers, IndicatorsAndTheWallDeleterFindNothingInAnEmptyRoom) {
    DrawNoPixels();
    StartIn(kRainWorld);
    CallBuiltin("instance_destroy", {Real(obj::object_solid)});  // the world's walls
    SetGlobal(VAR_rpg1power, 1);
    const int32_t indicator = Create(100, 100, obj::rpgPower1indicator);
    const int32_t deleter = Create(100, 100, obj::rpgWallDeleter);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_TRUE(Exists(indicator));
    EXPECT_EQ(Get(indicator, BV_image_index), 1);
    EXPECT_FALSE(Exists(deleter));
    EXPECT_EQ(Count(obj::rpgPower1), 1);
    EXPECT_EQ(Errors(), 0) << Console();
}

// The mirror double walks a pixel a step against each arrow held, shows frame 0 with none, and
// stays inside the room.
TEST_F(TopDownPowers, TheMirrorDoubleWalksAgainstTheArrowsAndStaysInTheRoom) {
    DrawNoPixels();
    StartIn(kClockWorld);
    const int32_t ghost = Instances(obj::rpgVelmariGhost).at(0);
    const int32_t other = Instances(obj::rpgGhostNpc).at(0);
    Set(other, BV_x, 900);  // out of its way
    Set(other, BV_y, 600);
    SetAlarm(other, 0, 10000);
    const struct {
        std::vector<int> keys;
        double dx, dy, sprite;
    } moves[] = {{{kLeft}, 10, 0, 1}, {{kRight}, -10, 0, 0},      {{kDown}, 0, -10, 2},
                 {{kUp}, 0, 10, 3},   {{kLeft, kRight}, 0, 0, 0}, {{kLeft, kUp}, 10, 10, 3}};
    for (const auto& move : moves) {
        Set(ghost, BV_x, 400);
        Set(ghost, BV_y, 300);
        for (int key : move.keys) KeyDown(key);
        ASSERT_FALSE(Step(10)) << Console();
        for (int key : move.keys) KeyUp(key);
        EXPECT_EQ(Get(ghost, BV_x), 400 + move.dx) << move.keys.size() << " keys, first " << move.keys[0];
        EXPECT_EQ(Get(ghost, BV_y), 300 + move.dy) << move.keys.size() << " keys, first " << move.keys[0];
        EXPECT_EQ(Get(ghost, BV_sprite_index), move.sprite) << move.keys.size() << " keys, first " << move.keys[0];
    }
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(ghost, BV_image_index), 0);
    // Pushed against the left edge, it stays in.
    Set(ghost, BV_x, 15);
    KeyDown(kRight);
    ASSERT_FALSE(Step(40)) << Console();
    KeyUp(kRight);
    EXPECT_GE(Get(ghost, BV_bbox_left), -1);
    EXPECT_GT(Get(ghost, BV_x), 0);
    EXPECT_EQ(Errors(), 0) << Console();
}

// Meeting the other ghost, the double jumps up to 400 pixels each way; one that lands wholly outside
// the room is put back each step where that step found it, so it stays out there and no arrow moves it.
TEST_F(TopDownPowers, AMirrorDoubleThatJumpsOutOfTheRoomIsHeldWhereItLanded) {
    DrawNoPixels();
    StartIn(kClockWorld);
    const int32_t ghost = Instances(obj::rpgVelmariGhost).at(0);
    const int32_t other = Instances(obj::rpgGhostNpc).at(0);
    SetAlarm(other, 0, 10000);
    Set(other, BV_x, 40);  // by the top left corner: most jumps leave the room
    Set(other, BV_y, 40);
    CallBuiltin("random_set_seed", {Real(12)});
    bool outside = false;
    for (int meeting = 0; meeting < 20 && !outside; ++meeting) {
        Set(ghost, BV_x, 40);
        Set(ghost, BV_y, 40);
        ASSERT_FALSE(Step(1)) << Console();
        outside = Get(ghost, BV_bbox_right) < 0 || Get(ghost, BV_bbox_bottom) < 0;
    }
    ASSERT_TRUE(outside) << "no jump left the room";
    const double x = Get(ghost, BV_x), y = Get(ghost, BV_y);
    for (int key : {kLeft, kUp}) {
        KeyDown(key);
        ASSERT_FALSE(Step(5)) << Console();
        KeyUp(key);
        EXPECT_EQ(Get(ghost, BV_x), x) << "key " << key;
        EXPECT_EQ(Get(ghost, BV_y), y) << "key " << key;
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

// The other ghost lands within 32 pixels of the player every 200 to 300 steps, seen or not.
TEST_F(TopDownPowers, TheGhostKeepsJumpingNearThePlayer) {
    DrawNoPixels();
    StartIn(kClockWorld);
    StopScreenWave();
    const int32_t ghost = Instances(obj::rpgGhostNpc).at(0);
    ASSERT_EQ(Get(ghost, BV_visible), 0);
    Set(ghost, BV_x, 1000);
    int jumps = 0, last = 0;
    for (int step = 1; step <= 700; ++step) {
        const double x = Get(ghost, BV_x), y = Get(ghost, BV_y);
        ASSERT_FALSE(Step(1)) << Console();
        if (Get(ghost, BV_x) == x && Get(ghost, BV_y) == y) continue;
        EXPECT_LE(std::fabs(Get(ghost, BV_x) - PlayerX()), 32);
        EXPECT_LE(std::fabs(Get(ghost, BV_y) - PlayerY()), 32);
        if (jumps > 0) {
            EXPECT_GE(step - last, 199);
            EXPECT_LE(step - last, 301);
        }
        last = step;
        ++jumps;
        Set(ghost, BV_x, 1000);
    }
    EXPECT_GE(jumps, 2);
}

// The bulldog: touching its trigger widens every wall ten times; the room darkens from 0 by 0.002 a
// step, and on the 500th step the player wakes up at home.
TEST_F(TopDownPowers, TheBulldogDarkensTheRoomAndWakesThePlayerAtHome) {
    DrawNoPixels();
    StartIn(kDogRoom);
    ASSERT_GE(Count(obj::object_solid), 2);
    const int32_t trigger = Instances(obj::bullDogCollision).at(0);
    PlaceTopDown(Get(trigger, BV_x), Get(trigger, BV_y));
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::bullDogCollision), 0);
    for (int32_t wall : Instances(obj::object_solid)) EXPECT_EQ(Get(wall, BV_image_xscale), 10);
    ASSERT_EQ(Count(obj::obj_light_ctrl), 0);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Count(obj::obj_light_ctrl), 1);
    EXPECT_NEAR(Var(obj::obj_light_ctrl, VAR_Blackness_Value), 0.002, 1e-9) << "from 0, one step of darkening";
    EXPECT_EQ(Builtin(obj::npc_rpgBullDog, BV_sprite_index), 393);
    ASSERT_FALSE(Step(100)) << Console();
    EXPECT_NEAR(Var(obj::obj_light_ctrl, VAR_Blackness_Value), 0.202, 1e-9);
    EXPECT_EQ(Builtin(obj::npc_rpgBullDog, BV_image_index), 18) << "the waking stops on its frame 18";
    ASSERT_FALSE(Step(398)) << Console();
    EXPECT_EQ(Room(), kDogRoom);
    EXPECT_EQ(Count(obj::rpgVelmari), 1);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::rpgVelmari), 0) << "removed on the 500th step";
    ASSERT_GT(StepUntilRoomChanges(2), -2);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), 4);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 935);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 623);
    EXPECT_EQ(Count(obj::trigger_wake), 1);
    EXPECT_EQ(Global(VAR_komeroLastTime), 0);
    EXPECT_EQ(Errors(), 0) << Console();
}

}  // namespace
