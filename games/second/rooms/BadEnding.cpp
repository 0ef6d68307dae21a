// The bad ending: as the good one, with the listener on the scene's marker first.
#include "games/second/rooms/Endings.h"

namespace secondgame {

void zsl_Room_room_badEnding_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_badEnding_Create");
    rooms::EndingRoomCode(code);
}

GAME2_SETTINGS(zsl_RoomCC_room_badEnding_0_Create, rooms::Set(VAR_follow, obj::stillCam))
GAME2_ENDING_INSTANCES(room_badEnding, 1, 2, 3, 4, 5, 6)

}  // namespace secondgame
