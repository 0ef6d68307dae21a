// The Dolvane room: two of its sounds lowered; its lights, sound sources, two layers of scenery
// and the door back to the level.
#include "games/second/rooms/RoomCode.h"

namespace secondgame {

using rooms::Set;
using rooms::SetColour;

void zsl_Room_room_dolvane_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_dolvane_Create");
    // The pitch is a factor, so 0.25 puts sound 14, which instance 7 uses, two octaves down. It is
    // absolute: entering again does not lower it further.
    code.Pitch(14, 0.25);
    code.Pitch(40, 0.1);
}

// Defines instances 0 to 5, which is why the settings below start at 6. Reusing one of those
// numbers with the _Create suffix would define a function twice.
GAME2_SIDE_ROOM_OPENING(room_dolvane)
GAME2_SETTINGS(zsl_RoomCC_room_dolvane_6_PreCreate, Set(VAR_Light_Range, 1024), SetColour(0xFF7F7F7F))
GAME2_SETTINGS(zsl_RoomCC_room_dolvane_7_Create, Set(VAR_soundId, 14))
GAME2_SETTINGS(zsl_RoomCC_room_dolvane_8_Create, Set(VAR_horizontalParallax, 1.75), Set(VAR_verticalParallax, 1.25),
               Set(VAR_scale, 0.5), Set(VAR_spriteId, 179))
GAME2_SETTINGS(zsl_RoomCC_room_dolvane_9_Create, Set(VAR_horizontalParallax, 1.74), Set(VAR_verticalParallax, 1.24),
               Set(VAR_scale, 0.5), Set(VAR_spriteId, 179))
GAME2_SETTINGS(zsl_RoomCC_room_dolvane_10_Create, Set(VAR_soundId, 35))
GAME2_SETTINGS(zsl_RoomCC_room_dolvane_11_Create, Set(VAR_soundId, 35))
GAME2_SETTINGS(zsl_RoomCC_room_dolvane_12_Create, Set(VAR_soundId, 40))
GAME2_SETTINGS(zsl_RoomCC_room_dolvane_13_PreCreate, SetColour(0xFFD8FFB2), Set(VAR_Light_Range, 200),
               Set(VAR_Light_Intensity, 1.5), Set(VAR_Light_Width, 256))
GAME2_SETTINGS(zsl_RoomCC_room_dolvane_14_Create, Set(VAR_targetroom, room::surfaceRoom), Set(VAR_coordinateChange, 1),
               Set(VAR_targetX, 3776), Set(VAR_targetY, 2528))
GAME2_TRAILING_QUARTET(room_dolvane, 15, 16, 17, 18)

}  // namespace secondgame
