// The ending walk under the sky: the sky and cloud layers at their scales, the sky counts as found,
// and the walk's zones, followers, lights, teleport, door and music.
#include "games/second/rooms/RoomCode.h"

namespace secondgame {

using rooms::Set;
using rooms::SetGlobal;

void zsl_Room_room_endingWalk_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_endingWalk_Create");
    code.ScaleLayer("skyBase", 0.1);
    code.ScaleLayer("cloud0", 0.5);
    code.ScaleLayer("cloud1", 0.3);
    code.ScaleLayer("cloud2", 0.9);
    code.SetGlobal(VAR_skyDiscovered, 1);
}

// Only the two strengths: the zone keeps its object's zoom.
GAME2_SETTINGS(zsl_RoomCC_room_endingWalk_0_Create, Set(VAR_vignetteAlpha, 1), Set(VAR_scanlineAlpha, 0.1))
GAME2_FOLLOWER_QUARTET(room_endingWalk, 1, 2, 3, 4)
GAME2_START_OFFSETS(room_endingWalk, 5)
GAME2_SETTINGS(zsl_RoomCC_room_endingWalk_6_Create, Set(VAR_increment, 2))
GAME2_SETTINGS(zsl_RoomCC_room_endingWalk_7_Create, SetGlobal(VAR_bloomLevel, 0.2))
GAME2_SETTINGS(zsl_RoomCC_room_endingWalk_8_PreCreate, Set(VAR_Light_Direction, 315), Set(VAR_Light_Intensity, 1))
GAME2_SETTINGS(zsl_RoomCC_room_endingWalk_9_PreCreate, Set(VAR_Light_Intensity, 0.5), Set(VAR_Light_Direction, 225))
GAME2_SETTINGS(zsl_RoomCC_room_endingWalk_10_PreCreate, Set(VAR_Light_Direction, 315))
GAME2_SETTINGS(zsl_RoomCC_room_endingWalk_11_Create, Set(VAR_targetX, 245), Set(VAR_targetY, 910))
GAME2_SETTINGS(zsl_RoomCC_room_endingWalk_12_Create, Set(VAR_targetroom, room::surfaceRoom),
               Set(VAR_coordinateChange, 1), Set(VAR_targetX, 3584), Set(VAR_targetY, 3968))
GAME2_SETTINGS(zsl_RoomCC_room_endingWalk_13_Create, Set(VAR_soundId, 44))
GAME2_TRAILING_QUARTET(room_endingWalk, 14, 15, 16, 17)

}  // namespace secondgame
