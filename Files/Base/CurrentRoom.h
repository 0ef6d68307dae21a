#pragma once
// The current room as the areas below the room subsystem see it: its index, its speed and whether it
// has a physics world, read through the entries the room subsystem fills at start-up (defaults
// without a room).

#include <cstdint>

// What the lower areas use of the current room. Every entry may stay null: the functions below
// then answer as for a game without rooms.
struct CurrentRoomServices {
    int32_t (*index)();  // -1 between rooms
    int32_t (*speed)();
    void (*setSpeed)(int32_t speed);
    void* (*physicsWorld)();  // null without physics
};
extern CurrentRoomServices g_CurrentRoomServices;
void CurrentRoomServices_Reset();

// -1 between rooms and without a room subsystem.
int32_t Room_CurrentIndex_Shell();
// The current room's speed, at least 1 (a lower one is set to 1); 60 without a room.
int32_t Room_SpeedOrDefault();
// True, with the room's speed as it stands, when there is a current room that tells its speed.
bool Room_CurrentSpeed(int32_t* speed);
// True when the current room has a physics world.
bool Run_HasRoomPhysics();
