#pragma once
// What the test game's compiled functions share: the indices of its resources, slot constants of
// its variables, the entries its link record binds, and the few helpers that compiled code uses
// for values it owns (Files/Compiled/CompiledKit.h). Every function is written in the shape the ahead-of-time compiler
// emits: a debug frame, one line mark per statement, game variables by slot, built-ins by registry index.

#include <cstdint>
#include <initializer_list>

#include "Files/Compiled/CompiledKit.h"

namespace testgame {

using namespace compiled;

#define GAME_SPRITE(name) name,
enum Sprite : int32_t {
#include "tests/e2e/game/TestGame.def"
};
#define GAME_OBJECT(name) name,
enum Object : int32_t {
#include "tests/e2e/game/TestGame.def"
};
#define GAME_VARIABLE(name) VAR_##name,
enum GameVariable : int32_t {
#include "tests/e2e/game/TestGame.def"
    kGameVariableCount
};
#define GAME_BUILTIN_VARIABLE(name) BV_##name,
enum BuiltinVariable : int32_t {
#include "tests/e2e/game/TestGame.def"
    kBuiltinVariableCount
};
#define GAME_BUILTIN(name) FN_##name,
enum Builtin : int32_t {
#include "tests/e2e/game/TestGame.def"
    kBuiltinCount
};

// Sounds, by their index in the data file's sound chunk.
constexpr double snd_room = 0;
// Key codes the game reads (virtual-key numbers).
constexpr double vk_space = 32, vk_left = 37, vk_right = 39;
// Colours as 0xBBGGRR.
constexpr double c_white = 0xFFFFFF, c_yellow = 0x00FFFF, c_navy = 0x800000, c_black = 0;

// The entries the binder fills (TestGameLink.cpp).
extern CompiledVariableEntry g_builtinVariableEntries[kBuiltinVariableCount];
extern CompiledBuiltinEntry g_builtinEntries[kBuiltinCount];

// Built-in variables of self through their ids.
inline ScriptValue GetBuiltin(CInstance* self, BuiltinVariable variable) {
    return ReadVariable(self, g_builtinVariableEntries[variable].slot);
}
inline void SetBuiltin(CInstance* self, BuiltinVariable variable, const ScriptValue& value) {
    WriteVariable(self, g_builtinVariableEntries[variable].slot, value);
}

// A built-in function through its registry index; the result is written into *result.
inline ScriptValue* Call(CInstance* self, CInstance* other, Builtin function, ScriptValue* result,
                         std::initializer_list<ScriptValue*> args = {}) {
    return CallIndex(self, other, g_builtinEntries[function].index, result, args);
}

}  // namespace testgame

// The compiled functions (one file per object).
ScriptValue* zsl_Script_scr_bounce_text(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args);
#define GAME_CODE(name) void name(CInstance* self, CInstance* other);
#include "tests/e2e/game/TestGame.def"

// The test game's link filler, which its program passes to the runner.
CompiledGameLink* TestGame_FillLinkRecord(CompiledGameLink* link);
