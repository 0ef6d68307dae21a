#pragma once
// What the characters, hazards and their rooms share: short forms of the built-in calls they make
// over and over, and the player-relative depth rule.

#include <initializer_list>

#include "games/first/GameCode.h"
#include "games/first/rooms/RoomCode.h"

namespace firstgame {

inline double Num(const ScriptValue& value) { return ScriptValue_ToReal(value); }
inline double Get(CInstance* self, BuiltinVariable variable) { return Num(GetBuiltin(self, variable)); }
inline void Set(CInstance* self, BuiltinVariable variable, double value) { SetBuiltin(self, variable, Real(value)); }
inline double SlotReal(CInstance* self, GameVariable slot) { return Num(Slot(self, slot)); }
// A built-in variable of the first player instance.
inline double PlayerGet(BuiltinVariable variable) { return Num(GetBuiltinOf(obj::velmari, variable)); }

// The player-relative depth rule: behind the player when higher on the screen, in front when
// lower, untouched when level (within the comparison epsilon).
void DepthRule(CInstance* self);

// A built-in call whose arguments are all reals; the result as a real (0 when it gives none).
double CallReal(CInstance* self, CInstance* other, Builtin function, std::initializer_list<double> args = {});

// choose(...) over reals.
double ChooseReal(std::initializer_list<double> values);

bool Meeting(CInstance* self, CInstance* other, double x, double y, double object);
void AlarmSet(CInstance* self, CInstance* other, int alarm, double steps);
// audio_play_sound(sound, 100, loop); defined with the inventory.
void PlaySound(CInstance* self, CInstance* other, double sound, bool loop);
void PathStart(CInstance* self, CInstance* other, double path, double speed, double endAction, bool absolute);

// The compiled game's script calls by script-table slot.
constexpr int32_t kFakeLightIni = 24, kFakeLightRemove = 25;
void CallScript(CInstance* self, CInstance* other, int32_t script, std::initializer_list<ScriptValue> args);

// Room creation code: a named layer's background drawn f times its size.
void ScaleLayer(CInstance* self, CInstance* other, const char* layer, double factor);

}  // namespace firstgame
