#pragma once
// What the test game's compiled functions share: the indices of its resources, slot constants of
// its variables, the entries its link record binds, and the few helpers that compiled code uses
// for values it owns. Every function is written in the shape the ahead-of-time compiler emits:
// a debug frame, one line mark per statement, game variables by slot, built-ins by registry index.

#include <cstdint>
#include <initializer_list>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/DebugStack.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueCompare.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Object/Instance.h"

namespace testgame {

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

// A value a compiled function owns: released when the function leaves its scope.
struct Local : ScriptValue {
    Local() = default;
    Local(const ScriptValue& value) : ScriptValue(value) {}
    Local(ScriptValue&& value) : ScriptValue(static_cast<ScriptValue&&>(value)) {}
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    using ScriptValue::operator=;
    ~Local() { ScriptValue_Free(this); }
};

inline ScriptValue Real(double value) { return ScriptValue::Real(value); }
inline ScriptValue Text(const char* text) {
    ScriptValue value;
    ScriptValue_InitString(&value, text);
    return value;
}

// A game variable of an instance (or of the global object) by its slot.
inline ScriptValue& Slot(VLObjectBase* owner, GameVariable slot) { return *owner->GetVarSlot(slot); }
inline ScriptValue& Global(GameVariable slot) { return *g_GlobalObject->GetVarSlot(slot); }

// Built-in variables of self through their ids.
ScriptValue GetBuiltin(CInstance* self, BuiltinVariable variable);
void SetBuiltin(CInstance* self, BuiltinVariable variable, const ScriptValue& value);

// A built-in function through its registry index; the result is written into *result.
ScriptValue* Call(CInstance* self, CInstance* other, Builtin function, ScriptValue* result,
                  std::initializer_list<ScriptValue*> args = {});

// The runner's comparisons: == within the math epsilon, truth as a real above 0.5.
bool Equal(const ScriptValue& a, const ScriptValue& b);
bool Less(const ScriptValue& a, const ScriptValue& b);
inline bool Truth(const ScriptValue& value) { return ScriptValue_ToReal(value) > 0.5; }

}  // namespace testgame

// The compiled functions (one file per object).
ScriptValue* zsl_Script_scr_bounce_text(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args);
#define GAME_CODE(name) void name(CInstance* self, CInstance* other);
#include "tests/e2e/game/TestGame.def"

// The test game's link filler, which its program passes to the runner.
CompiledGameLink* TestGame_FillLinkRecord(CompiledGameLink* link);
