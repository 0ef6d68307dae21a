// The reverse underground and the ink hallway: their music, their doors and their darkness.
#include "games/first/rooms/RoomCode.h"

using namespace firstgame;
using namespace firstgame::rooms;

void zsl_Room_reverseUnder_beginning_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_reverseUnder_beginning_Create");
    frame.SetLine(1);
    // Only sound 18 ends; anything else that is playing carries on into this room.
    StopSound(self, other, 18);
}
// Doors 0 and 1 lead to the same room, 25, but arrive at different heights, y 172 and y 94, so the
// two must not be merged.
FIRST_ROOM_DOOR(reverseUnder_beginning, 0, 25, 13, 172)
FIRST_ROOM_DOOR(reverseUnder_beginning, 1, 25, 10, 94)
FIRST_ROOM_DOOR(reverseUnder_beginning, 2, 30, 505, 2239)

void zsl_Room_reverseUnder_hallway1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_reverseUnder_hallway1_Create");
    frame.SetLine(1);
    // Repeats the stop made in zsl_Room_reverseUnder_beginning_Create, so 18 ends whichever of the
    // two rooms is entered first.
    StopSound(self, other, 18);
}
// Five doors and one light share the numbers 0 to 5. The number only keeps the function names
// apart and says nothing about the target.
FIRST_ROOM_DOOR(reverseUnder_hallway1, 0, 26, 10, 171)
FIRST_ROOM_DOOR(reverseUnder_hallway1, 1, 29, 835, 742)
FIRST_ROOM_DOOR(reverseUnder_hallway1, 2, 24, 499, 181)
FIRST_ROOM_DOOR(reverseUnder_hallway1, 3, 24, 493, 51)
FIRST_ROOM_DOOR(reverseUnder_hallway1, 4, 27, 10, 93)
FIRST_ROOM_DARKNESS(reverseUnder_hallway1, 5, 0.5)

void zsl_Room_reverseUnder_hallway2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_reverseUnder_hallway2_Create");
    frame.SetLine(1);
    StopSound(self, other, 14);
    StopSound(self, other, 7);
    frame.SetLine(2);
    // Starts the loop only when it is silent, so walking out and back while 16 plays neither
    // restarts nor doubles it.
    StartIfSilent(self, other, 16);
    frame.SetLine(3);
    // Resets the scales of every player instance, not of the instance running this code.
    PlayerToNormalSize(self, other);
}
// Doors 0 and 3 both lead to room 28 and arrive within a few pixels of each other, at (13, 330)
// and (16, 329).
FIRST_ROOM_DOOR(reverseUnder_hallway2, 0, 28, 13, 330)
FIRST_ROOM_DOOR(reverseUnder_hallway2, 1, 25, 495, 172)
FIRST_ROOM_DARKNESS(reverseUnder_hallway2, 2, 0.5)
FIRST_ROOM_DOOR(reverseUnder_hallway2, 3, 28, 16, 329)

void zsl_Room_reverseUnder_hallway3_Create(CInstance*, CInstance*) {}
FIRST_ROOM_DOOR(reverseUnder_hallway3, 0, 25, 488, 93)
// visible = false;
void zsl_RoomCC_reverseUnder_hallway3_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_reverseUnder_hallway3_1_Create");
    frame.SetLine(1);
    // An invisible instance is no longer drawn, but it still exists and its step and collision
    // events still run.
    SetBuiltin(self, BV_visible, Real(0));
}
FIRST_ROOM_DOOR(reverseUnder_hallway3, 2, 33, 10, 187)

void zsl_Room_reverseConstructionSite_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_reverseConstructionSite_Create");
    frame.SetLine(1);
    // Swaps the music the other way round from zsl_Room_reverseUnder_hallway2_Create: 16 ends here
    // and 7 takes over as a loop.
    StopSound(self, other, 16);
    frame.SetLine(2);
    PlayLooping(self, other, 7);
    frame.SetLine(3);
    // Ends the one-shot that zsl_Room_forestPath_Create plays, in case it is still sounding.
    StopSound(self, other, 46);
}
FIRST_ROOM_DOOR(reverseConstructionSite, 0, 26, 1039, 172)
FIRST_ROOM_DOOR(reverseConstructionSite, 1, 94, 16, 192)

void zsl_Room_closedRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_closedRoom_Create");
    // Silences everything and starts nothing, so this creation code leaves the room quiet.
    frame.SetLine(1);
    StopAll(self, other);
}
FIRST_ROOM_DOOR(closedRoom, 0, 25, 414, 146)

void zsl_Room_inkHallway_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_inkHallway_Create");
    frame.SetLine(1);
    StopAll(self, other);
}
// Door 1 arrives at x 505.5. Positions are stored as reals, so the half pixel is kept.
FIRST_ROOM_DOOR(inkHallway, 0, 24, 474, 41)
FIRST_ROOM_DOOR(inkHallway, 1, 31, 505.5, 757)

void zsl_Room_inkWorldEntrance_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_inkWorldEntrance_Create");
    frame.SetLine(1);
    StopAll(self, other);
}
// The instance's look is chosen by sprite number, written to sprite_index at creation.
FIRST_ROOM_SPRITE(inkWorldEntrance, 0, 96)
FIRST_ROOM_DOOR(inkWorldEntrance, 1, 10, 263, 111)
FIRST_ROOM_DOOR(inkWorldEntrance, 2, 30, 505.5, 8)

void zsl_Room_inkClosedRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_inkClosedRoom_Create");
    frame.SetLine(1);
    // Unlike the ink rooms above, only sound 14 is stopped before 24 begins to loop, so other
    // sounds may continue beneath it.
    StopSound(self, other, 14);
    frame.SetLine(2);
    PlayLooping(self, other, 24);
}
FIRST_ROOM_SPRITE(inkClosedRoom, 0, 377)
