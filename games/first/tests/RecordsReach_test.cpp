// test-runs: each
// Events that the main routes and a short visit to each room do not reach: the timed rides of the
// elevators, the load menu's way back to the title, the garden ghost's jump to the player, the
// clock world's later turns, the full-screen key, the dash form's Shift, the inventory's Up arrow,
// the examine probe at the hub's door, the fountain and the call panel, the castle's near tower
// wrapping round the field, the second escalator and the eel that swims out of its water.
#include <gtest/gtest.h>

#include "Files/Graphics/DrawState.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kTitleRoom = 1, kLoadRoom = 3, kCastleElevator = 42, kElevatorSecondFloor = 44;
constexpr int kF4 = 115;
constexpr int kDashScript = 9, kAddItemScript = 12;

class RecordsReach : public FirstWorldTest {
protected:
    // Runs frames without drawing them (the rides only count steps).
    std::optional<int> Run(int frames) {
        Run_DrawEnabled = false;
        std::optional<int> exit = Step(frames);
        Run_DrawEnabled = true;
        return exit;
    }
    // The player on a spot and the examine key pressed; the probe's pulse lasts two steps.
    void ExamineAt(double x, double y) {
        PlacePlayer(x, y);
        ASSERT_FALSE(Step(1)) << Console();
        Press(kEnter);
        ASSERT_FALSE(Step(3)) << Console();
    }
};

// Each moving car holds a timer that takes the player to its floor once the ride's steps are over,
// and not a step before.
struct RideCase {
    const char* name;
    int car, floor, steps;
};

TEST_F(RecordsReach, EachElevatorCarArrivesAtItsFloorWhenItsRideIsOver) {
    DrawNoPixels();
    const RideCase rides[] = {
        {"apartment up", 63, 62, 300}, {"apartment down", 64, 61, 300}, {"back up", 67, 65, 300},
        {"back down", 68, 66, 300},    {"castle down", 45, 42, 900},
    };
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    for (const RideCase& ride : rides) {
        GotoRoom(ride.car);
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), ride.car) << ride.name;
        ASSERT_FALSE(Run(ride.steps - 10)) << Console();
        EXPECT_EQ(Room(), ride.car) << ride.name << ": arrived early";
        ASSERT_FALSE(Run(20)) << Console();
        EXPECT_EQ(Room(), ride.floor) << ride.name;
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Shift and Escape both leave the load menu for the title, with no slot loaded.
TEST_F(RecordsReach, ShiftOrEscapeLeavesTheLoadMenuForTheTitle) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    for (int key : {kShift, kEscape}) {
        GotoRoom(kLoadRoom);
        ASSERT_FALSE(Step(5)) << Console();
        ASSERT_EQ(Room(), kLoadRoom);
        ASSERT_EQ(Count(obj::object_Load), 1);
        Press(key);
        ASSERT_FALSE(Step(3)) << Console();
        EXPECT_EQ(Room(), kTitleRoom) << "key " << key;
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The garden ghost waits, then appears where the player stands, and waits again.
TEST_F(RecordsReach, TheGardenGhostJumpsToThePlayerWhenItsWaitIsOver) {
    DrawNoPixels();
    StartIn(kCastleGarden, 300, 700);
    CInstance* ghost = Instance_Find(obj::gardenGhostNpc);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(Get(ghost, "x"), 300);
    // The wait is random in [200, 1000) steps; a short one keeps the run small.
    ghost->alarms[0] = 5;
    ASSERT_FALSE(Step(6)) << Console();
    EXPECT_EQ(Get(ghost, "x"), Get(Player(), "x"));
    EXPECT_EQ(Get(ghost, "y"), Get(Player(), "y"));
    EXPECT_GE(ghost->alarms[0], 190);
    EXPECT_LT(ghost->alarms[0], 1000);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The clock swarm turns to 315 at its first alarm and to 225 at its second, 360 steps after it was
// made; the clock people turn to 315 and arm their alarm again after their 360 steps.
TEST_F(RecordsReach, TheClockWorldsSwarmAndPeopleTurnWhenTheirAlarmsRing) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    GotoRoom(kClockWorld);
    ASSERT_FALSE(Run(1)) << Console();
    ASSERT_EQ(Room(), kClockWorld);
    CInstance* swarm = Instance_Find(obj::clockSwarm);
    CInstance* walker = Instance_Find(obj::clockPeople);
    ASSERT_NE(swarm, nullptr);
    ASSERT_NE(walker, nullptr);
    ASSERT_FALSE(Run(200)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 315);
    ASSERT_FALSE(Run(165)) << Console();
    EXPECT_EQ(Get(swarm, "direction"), 225);
    EXPECT_EQ(Get(swarm, "speed"), 1);
    EXPECT_GT(walker->alarms[0], 300) << "the walker's alarm is armed again";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// F4 puts the window in full screen, and the next F4 takes it out again.
TEST_F(RecordsReach, FFourTogglesFullScreen) {
    DrawNoPixels();
    StartIn(kNexus);
    Press(kF4);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Call("window_get_fullscreen", {}), 1);
    Press(kF4);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Call("window_get_fullscreen", {}), 0);
}

