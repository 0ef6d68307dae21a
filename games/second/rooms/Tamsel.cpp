// The first teaser scene: no screen effects, a small view and its music once; the listener follows
// the figure while the camera sits on the scene's marker.
#include "games/second/rooms/Teasers.h"

namespace secondgame {

using rooms::Set;
using rooms::SetColour;
using rooms::SetGlobal;

void zsl_Room_room_tamsel_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_tamsel_Create");
    code.SetGlobal(VAR_vignetteAlpha, 0);
    code.SetGlobal(VAR_scanlineAlpha, 0);
    rooms::TeaserView(code);
    code.PlayOnce(54);
}

GAME2_SETTINGS(zsl_RoomCC_room_tamsel_0_Create, Set(VAR_follow, obj::nelda))
GAME2_SETTINGS(zsl_RoomCC_room_tamsel_1_Create, Set(VAR_follow, obj::stillCam), Set(VAR_followSpeed, 1))
GAME2_SETTINGS(zsl_RoomCC_room_tamsel_2_Create, SetGlobal(VAR_bloomLevel, 0.01), SetGlobal(VAR_bleedLevel, 0.2))
GAME2_SETTINGS(zsl_RoomCC_room_tamsel_3_Create, SetGlobal(VAR_ambientShadowIntensity, 0.5))
GAME2_SETTINGS(zsl_RoomCC_room_tamsel_4_PreCreate, Set(VAR_Light_Intensity, 0.75), SetColour(0xFFFF0027),
               Set(VAR_Light_Range, 250))
GAME2_SETTINGS(zsl_RoomCC_room_tamsel_5_PreCreate, Set(VAR_Light_Direction, 315), Set(VAR_Light_Shadow_Length, 512),
               Set(VAR_Light_Range, 200), SetColour(0xE9CCFCFF), Set(VAR_Light_Intensity, 1.5))
GAME2_SETTINGS(zsl_RoomCC_room_tamsel_6_PreCreate, SetColour(0xFFFF00FF), Set(VAR_Light_Range, 200),
               Set(VAR_Light_Intensity, 0.8))
GAME2_SETTINGS(zsl_RoomCC_room_tamsel_7_Create, Set(VAR_soundId, 25))

}  // namespace secondgame
