#pragma once
// The shapes of instance creation code that rooms repeat: a door's target and arrival point, a
// light controller's darkness, one instance variable.

#include "games/first/characters/CharacterCode.h"

// targetroom = room; targetX = x; targetY = y;
#define FIRST_ROOM_DOOR(roomName, n, target, x, y)                           \
    void zsl_RoomCC_##roomName##_##n##_Create(CInstance* self, CInstance*) { \
        DebugFrameGuard frame("zsl_RoomCC_" #roomName "_" #n "_Create");     \
        frame.SetLine(1);                                                    \
        firstgame::SetDoor(self, target, x, y);                              \
    }

// One game variable of the instance set to a real.
#define FIRST_ROOM_SLOT(roomName, n, slot, value)                            \
    void zsl_RoomCC_##roomName##_##n##_Create(CInstance* self, CInstance*) { \
        DebugFrameGuard frame("zsl_RoomCC_" #roomName "_" #n "_Create");     \
        frame.SetLine(1);                                                    \
        firstgame::Slot(self, firstgame::slot) = firstgame::Real(value);     \
    }

// Blackness_Value = value;
#define FIRST_ROOM_LIGHT(roomName, n, value) FIRST_ROOM_SLOT(roomName, n, VAR_Blackness_Value, value)
