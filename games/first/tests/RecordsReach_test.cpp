// test-runs: parts
// Events that the main routes and a short visit to each room do not reach: the timed rides of the
// elevators, the load menu's way back to the title, the garden ghost's jump to the player, the
// clock world's later turns, the full-screen key, the dash form's Shift, the inventory's Up arrow,
// the examine probe at the hub's door, the fountain and the call panel, the castle's near tower
// wrapping round the field, the second escalator and the eel that swims out of its water, the sort
// header of the inventory window, the instant door, the crying figure, the rain moon's element and
// the water's ripples.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/IO/IO_Input.h"
#include "games/first/player/Inventory.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kTitleRoom = 1, kLoadRoom = 3, kElevatorSecondFloor = 44, kCastleRideDown = 45;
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
    // The named items given to the player, one of each, then the inventory opened with Ctrl.
    void OpenInventoryHolding(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Local grid = firstgame::Global(VAR_playerInventory), item = Text(name), amount = Real(1),
                  about = Text("about"), sprite = Real(8), script = Real(6), added;
            ScriptValue* args[] = {&grid, &item, &amount, &about, &sprite, &script};
            Script_CallByIndex(Player(), Player(), &added, 6, kAddItemScript, args);
        }
        Press(kCtrl);
        ASSERT_FALSE(Step(3)) << Console();
        ASSERT_EQ(Count(obj::objInventoryGUI), 1);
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
    ASSERT_NO_FATAL_FAILURE(OpenInventoryHolding({"Tear", "Ink", "Lantern"}));
    for (int key : {kDown, kDown, kUp}) {
        Press(key);
        ASSERT_FALSE(Step(2)) << Console();
    }
    EXPECT_EQ(Global(VAR_itemSelected), 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Examined by the player, the hub's door picture gives the probe its sprite's shape, and the call
// panel of the castle's second floor starts the ride down.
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
    EXPECT_EQ(Room(), kCastleRideDown) << "the panel calls the car down, not the lower floor itself";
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

// The name in the inventory's first row.
std::string FirstRowNameForReach() {
    Local cell = GridCell(GridIndex(firstgame::Global(VAR_playerInventory)), 0, 0);
    return cell.IsString() && cell.str && cell.str->text ? cell.str->text : "?";
}

// The sort header over the open window's name column: the first click sorts the items by name from
// the last, the next from the first, each putting the selection back on the top row.
TEST_F(RecordsReach, ClickingTheInventorysSortHeaderSortsByNameOneWayThenTheOther) {
    DrawNoPixels();
    constexpr int kHome = 4;
    StartIn(kHome);
    ASSERT_NO_FATAL_FAILURE(OpenInventoryHolding({"Ink", "Tear", "Lantern"}));
    CInstance* header = Instance_Find(obj::objInventoryClickable);
    ASSERT_NE(header, nullptr);
    CInstance* window = Instance_Find(obj::objInventoryGUI);
    EXPECT_GE(Get(header, "bbox_top"), Get(window, "bbox_top")) << "the header stands on the window";
    EXPECT_LE(Get(header, "bbox_bottom"), Get(window, "bbox_bottom"));
    // The window is seen through view 1: the click lands where the header is shown.
    int clickX = 0, clickY = 0;
    Window_RoomToView(1, float(Get(header, "x") + 8), float(Get(header, "y") + 8), &clickX, &clickY);
    firstgame::Global(VAR_itemSelected) = Real(2);
    for (const char* first : {"Tear", "Ink"}) {
        IO_OnMouseMove(clickX, clickY);
        IO_OnMouseDown(1, clickX, clickY);
        ASSERT_FALSE(Step(1)) << Console();
        IO_OnMouseUp(1, clickX, clickY);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(FirstRowNameForReach(), first);
        EXPECT_EQ(Global(VAR_itemSelected), 0);
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Examining the instant door holds the player and, once the fade's frames are over, takes it to the
// door's target with nothing drawn by the door.
TEST_F(RecordsReach, ExaminingTheInstantDoorTakesThePlayerThroughIt) {
    DrawNoPixels();
    constexpr int kJacketRoom = 84, kJacketDoorTarget = 83;
    StartIn(kJacketRoom);
    CInstance* door = Instance_Find(obj::object_instantCheckdoor);
    ASSERT_NE(door, nullptr);
    ExamineAt((Get(door, "bbox_left") + Get(door, "bbox_right")) / 2,
              (Get(door, "bbox_top") + Get(door, "bbox_bottom")) / 2);
    EXPECT_EQ(Builtin(obj::object_check, BV_mask_index), -4) << "the probe's shape is its sprite's";
    EXPECT_EQ(Global(VAR_still), 1);
    bool arrived = false;
    for (int step = 0; step < 300 && !arrived; ++step) {
        ASSERT_FALSE(Run(1)) << Console();
        arrived = Room() == kJacketDoorTarget;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(Get(Player(), "x"), 1000);
    EXPECT_EQ(Get(Player(), "y"), 505);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Examined, the crying figure sheds a tear from its eye for each step the probe is over it.
TEST_F(RecordsReach, ExaminingTheCryingFigureShedsATear) {
    DrawNoPixels();
    constexpr int kRainMoonEnd = 54;
    StartIn(kRainMoonEnd);
    CInstance* figure = Instance_Find(obj::elmnt_cry);
    ASSERT_NE(figure, nullptr);
    ASSERT_GT(Get(figure, "bbox_bottom"), Get(figure, "bbox_top")) << "the figure has a shape to examine";
    Local system = firstgame::Global(VAR_tearSystem);
    const double before = Call("part_particles_count", {system});
    ExamineAt((Get(figure, "bbox_left") + Get(figure, "bbox_right")) / 2,
              (Get(figure, "bbox_top") + Get(figure, "bbox_bottom")) / 2);
    const double tears = Call("part_particles_count", {system}) - before;
    EXPECT_GE(tears, 1);
    EXPECT_LE(tears, 2) << "one a step, for the probe's two steps";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The rain moon's element rests on its first frame until its alarm, plays its animation once with
// the mirror copying each frame, and at the end rests again for 500 to 999 steps.
TEST_F(RecordsReach, TheRainMoonsElementPlaysOnceThenRestsAgain) {
    DrawNoPixels();
    constexpr int kRainMoon = 51;
    StartIn(kRainMoon);
    CInstance* element = Instance_Find(obj::rainMoonElmnt);
    CInstance* mirror = Instance_Find(obj::rainMoonElmntMirror);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(mirror, nullptr);
    const double frames = Call("sprite_get_number", {Real(Get(element, "sprite_index"))});
    ASSERT_GT(frames, 1);
    // The first rest is random in [180, 500) steps; a short one keeps the run small.
    element->alarms[0] = 2;
    ASSERT_FALSE(Run(2)) << Console();
    ASSERT_EQ(Var(element, VAR_animationStop), 0);
    int played = 0;
    while (Var(element, VAR_animationStop) == 0 && played < 3 * frames) {
        ASSERT_FALSE(Run(1)) << Console();
        EXPECT_EQ(Get(mirror, "image_index"), Get(element, "image_index")) << "step " << played;
        ++played;
    }
    EXPECT_LE(played, frames + 1) << "it ends after one run of its frames";
    EXPECT_EQ(Var(element, VAR_animationStop), 1);
    EXPECT_GE(element->alarms[0], 499);
    EXPECT_LT(element->alarms[0], 1000);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Walking through the apartment's water leaves a ripple at the trigger every step; each ripple plays
// its animation once and is gone.
TEST_F(RecordsReach, RipplesInTheApartmentsWaterPlayOnceAndGo) {
    DrawNoPixels();
    constexpr int kApartment = 58;
    StartIn(kApartment);
    CInstance* water = Instance_Find(obj::trigger_waterwave);
    ASSERT_NE(water, nullptr);
    PlacePlayer(Get(water, "bbox_left") - 30, Get(water, "y"));
    KeyDown(kRight);
    int most = 0;
    for (int step = 0; step < 40; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        most = std::max(most, Count(obj::effect_waterwave));
    }
    KeyUp(kRight);
    EXPECT_GT(most, 1) << "a ripple a step while the player is in the water";
    PlacePlayer(Get(water, "bbox_right") + 200, Get(water, "y"));
    const double frames = Call("sprite_get_number", {Real(Call("object_get_sprite", {Real(obj::effect_waterwave)}))});
    ASSERT_FALSE(Step(1)) << Console();
    const int left = Count(obj::effect_waterwave);
    ASSERT_FALSE(Step(int(frames) + 1)) << Console();
    EXPECT_EQ(Count(obj::effect_waterwave), 0) << left << " ripples were left after the player went";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