// With the dash form on (the dash item's script, as its Equip runs it), Shift runs the dash action,
// which makes the dash only when none is out: the form's own dash stays the only one.
TEST_F(RecordsReach, TheDashFormsShiftMakesTheDash) {
    DrawNoPixels();
    StartIn(kNexus);
    Local result;
    Script_CallByIndex(Player(), Player(), &result, 0, kDashScript, nullptr);
    ASSERT_EQ(Global(VAR_action), 4);
    ASSERT_EQ(Count(obj::dashObject), 1);
    CallBuiltin("instance_destroy", {Real(obj::dashObject)});
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Count(obj::dashObject), 0);
    for (int press = 0; press < 2; ++press) {
        Press(kShift);
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_EQ(Count(obj::dashObject), 1) << "press " << press;
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// In the open inventory, Down twice then Up once leaves the second item selected.
TEST_F(RecordsReach, TheInventorysUpArrowSelectsTheItemAbove) {
    DrawNoPixels();
    StartIn(kNexus);
    for (const char* name : {"Tear", "Ink", "Lantern"}) {
        Local grid = firstgame::Global(VAR_playerInventory), item = Text(name), amount = Real(1), about = Text("about"),
              sprite = Real(8), script = Real(6), added;
        ScriptValue* args[] = {&grid, &item, &amount, &about, &sprite, &script};
        Script_CallByIndex(Player(), Player(), &added, 6, kAddItemScript, args);
    }
    Press(kCtrl);
    ASSERT_FALSE(Step(3)) << Console();
    ASSERT_EQ(Count(obj::objInventoryGUI), 1);
    for (int key : {kDown, kDown, kUp}) {
        Press(key);
        ASSERT_FALSE(Step(2)) << Console();
    }
    EXPECT_EQ(Global(VAR_itemSelected), 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Examined by the player, the hub's door picture gives the probe its sprite's shape, and the lower
// call panel of the castle's second floor starts the ride down.
TEST_F(RecordsReach, TheProbeMeetsTheHubsDoorAndTheCallPanelDown) {
    DrawNoPixels();
    StartIn(kNexus);
    CInstance* door = Instance_Find(obj::obj_nexusDoorSprite);
    ASSERT_NE(door, nullptr);
    Set(Instance_Find(obj::object_check), "mask_index", 40);
    ExamineAt((Get(door, "bbox_left") + Get(door, "bbox_right")) / 2,
              (Get(door, "bbox_top") + Get(door, "bbox_bottom")) / 2);
    EXPECT_EQ(Builtin(obj::object_check, BV_mask_index), -4) << "the probe's shape is its sprite's";

    GoAndSettle(kElevatorSecondFloor);
    CInstance* panel = Instance_Find(obj::trigger_elevator1_down);
    ASSERT_NE(panel, nullptr);
    ExamineAt((Get(panel, "bbox_left") + Get(panel, "bbox_right")) / 2,
              (Get(panel, "bbox_top") + Get(panel, "bbox_bottom")) / 2);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Room(), kCastleElevator);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Examining the fountain turns the probe off at once.
TEST_F(RecordsReach, ExaminingTheFountainTurnsTheProbeOff) {
    DrawNoPixels();
    StartIn(kFountainRoom);
    CInstance* fountain = Instance_Find(obj::fountainTrigger);
    ASSERT_NE(fountain, nullptr);
    PlacePlayer((Get(fountain, "bbox_left") + Get(fountain, "bbox_right")) / 2,
                (Get(fountain, "bbox_top") + Get(fountain, "bbox_bottom")) / 2);
    ASSERT_FALSE(Step(1)) << Console();
    Press(kEnter);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Builtin(obj::object_check, BV_sprite_index), -4);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The castle's near tower drifts with the walk, away from the player: once it crosses the field's
// left edge it comes back in at the right.
TEST_F(RecordsReach, TheNearTowerDriftingOffTheFieldComesBackAtTheOtherSide) {
    DrawNoPixels();
    StartIn(kCastleField, 1200, 1700);
    const double width = Get(Player(), "room_width");
    CInstance* near = Instance_Find(obj::castleTowerNear);
    ASSERT_NE(near, nullptr);
    Set(near, "x", 0.05);
    // move_wrap's margin is one pixel: the tower is past it after 11 steps.
    KeyDown(kRight);
    ASSERT_FALSE(Step(14)) << Console();
    KeyUp(kRight);
    EXPECT_GT(Get(near, "x"), width - 10) << "wrapped to the right";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Walking into the second escalator holds the player and starts its ride along path 8.
TEST_F(RecordsReach, TheSecondEscalatorTakesThePlayerAlongItsPath) {
    DrawNoPixels();
    StartIn(kBetonHallway3);
    CInstance* escalator = Instance_Find(obj::object_escalatorDoor2);
    ASSERT_NE(escalator, nullptr);
    ASSERT_EQ(Get(escalator, "sprite_index"), 41) << "its Create gives it the door's shape";
    PlacePlayer((Get(escalator, "bbox_left") + Get(escalator, "bbox_right")) / 2,
                (Get(escalator, "bbox_top") + Get(escalator, "bbox_bottom")) / 2);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Global(VAR_still), 1);
    EXPECT_EQ(Get(Player(), "path_index"), 8);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// An eel that swims out of the room comes back at a random place inside it.
TEST_F(RecordsReach, AnEelThatLeavesTheWaterComesBackInside) {
    DrawNoPixels();
    StartIn(kEastWater);
    CInstance* eel = Instance_Find(obj::npc_eel);
    ASSERT_NE(eel, nullptr);
    // Its strokes carry it left, out past the room's edge.
    Set(eel, "x", -40);
    Set(eel, "y", 620);
    bool back = false;
    for (int step = 0; step < 30 && !back; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        back = Get(eel, "x") > 0;
    }
    ASSERT_TRUE(back) << "x " << Get(eel, "x");
    EXPECT_LT(Get(eel, "x"), Get(eel, "room_width"));
    EXPECT_GE(Get(eel, "y"), 0);
    EXPECT_LT(Get(eel, "y"), Get(eel, "room_height"));
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
