// The sky dock: the sky and cloud layers at their scales, its sound at normal pitch, the sky counts
// as found; the room's zones, lights, sounds and the doors back.
#include "games/second/rooms/RoomCode.h"

namespace secondgame {

using rooms::Set;
using rooms::SetGlobal;

void zsl_Room_room_skyDock_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_skyDock_Create");
    code.ScaleLayer("skyBase", 0.1);
    code.ScaleLayer("cloud0", 0.5);
    code.ScaleLayer("cloud1", 0.3);
    code.ScaleLayer("cloud2", 0.9);
    code.Pitch(21, 1);
    code.SetGlobal(VAR_skyDiscovered, 1);
}

GAME2_SIDE_ROOM_OPENING(room_skyDock)
GAME2_SETTINGS(zsl_RoomCC_room_skyDock_6_Create, Set(VAR_increment, 2))
GAME2_SETTINGS(zsl_RoomCC_room_skyDock_7_Create, SetGlobal(VAR_bloomLevel, 0.2))
GAME2_SETTINGS(zsl_RoomCC_room_skyDock_8_PreCreate, Set(VAR_Light_Direction, 315), Set(VAR_Light_Intensity, 1))
GAME2_SETTINGS(zsl_RoomCC_room_skyDock_9_PreCreate, Set(VAR_Light_Intensity, 0.5), Set(VAR_Light_Direction, 225))
GAME2_SETTINGS(zsl_RoomCC_room_skyDock_10_PreCreate, Set(VAR_Light_Direction, 315))
GAME2_SETTINGS(zsl_RoomCC_room_skyDock_11_Create, Set(VAR_soundId, 21))
GAME2_SETTINGS(zsl_RoomCC_room_skyDock_12_Create, Set(VAR_targetroom, room::room_dockBuilding),
               Set(VAR_coordinateChange, 1), Set(VAR_targetX, 496), Set(VAR_targetY, 176))
GAME2_SETTINGS(zsl_RoomCC_room_skyDock_13_Create, Set(VAR_targetroom, room::surfaceRoom), Set(VAR_coordinateChange, 1),
               Set(VAR_targetX, 3670), Set(VAR_targetY, 1735))
GAME2_SETTINGS(zsl_RoomCC_room_skyDock_14_Create, Set(VAR_soundId, 2))
GAME2_TRAILING_QUARTET(room_skyDock, 15, 16, 17, 18)

}  // namespace secondgame
