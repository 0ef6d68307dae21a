/*
 * Answers questions about the current room through a table of function pointers, testing each for
 * null before calling it. A negative index hides the speed, but the physics check does not look at
 * the index.
 */
#include "Files/Base/CurrentRoom.h"

CurrentRoomServices g_CurrentRoomServices;

void CurrentRoomServices_Reset() { g_CurrentRoomServices = CurrentRoomServices{}; }

int32_t Room_CurrentIndex_Shell() { return g_CurrentRoomServices.index ? g_CurrentRoomServices.index() : -1; }

bool Room_CurrentSpeed(int32_t* speed) {
    // On failure the caller's value stays untouched.
    if (Room_CurrentIndex_Shell() < 0 || !g_CurrentRoomServices.speed) return false;
    *speed = g_CurrentRoomServices.speed();
    return true;
}

int32_t Room_SpeedOrDefault() {
    const CurrentRoomServices& room = g_CurrentRoomServices;
    if (Room_CurrentIndex_Shell() < 0 || !room.speed) return 60;
    int32_t speed = room.speed();
    if (speed < 1) {
        speed = 1;
        if (room.setSpeed) room.setSpeed(speed);
    }
    return speed;
}

bool Run_HasRoomPhysics() { return g_CurrentRoomServices.physicsWorld && g_CurrentRoomServices.physicsWorld(); }
