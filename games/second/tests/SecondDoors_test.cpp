// test-runs: parts
// Doors in the running game: the room change and where the player arrives, a door that fired once,
// the stray door carried along, the sky doors, the teleport, the transition door and the door
// picture.
#include <gtest/gtest.h>

#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "games/second/testing/SecondWorldFixture.h"

using namespace secondgame;

namespace {

constexpr int kOtherEvent = 7, kRoomStart = 4;

class SecondDoors : public SecondWorldTest {
protected:
    // A door where the player stands.
    CInstance* MakeDoor(double x, double y, int target, double coordinateChange, double targetX, double targetY) {
        CInstance* door = Make(obj::object_door, x, y);
        SetVar(door, VAR_targetroom, target);
        SetVar(door, VAR_coordinateChange, coordinateChange);
        SetVar(door, VAR_targetX, targetX);
        SetVar(door, VAR_targetY, targetY);
        return door;
    }
};

// With coordinates the player lands on them; without, where the target room placed it. Either way
// the door that brought the player is gone.
TEST_F(SecondDoors, ADoorChangesTheRoomAndPlacesThePlayer) {
    DrawNoPixels();
    const struct {
        double coordinateChange, x, y;
    } cases[] = {{1, 300, 200}, {0, 960, 540}};  // the sky dock places its player at (960, 540)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coordinateChange);
        EnterQuietly(room::room_dockBuilding);
        PutPlayer(500, 600);
        const int door = MakeDoor(490, 560, room::room_skyDock, c.coordinateChange, 300, 200)->id;
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Room(), room::room_skyDock);
        EXPECT_EQ(PlayerX(), c.x);
        EXPECT_EQ(PlayerY(), c.y);
        EXPECT_FALSE(Exists(door));
        EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
        TearDown();
        SetUp();
    }
}

// The level's placed door into the dock building and the dock building's door back, as the rooms
// set them: the way there keeps the player where the dock building places it, the way back puts it
// at (870, 3470).
TEST_F(SecondDoors, TheLevelsDoorToTheDockBuildingAndBack) {
    DrawNoPixels();
    EnterQuietly(room::surfaceRoom);
    CallBuiltin("instance_activate_object", {ScriptValue::Real(obj::object_door)});
    PutPlayer(1090, 3470);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), room::room_dockBuilding) << Console();
    EXPECT_EQ(PlayerX(), 496);
    EXPECT_EQ(PlayerY(), 176);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Room(), room::room_dockBuilding);
    PutPlayer(540, 176);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), room::surfaceRoom) << Console();
    EXPECT_EQ(PlayerX(), 870);
    EXPECT_EQ(PlayerY(), 3470);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// A door fires once: a second step on it, with another target by then, changes nothing.
TEST_F(SecondDoors, ADoorThatFiredAsksForNoSecondRoom) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(500, 600);
    CInstance* door = MakeDoor(490, 560, room::room_skyDock, 0, 0, 0);
    zsl_Object_object_door_Step_0(door, door);
    EXPECT_EQ(Var(door, VAR_goneToRoom), 1);
    SetVar(door, VAR_targetroom, room::morgueRoom);
    zsl_Object_object_door_Step_0(door, door);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), room::room_skyDock);
}

// The room's other door comes along (doors are persistent) but places nobody and is gone in the
// alarm phase of the first step, before it could fire where the player now stands.
TEST_F(SecondDoors, AStrayDoorIsGoneBeforeItsFirstStep) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(500, 600);
    MakeDoor(490, 560, room::room_skyDock, 1, 300, 200);
    CInstance* stray = MakeDoor(290, 160, room::morgueRoom, 1, 50, 50);  // where the player will land
    const int strayId = stray->id;
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), room::room_skyDock);
    EXPECT_TRUE(Exists(strayId)) << "carried into the new room";
    EXPECT_EQ(PlayerX(), 300);
    EXPECT_EQ(PlayerY(), 200);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Exists(strayId));
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Room(), room::room_skyDock);
    EXPECT_EQ(PlayerX(), 300);
}

