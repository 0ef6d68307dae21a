#pragma once
// What the effect objects share: the rooms they name.

#include "games/first/characters/CharacterCode.h"

namespace firstgame {

// Room indices the effects name.
constexpr double kRoomRobotDistrict = 77, kRoomRpgNexus = 86;

}  // namespace firstgame
