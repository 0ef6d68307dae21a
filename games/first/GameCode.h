#pragma once
// What the first game's compiled functions share: the indices of its objects, slot constants of
// its variables, the entries its link record binds, and the runner's kit for compiled code
// (Files/Compiled/CompiledKit.h). Every function is written in the shape the ahead-of-time compiler
// emits: a debug frame, one line mark per statement, game variables by slot, built-ins by registry
// index.

#include <cstdint>
#include <initializer_list>

#include "Files/Compiled/CompiledKit.h"

namespace firstgame {

using namespace compiled;

// Objects by their index in the data file (obj::velmari is 0).
namespace obj {
#define FIRST_OBJECT(name, sprite, mask, parent, depth, flags) name,
enum Object : int32_t {
#include "games/first/FirstGame.def"
    kObjectCount
};
}  // namespace obj

#define FIRST_VARIABLE(name) VAR_##name,
enum GameVariable : int32_t {
#include "games/first/FirstGame.def"
    kGameVariableCount
};
#define FIRST_BUILTIN_VARIABLE(name) BV_##name,
enum BuiltinVariable : int32_t {
#include "games/first/FirstGame.def"
    kBuiltinVariableCount
};
// The built-in-name table's names come first, in table order; the names found by name follow them.
enum Builtin : int32_t {
#define FIRST_BUILTIN(name) FN_##name,
#include "games/first/FirstGame.def"
    kBuiltinCount,
    kBeforeNamedBuiltins = kBuiltinCount - 1,
#define FIRST_NAMED_BUILTIN(name) FN_##name,
#include "games/first/FirstGame.def"
    kAllBuiltinCount
};

// Object flags the manifest gives.
constexpr int kVisible = 1, kPersistent = 2, kPhysics = 4;

// Key codes the game reads (virtual-key numbers).
constexpr double vk_enter = 13, vk_escape = 27, vk_up = 38, vk_down = 40;
// Colours as 0xBBGGRR.
constexpr double c_black = 0, c_grey = 8421504, c_white = 16777215;

// The entries the binder fills (FirstGameLink.cpp).
extern CompiledVariableEntry g_builtinVariableEntries[kBuiltinVariableCount];
extern CompiledBuiltinEntry g_builtinEntries[kAllBuiltinCount];
// The runner's index of a built-in: the load writes it for the table's names; a name outside the
// table is looked up on its first call (a name the runner lacks is a fatal error).
int32_t BuiltinIndex(Builtin function);

// Built-in variables of self, and of the instances a target denotes (fatal when none).
inline ScriptValue GetBuiltin(CInstance* self, BuiltinVariable variable) {
    return ReadVariable(self, g_builtinVariableEntries[variable].slot);
}
inline void SetBuiltin(CInstance* self, BuiltinVariable variable, const ScriptValue& value) {
    WriteVariable(self, g_builtinVariableEntries[variable].slot, value);
}
inline ScriptValue GetBuiltinOf(int32_t target, BuiltinVariable variable) {
    return ReadVariableOf(target, g_builtinVariableEntries[variable].slot);
}
inline void SetBuiltinOn(int32_t target, BuiltinVariable variable, const ScriptValue& value) {
    WriteVariableOn(target, g_builtinVariableEntries[variable].slot, value);
}

// A built-in function through its registry index; the result is written into *result.
inline ScriptValue* Call(CInstance* self, CInstance* other, Builtin function, ScriptValue* result,
                         std::initializer_list<ScriptValue*> args = {}) {
    return CallIndex(self, other, BuiltinIndex(function), result, args);
}

// The camera a camera id of the game's code stands for. The code names its main camera 0
// (`global.camera`, and the literal 0 of the effects and fades): the camera its rooms are seen
// through, which `cameraCreate` makes first at game start and keeps in `global.cam`. The runner
// numbers its cameras from its own default camera (0, which shows whatever is being drawn: the
// window, a surface) and the rooms' view cameras, so the game's 0 is read as `global.cam`; any other
// id is the camera of that id.
ScriptValue GameCamera(const ScriptValue& camera);

}  // namespace firstgame

// Every record's compiled function.
#define FIRST_BODY_SCRIPT(name) \
    ScriptValue* name(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args);
#define FIRST_BODY_CODE(name) void name(CInstance* self, CInstance* other);
#include "games/first/Bodies.def"

// The first game's link filler, which its program passes to the runner.
CompiledGameLink* FirstGame_FillLinkRecord(CompiledGameLink* link);
