// The good ending.
#include "games/second/rooms/Endings.h"

namespace secondgame {

void zsl_Room_room_goodEnding_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_goodEnding_Create");
    rooms::EndingRoomCode(code);
}

// Numbering starts at 0 here, so the light is instance 3, set in PreCreate rather than Create.
GAME2_ENDING_INSTANCES(room_goodEnding, 0, 1, 2, 3, 4, 5)

}  // namespace secondgame
