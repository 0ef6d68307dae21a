// test-runs: each
// Events that the main routes and a short visit to each room do not reach: the timed rides of the
// elevators, the load menu's way back to the title, and the garden ghost's jump to the player.
#include <gtest/gtest.h>

#include "Files/Graphics/DrawState.h"
#include "games/first/testing/WorldFixture.h"

using namespace firstgame;

namespace {

constexpr int kTitleRoom = 1, kLoadRoom = 3, kCastleGarden = 38;
constexpr int kShift = 16, kEscape = 27;

class RecordsReach : public FirstWorldTest {
protected:
    // Runs frames without drawing them (the rides only count steps).
    std::optional<int> Run(int frames) {
        Run_DrawEnabled = false;
        std::optional<int> exit = Step(frames);
        Run_DrawEnabled = true;
        return exit;
    }
};

// Each moving car holds a timer that takes the player to its floor once the ride's steps are over,
// and not a step before.
struct RideCase {
    const char* name;
    int car, floor, steps;
};

TEST_F(RecordsReach, EachElevatorCarArrivesAtItsFloorWhenItsRideIsOver) {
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

}  // namespace
