#pragma once
// What the second game's compiled functions share: the indices of its objects and rooms, the slot
// constants of its variables, the entries its link record binds, and the runner's kit for compiled
// code (Files/Compiled/CompiledKit.h). Every function is written in the shape the ahead-of-time compiler emits: a debug
// frame, one line mark per statement, game variables by slot, built-ins by registry index. Everything lives in
// namespace secondgame: many function names exist in the first game too.

#include <cstdint>
#include <initializer_list>

#include "Files/Compiled/CompiledKit.h"

namespace secondgame {

using namespace compiled;

// Objects by their index in the data file (obj::mirvo is 0).
namespace obj {
enum Object : int32_t {
#define SECOND_OBJECT(name) name,
#include "games/second/SecondGame.def"
    kCount
};
}  // namespace obj

// Rooms by their index in the data file (room::room_init is 0).
namespace room {
enum Room : int32_t {
#define SECOND_ROOM(name) name,
#include "games/second/SecondGame.def"
    kCount
};
}  // namespace room

enum GameVariable : int32_t {
#define SECOND_VARIABLE(name) VAR_##name,
#include "games/second/SecondGame.def"
    kGameVariableCount
};
// The names after the game variables in the variable-name table, in table order.
enum TableName : int32_t {
#define SECOND_BUILTIN_VARIABLE(name) BV_##name,
#define SECOND_LOCAL_NAME(name) LN_##name,
#include "games/second/SecondGame.def"
    kTableNameCount
};
// The built-in variables among them.
using BuiltinVariable = TableName;
// The built-in-name table's names come first, in table order; the names found by name follow them.
enum Builtin : int32_t {
#define SECOND_BUILTIN(id, name) FN_##id,
#include "games/second/SecondGame.def"
    kBuiltinCount,
    kBeforeNamedBuiltins = kBuiltinCount - 1,
#define SECOND_NAMED_BUILTIN(id, name) FN_##id,
#include "games/second/SecondGame.def"
    kAllBuiltinCount
};

// Key codes the game reads (virtual-key numbers).
constexpr double vk_anykey = 1, vk_enter = 13, vk_escape = 27, vk_space = 32, vk_f4 = 115;

// The entries the binder fills (SecondGameLink.cpp).
extern CompiledVariableEntry g_tableNameEntries[kTableNameCount];
extern CompiledBuiltinEntry g_builtinEntries[kAllBuiltinCount];
// The runner's index of a built-in: the load writes it for the table's names; a name outside the
// table is looked up on its first call (a name the runner lacks is a fatal error).
int32_t BuiltinIndex(Builtin function);

// Built-in variables of self, and of the instances a target denotes (fatal when none).
inline ScriptValue GetBuiltin(CInstance* self, BuiltinVariable variable) {
    return ReadVariable(self, g_tableNameEntries[variable].slot);
}
inline void SetBuiltin(CInstance* self, BuiltinVariable variable, const ScriptValue& value) {
    WriteVariable(self, g_tableNameEntries[variable].slot, value);
}
inline ScriptValue GetBuiltinOf(int32_t target, BuiltinVariable variable) {
    return ReadVariableOf(target, g_tableNameEntries[variable].slot);
}
inline void SetBuiltinOn(int32_t target, BuiltinVariable variable, const ScriptValue& value) {
    WriteVariableOn(target, g_tableNameEntries[variable].slot, value);
}

// A built-in function through its registry index; the result is written into *result.
inline ScriptValue* Call(CInstance* self, CInstance* other, Builtin function, ScriptValue* result,
                         std::initializer_list<ScriptValue*> args = {}) {
    return CallIndex(self, other, BuiltinIndex(function), result, args);
}

// Argument i of a script that was given argc of them (fatal one past the count).
inline ScriptValue& Argument(int argc, ScriptValue** args, int i) { return ArgumentAt(argc, args, i); }

// The records whose body is still a placeholder, in table order.
int32_t CountPlaceholders();
const char* PlaceholderName(int32_t i);

// Every compiled function of the table.
#define SECOND_SCRIPT(name)                                                                          \
    ScriptValue* zsl_Script_##name(CInstance* self, CInstance* other, ScriptValue* result, int argc, \
                                   ScriptValue** args);
#define SECOND_EVENT(object, event, number) void zsl_Object_##object##_##event##_##number(CInstance*, CInstance*);
#define SECOND_COLLISION(object, key, partner) void zsl_Object_##object##_Collision_##key(CInstance*, CInstance*);
#define SECOND_MOMENT(timeline, number) void Timeline_##timeline##_##number(CInstance*, CInstance*);
#define SECOND_ROOM_CODE(room) void zsl_Room_##room##_Create(CInstance*, CInstance*);
#define SECOND_INSTANCE(room, number) void zsl_RoomCC_##room##_##number##_Create(CInstance*, CInstance*);
#define SECOND_INSTANCE_PRE(room, number) void zsl_RoomCC_##room##_##number##_PreCreate(CInstance*, CInstance*);
#define SECOND_GLOBAL_SCRIPT(name) void name(CInstance*, CInstance*);
#include "games/second/SecondGame.def"

}  // namespace secondgame

// The second game's link filler, which its program passes to the runner.
CompiledGameLink* SecondGame_FillLinkRecord(CompiledGameLink* link);
