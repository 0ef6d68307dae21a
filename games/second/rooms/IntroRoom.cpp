// The intro room: its backdrop at half scale, the followers, the screen and camera zones, the door
// on to the level, eight sources of one sound and three lights.
#include "games/second/rooms/RoomCode.h"

namespace secondgame {

using rooms::Set;
using rooms::SetColour;

void zsl_Room_introRoom_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_introRoom_Create");
    code.ScaleLayer("Backgrounds_1", 0.5);
}

GAME2_FOLLOWER_QUARTET(introRoom, 0, 1, 2, 3)
GAME2_START_OFFSETS(introRoom, 4)
GAME2_SETTINGS(zsl_RoomCC_introRoom_5_Create, Set(VAR_vignetteAlpha, 0.75), Set(VAR_scanlineAlpha, 0.1),
               Set(VAR_scanlineSize, 1), Set(VAR_view_width, 6), Set(VAR_view_height, 6))
GAME2_SETTINGS(zsl_RoomCC_introRoom_6_Create, Set(VAR_viewOffsetHor, 0.25), Set(VAR_viewOffsetVer, 0.5),
               Set(VAR_mySpeed, 0.01))
// The door on to the level leaves the player where the level puts it.
GAME2_SETTINGS(zsl_RoomCC_introRoom_7_Create, Set(VAR_targetroom, room::surfaceRoom))
#define SOUND_SOURCE(n) GAME2_SETTINGS(zsl_RoomCC_introRoom_##n##_Create, Set(VAR_soundId, 42))
SOUND_SOURCE(8)
SOUND_SOURCE(9)
SOUND_SOURCE(10)
SOUND_SOURCE(11)
SOUND_SOURCE(12)
SOUND_SOURCE(13)
SOUND_SOURCE(14)
SOUND_SOURCE(15)
GAME2_SETTINGS(zsl_RoomCC_introRoom_16_PreCreate, SetColour(0xFFFDFFCC), Set(VAR_Light_Range, 4096),
               Set(VAR_Light_Intensity, 2), Set(VAR_Light_Width, 256))
GAME2_SETTINGS(zsl_RoomCC_introRoom_17_PreCreate, Set(VAR_Light_Intensity, 2.5), Set(VAR_Light_Range, 100),
               SetColour(0xFF0099FF))
GAME2_SETTINGS(zsl_RoomCC_introRoom_18_PreCreate, Set(VAR_Light_Range, 500), Set(VAR_Light_Intensity, 1),
               SetColour(0xFFFFF0CC), Set(VAR_Light_Shadow_Length, 512))
GAME2_TRAILING_QUARTET(introRoom, 19, 20, 21, 22)

}  // namespace secondgame
