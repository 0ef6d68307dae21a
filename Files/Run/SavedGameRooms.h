#pragma once
// The rooms-and-instances piece of a saved game: the number of running-room slots, the last
// instance and tile ids, then each slot's present flag and, when present, the room's own record.

#include <cstdint>

class IBuffer;

void SavedGame_WriteRooms(IBuffer* buffer);
// Reads every room first; only a piece read whole replaces the running rooms (and the current room
// becomes the one at currentIndex). False, with nothing changed, for a damaged or foreign piece.
bool SavedGame_ReadRooms(IBuffer* buffer, int32_t currentIndex);
