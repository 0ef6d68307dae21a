// The dock building: the side room's opening settings, a wider view check, its sound, the doors
// back to the level and on to the sky dock, one light and the trailing followers.
#include "games/second/rooms/RoomCode.h"

namespace secondgame {

using rooms::Set;
using rooms::SetColour;

GAME2_SIDE_ROOM_OPENING(room_dockBuilding)
GAME2_SETTINGS(zsl_RoomCC_room_dockBuilding_6_Create, Set(VAR_increment, 2))
GAME2_SETTINGS(zsl_RoomCC_room_dockBuilding_7_Create, Set(VAR_soundId, 19))
GAME2_SETTINGS(zsl_RoomCC_room_dockBuilding_8_Create, Set(VAR_targetroom, room::surfaceRoom),
               Set(VAR_coordinateChange, 1), Set(VAR_targetX, 870), Set(VAR_targetY, 3470))
// Into the sky dock where that room places the player.
GAME2_SETTINGS(zsl_RoomCC_room_dockBuilding_9_Create, Set(VAR_targetroom, room::room_skyDock))
GAME2_SETTINGS(zsl_RoomCC_room_dockBuilding_10_PreCreate, SetColour(0xFFFFFFB2), Set(VAR_Light_Intensity, 1.5),
               Set(VAR_Light_Range, 1512))
GAME2_TRAILING_QUARTET(room_dockBuilding, 11, 12, 13, 14)

}  // namespace secondgame
