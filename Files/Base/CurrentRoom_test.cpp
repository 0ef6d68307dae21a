#include "Files/Base/CurrentRoom.h"

#include <gtest/gtest.h>

#include "Files/Base/FrameState.h"

namespace {

struct FakeRoom {
    int32_t index = 2;
    int32_t speed = 30;
    bool physics = false;
};
FakeRoom g_room;

class CurrentRoom : public ::testing::Test {
protected:
    void SetUp() override { g_room = FakeRoom{}; }
    void TearDown() override { CurrentRoomServices_Reset(); }

    static void Fill() {
        g_CurrentRoomServices.index = [] { return g_room.index; };
        g_CurrentRoomServices.speed = [] { return g_room.speed; };
        g_CurrentRoomServices.setSpeed = [](int32_t speed) { g_room.speed = speed; };
        g_CurrentRoomServices.physicsWorld = [] { return g_room.physics ? static_cast<void*>(&g_room) : nullptr; };
    }
};

// Areas that run before a room subsystem is installed (tools, test worlds, the load pass) read the
// answers of a game without rooms.
TEST_F(CurrentRoom, WithoutARoomSubsystemTheAnswersAreThoseOfAGameWithoutRooms) {
    int32_t speed = 123;
    EXPECT_EQ(Room_CurrentIndex_Shell(), -1);
    EXPECT_EQ(Room_SpeedOrDefault(), 60);
    EXPECT_FALSE(Room_CurrentSpeed(&speed));
    EXPECT_EQ(speed, 123) << "nothing is written without a room";
    EXPECT_FALSE(Run_HasRoomPhysics());
}

TEST_F(CurrentRoom, AnswersFollowTheRoomAndASpeedBelowOneIsRaisedInIt) {
    Fill();
    int32_t speed = 0;
    EXPECT_EQ(Room_CurrentIndex_Shell(), 2);
    EXPECT_TRUE(Room_CurrentSpeed(&speed));
    EXPECT_EQ(speed, 30);
    EXPECT_FALSE(Run_HasRoomPhysics());
    g_room.physics = true;
    EXPECT_TRUE(Run_HasRoomPhysics());

    g_room.speed = -4;
    EXPECT_TRUE(Room_CurrentSpeed(&speed));
    EXPECT_EQ(speed, -4) << "the room's speed as it stands";
    EXPECT_EQ(Room_SpeedOrDefault(), 1);
    EXPECT_EQ(g_room.speed, 1);

    g_room.index = -1;
    EXPECT_EQ(Room_SpeedOrDefault(), 60) << "between rooms";
    EXPECT_FALSE(Room_CurrentSpeed(&speed));
}

// The older model runs at the room's speed, the newer at the game speed, never below one frame a
// second in either.
TEST_F(CurrentRoom, TheFrameRateIsTheRoomsSpeedInTheOlderModelAndTheGameSpeedInTheNewer) {
    const FrameTimer savedSpeed = g_GameSpeed;
    g_GameSpeed.SetFPS(45);
    EXPECT_EQ(Frame_TargetRate(false), 60) << "without a room";
    EXPECT_EQ(Frame_TargetRate(true), 45);
    Fill();
    EXPECT_EQ(Frame_TargetRate(false), 30);
    g_room.speed = 0;
    EXPECT_EQ(Frame_TargetRate(false), 1);
    g_GameSpeed.SetFPS(0.5);
    EXPECT_EQ(Frame_TargetRate(true), 1);
    g_GameSpeed = savedSpeed;
}

}  // namespace
