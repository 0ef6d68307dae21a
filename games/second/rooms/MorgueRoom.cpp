// The morgue: its backdrop at half scale, followers, a screen zone, a camera zone that snaps the
// view, six sound sources, three lights and the door back to the level.
#include "games/second/rooms/RoomCode.h"

namespace secondgame {

using rooms::Set;
using rooms::SetColour;

void zsl_Room_morgueRoom_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_morgueRoom_Create");
    // One call makes three statements: the layer's background element is looked up by name, then
    // scaled by 0.5 on x and on y, so the backdrop keeps its proportions. The factor is set, not
    // multiplied in, so a second entry leaves it at 0.5.
    code.ScaleLayer("Backgrounds_1", 0.5);
}

// Takes instances 0 to 3 with alarm times 15, 25, 10 and 20; the closing quartet on 16 to 19 has
// five times those, 75, 125, 50 and 100, with the same alphas. Unlike the side-room opening,
// nothing here writes the global view offsets; instance 5 sets offsets on itself only.
GAME2_FOLLOWER_QUARTET(morgueRoom, 0, 1, 2, 3)
GAME2_SETTINGS(zsl_RoomCC_morgueRoom_4_Create, Set(VAR_vignetteAlpha, 0.75), Set(VAR_scanlineAlpha, 0.1),
               Set(VAR_scanlineSize, 1), Set(VAR_view_width, 5), Set(VAR_view_height, 5))
GAME2_SETTINGS(zsl_RoomCC_morgueRoom_5_Create, Set(VAR_viewOffsetHor, 0.05), Set(VAR_viewOffsetVer, 0.95),
               Set(VAR_mySpeed, 1))
GAME2_SETTINGS(zsl_RoomCC_morgueRoom_6_Create, Set(VAR_soundId, 18))
#define SOUND_SOURCE(n) GAME2_SETTINGS(zsl_RoomCC_morgueRoom_##n##_Create, Set(VAR_soundId, 42))
SOUND_SOURCE(7)
SOUND_SOURCE(8)
SOUND_SOURCE(9)
SOUND_SOURCE(10)
SOUND_SOURCE(11)
GAME2_SETTINGS(zsl_RoomCC_morgueRoom_12_PreCreate, Set(VAR_Light_Range, 500), Set(VAR_Light_Intensity, 0.75),
               SetColour(0xFFFFFFE5), Set(VAR_Light_Shadow_Length, 512))
GAME2_SETTINGS(zsl_RoomCC_morgueRoom_13_PreCreate, Set(VAR_Light_Range, 500), Set(VAR_Light_Intensity, 0.75),
               SetColour(0xFFFFF0CC), Set(VAR_Light_Shadow_Length, 512))
GAME2_SETTINGS(zsl_RoomCC_morgueRoom_14_PreCreate, Set(VAR_Light_Range, 500), Set(VAR_Light_Intensity, 1),
               SetColour(0xFFFFF0CC), Set(VAR_Light_Shadow_Length, 512))
GAME2_SETTINGS(zsl_RoomCC_morgueRoom_15_Create, Set(VAR_targetroom, room::surfaceRoom), Set(VAR_coordinateChange, 1),
               Set(VAR_targetX, 4375), Set(VAR_targetY, 750))
GAME2_TRAILING_QUARTET(morgueRoom, 16, 17, 18, 19)

}  // namespace secondgame
