// The bridge: sound 40 lowered and the staircase's scene sound stopped; the opening settings with
// fainter scan lines, the bridge's thirty-four lights, its sounds, bloom, two camera zones and the
// door back down the staircase.
#include "games/second/rooms/RoomCode.h"

namespace secondgame {

using rooms::Set;
using rooms::SetColour;
using rooms::SetGlobal;
using rooms::SetType;

void zsl_Room_room_bridge_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_bridge_Create");
    code.Pitch(40, 0.1);
    code.StopSound(8);
}

GAME2_SETTINGS(zsl_RoomCC_room_bridge_0_Create, Set(VAR_vignetteAlpha, 1), Set(VAR_scanlineAlpha, 0.01))
GAME2_FOLLOWER_QUARTET(room_bridge, 1, 2, 3, 4)
GAME2_START_OFFSETS(room_bridge, 5)

// The lamps along the deck: range, intensity, colour, shadow length.
#define LAMP(n, colour, shadow)                                                                                      \
    GAME2_SETTINGS(zsl_RoomCC_room_bridge_##n##_PreCreate, Set(VAR_Light_Range, 400), Set(VAR_Light_Intensity, 0.5), \
                   SetColour(colour), Set(VAR_Light_Shadow_Length, shadow))
// Spot lights pointing down: direction, colour, range, intensity, kind (and a shadow length).
#define SPOT(n, colour, range, intensity, ...)                                                               \
    GAME2_SETTINGS(zsl_RoomCC_room_bridge_##n##_PreCreate, Set(VAR_Light_Direction, 270), SetColour(colour), \
                   Set(VAR_Light_Range, range), Set(VAR_Light_Intensity, intensity),                         \
                   SetType("Spot Light") __VA_ARGS__)
// The rest: colour, intensity, range (and a shadow length).
#define LIGHT(n, colour, intensity, range, ...)                                                                    \
    GAME2_SETTINGS(zsl_RoomCC_room_bridge_##n##_PreCreate, SetColour(colour), Set(VAR_Light_Intensity, intensity), \
                   Set(VAR_Light_Range, range) __VA_ARGS__)

LAMP(6, 0xFFFFD4CC, 0)
SPOT(7, 0xFFFFFFFF, 250, 2.5, , Set(VAR_Light_Shadow_Length, 0))
LAMP(8, 0xFFFFFFCC, 55)
LAMP(9, 0xFFFFFFCC, 55)
LAMP(10, 0xFFFFD4CC, 0)
LAMP(11, 0xFFFFFFCC, 40)
LAMP(12, 0xFFFFFFCC, 40)
LAMP(13, 0xFFFFFFCC, 40)
LAMP(14, 0xFFFFFFCC, 40)
LAMP(15, 0xFFFFD4CC, 0)
LAMP(16, 0xFFFFD4CC, 0)
LAMP(17, 0xFFFFD4CC, 0)
LAMP(18, 0xFFFFE5CC, 0)
LAMP(19, 0xFFFFE5CC, 0)
LAMP(20, 0xFFFFE5CC, 0)
LAMP(21, 0xFFFFF6CC, 0)
LAMP(22, 0xFFFFF6CC, 0)
LAMP(23, 0xFFFFF6CC, 0)
LAMP(24, 0xFFFFEECC, 0)
LAMP(25, 0xFFFFEECC, 0)
LAMP(26, 0xFFFFEECC, 0)
LAMP(27, 0xFFFFEECC, 0)
LAMP(28, 0xFFFFD4CC, 0)
LAMP(29, 0xFFFFEECC, 0)
LAMP(30, 0xFFFFEECC, 0)
SPOT(31, 0xFFFF7FA9, 250, 3)
LIGHT(32, 0xFFCCEDFF, 1, 200, , Set(VAR_Light_Shadow_Length, 60))
LIGHT(33, 0xFFB2E5FF, 1.2, 175, , Set(VAR_Light_Shadow_Length, 0))
LIGHT(34, 0xFF99DCFF, 1.4, 150, , Set(VAR_Light_Shadow_Length, 0))
LIGHT(35, 0xFF7FD4FF, 1.6, 125, , Set(VAR_Light_Shadow_Length, 0))
LIGHT(36, 0xFFFF0055, 2, 768)
LIGHT(37, 0xFFFF0055, 2, 768)
LIGHT(38, 0xFFFF0055, 2, 768)
LIGHT(39, 0xFFF6FFCC, 1, 1250)

GAME2_SETTINGS(zsl_RoomCC_room_bridge_40_Create, Set(VAR_soundId, 35))
GAME2_SETTINGS(zsl_RoomCC_room_bridge_41_Create, SetGlobal(VAR_bloomLevel, 0.05))
GAME2_SETTINGS(zsl_RoomCC_room_bridge_42_Create, Set(VAR_soundId, 37))
GAME2_SETTINGS(zsl_RoomCC_room_bridge_43_Create, Set(VAR_soundId, 40))
GAME2_SETTINGS(zsl_RoomCC_room_bridge_44_Create, Set(VAR_viewOffsetHor, 0.5), Set(VAR_viewOffsetVer, 0.1),
               Set(VAR_mySpeed, 0.002))
GAME2_SETTINGS(zsl_RoomCC_room_bridge_45_Create, Set(VAR_targetroom, room::room_bridgeStaircase),
               Set(VAR_coordinateChange, 1), Set(VAR_targetX, 160), Set(VAR_targetY, 256))
GAME2_SETTINGS(zsl_RoomCC_room_bridge_46_Create, Set(VAR_viewOffsetHor, 0.5), Set(VAR_viewOffsetVer, 0.5),
               Set(VAR_mySpeed, 0.01))

}  // namespace secondgame