// The sky door exists only once the sky dock has been found, one step behind the player.
TEST_F(SecondDoors, TheSkyDoorNeedsTheSkyDockFound) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    SetGlobal(VAR_skyDiscovered, 0);
    Make(obj::oSkyDoor, 100, 100);
    EXPECT_EQ(Count(obj::oSkyDoor), 0);
    SetGlobal(VAR_skyDiscovered, 1);
    CInstance* door = Make(obj::oSkyDoor, 100, 100);
    ASSERT_EQ(Count(obj::oSkyDoor), 1);
    EXPECT_EQ(Get(door, BV_depth), PlayerDepth() + 1);
    EXPECT_EQ(Var(door, VAR_originalRoom), room::room_dockBuilding) << "its parent's create ran";
}

// The sky dock's door removes itself at a room start in the dock building, after its parent's.
TEST_F(SecondDoors, TheSkyDockDoorNeverStaysInTheDockBuilding) {
    DrawNoPixels();
    const struct {
        int room;
        bool stays;
    } cases[] = {{room::room_dockBuilding, false}, {room::room_skyDock, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        EnterQuietly(c.room);
        CInstance* door = Make(obj::obj_skyDockDoor, 100, 100);
        const int id = door->id;
        SetVar(door, VAR_originalRoom, room::morgueRoom);  // the parent's room start arms its alarm
        Instance_PerformEvent(door, door, kOtherEvent, kRoomStart);
        EXPECT_EQ(Exists(id), c.stays);
        if (c.stays) EXPECT_EQ(door->alarms[0], 1);
        TearDown();
        SetUp();
    }
}

// A teleport sets the player to its target every step of overlap, even a target inside itself.
TEST_F(SecondDoors, ATeleportMovesThePlayerEveryStepOfOverlap) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    CInstance* teleport = Make(obj::oTeleport, 200, 200);  // 32 x 64 from its corner
    EXPECT_EQ(Var(teleport, VAR_targetX), 0);
    SetVar(teleport, VAR_targetX, 210);
    SetVar(teleport, VAR_targetY, 220);
    const struct {
        double x, y, afterX, afterY;
    } cases[] = {{205, 205, 210, 220}, {214, 240, 210, 220}, {400, 400, 400, 400}};
    for (const auto& c : cases) {
        PutPlayer(c.x, c.y);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(PlayerX(), c.afterX) << c.x;
        EXPECT_EQ(PlayerY(), c.afterY) << c.y;
    }
}

// The transition door sets up the strip of sprite 23 once; a second touch only asks again.
TEST_F(SecondDoors, TheTransitionDoorStartsItsStripOnce) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(500, 600);
    CInstance* door = Make(obj::object_CheckDoor, 490, 560);
    SetVar(door, VAR_transition_play, 0);  // what its fade parent would start with
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(door, VAR_transition_play), 1);
    EXPECT_EQ(Var(door, VAR_transition_sprite), 23);
    EXPECT_EQ(Var(door, VAR_transition_length), 7) << "sprite 23 has 8 frames";
    EXPECT_EQ(Var(door, VAR_still), 1);
    EXPECT_EQ(Var(door, VAR_doTransitionPlay), 1);
    SetVar(door, VAR_still, 0);
    SetVar(door, VAR_doTransitionPlay, 0);
    SetVar(door, VAR_transition_length, 3);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(door, VAR_still), 1);
    EXPECT_EQ(Var(door, VAR_doTransitionPlay), 1);
    EXPECT_EQ(Var(door, VAR_transition_length), 3) << "the strip is not restarted";
}

// The door picture holds its first frame until touched, then plays and stays on frame 2 through
// every later animation end (the animation moves at the start of a frame, the step sets what is drawn).
TEST_F(SecondDoors, TheDoorPictureStaysOpen) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(900, 900);
    CInstance* picture = Make(obj::obj_nexusDoorSprite, 490, 560);
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Get(picture, BV_image_index), 0) << "held closed, step " << i;
    }
    PutPlayer(500, 600);
    ASSERT_FALSE(Step(4)) << Console();
    EXPECT_EQ(Var(picture, VAR_open), 1);
    PutPlayer(900, 900);
    for (int i = 0; i < 10; ++i) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Get(picture, BV_image_index), 2) << "step " << i;
    }
}

}  // namespace
