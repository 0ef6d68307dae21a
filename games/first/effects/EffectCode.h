#pragma once
// What the effect objects share: built-ins the game's link record does not bind, called by their
// registered name, and the view corner that the view-locked overlays follow.

#include <initializer_list>

#include "games/first/characters/CharacterCode.h"

namespace firstgame {

// A built-in by its registered name; the result is written into *result.
void CallNamed(CInstance* self, CInstance* other, const char* name, ScriptValue* result,
               std::initializer_list<ScriptValue*> args = {});
// The same with real arguments and a real result (0 when it gives none).
double CallNamedReal(CInstance* self, CInstance* other, const char* name, std::initializer_list<double> args = {});

// Room indices the effects name.
constexpr double kRoomRobotDistrict = 77, kRoomRpgNexus = 86;

}  // namespace firstgame
