// The intro cutscene: its backdrop at half scale, its sound an octave low, and the zones the player
// walks through: camera zones that shift the view, screen zones that zoom it and tint it, and the
// scene's sound sources.
#include "games/second/rooms/RoomCode.h"

namespace secondgame {

using rooms::Set;
using rooms::SetGlobal;

void zsl_Room_introCutScene_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_introCutScene_Create");
    code.ScaleLayer("Backgrounds_1", 0.5);
    code.Pitch(5, 0.5);
}

#define CAMERA_ZONE(n, hor, ver, speed)                                                                             \
    GAME2_SETTINGS(zsl_RoomCC_introCutScene_##n##_Create, Set(VAR_viewOffsetHor, hor), Set(VAR_viewOffsetVer, ver), \
                   Set(VAR_mySpeed, speed))
#define SOUND_SOURCE(n, sound) GAME2_SETTINGS(zsl_RoomCC_introCutScene_##n##_Create, Set(VAR_soundId, sound))
#define SCREEN_ZONE(n, zoom)                                                                                        \
    GAME2_SETTINGS(zsl_RoomCC_introCutScene_##n##_Create, Set(VAR_vignetteAlpha, 0.5), Set(VAR_scanlineAlpha, 0.1), \
                   Set(VAR_scanlineSize, 4), Set(VAR_view_width, zoom), Set(VAR_view_height, zoom))

CAMERA_ZONE(0, 0.5, 1, 1)
SOUND_SOURCE(1, 5)
SCREEN_ZONE(2, 6)
SCREEN_ZONE(3, 5)
SCREEN_ZONE(4, 6)
SCREEN_ZONE(5, 5.5)
SCREEN_ZONE(6, 5)
SCREEN_ZONE(7, 7)
GAME2_SETTINGS(zsl_RoomCC_introCutScene_8_Create, SetGlobal(VAR_bloomLevel, 0))
CAMERA_ZONE(9, 0.05, 0.9, 0.0025)
CAMERA_ZONE(10, 0.4, 0.925, 0.0025)
CAMERA_ZONE(11, 0.5, 0.5, 0.0025)
CAMERA_ZONE(12, 0.7, 0.6, 0.0025)
CAMERA_ZONE(13, 0.6, 0.75, 0.0025)
CAMERA_ZONE(14, 0.4, 0.1, 0.005)
CAMERA_ZONE(15, 0.5, 0.5, 0.0025)
SOUND_SOURCE(16, 31)
SOUND_SOURCE(17, 37)
SOUND_SOURCE(18, 40)
SOUND_SOURCE(19, 40)
SOUND_SOURCE(20, 40)
SOUND_SOURCE(21, 41)

}  // namespace secondgame
