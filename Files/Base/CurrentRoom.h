#pragma once
// The current room as the shell sees it through the room subsystem's services, for the areas below
// the run area. Files/Run/RoomFlow.cpp defines these (defaults without a room).

#include <cstdint>

// -1 between rooms and without a room subsystem.
int32_t Room_CurrentIndex_Shell();
// The current room's speed, at least 1 (a lower one is set to 1); 60 without a room.
int32_t Room_SpeedOrDefault();
// True, with the room's speed as it stands, when there is a current room that tells its speed.
bool Room_CurrentSpeed(int32_t* speed);
// True when the current room has a physics world.
bool Run_HasRoomPhysics();
