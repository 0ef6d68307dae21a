// The second game's link record: its function table, variable names and built-in names, all in
// manifest order, and the helpers its compiled functions call.
#include "games/second/GameCode.h"
#include "games/second/player/PlayerCalls.h"

namespace secondgame {

namespace {

// The records in manifest order, each naming its own function; the terminator is {null, null}.
CompiledFunction g_functions[] = {
#define SECOND_SCRIPT(name) CompiledFunction_Script("zsl_Script_" #name, zsl_Script_##name),
#define SECOND_EVENT(object, event, number) \
    CompiledFunction_Code("zsl_Object_" #object "_" #event "_" #number, zsl_Object_##object##_##event##_##number),
#define SECOND_COLLISION(object, key, partner) \
    CompiledFunction_Code("zsl_Object_" #object "_Collision_" #key, zsl_Object_##object##_Collision_##key),
#define SECOND_MOMENT(timeline, number) \
    CompiledFunction_Code("Timeline_" #timeline "_" #number, Timeline_##timeline##_##number),
#define SECOND_ROOM_CODE(room) CompiledFunction_Code("zsl_Room_" #room "_Create", zsl_Room_##room##_Create),
#define SECOND_INSTANCE(room, number) \
    CompiledFunction_Code("zsl_RoomCC_" #room "_" #number "_Create", zsl_RoomCC_##room##_##number##_Create),
#define SECOND_INSTANCE_PRE(room, number) \
    CompiledFunction_Code("zsl_RoomCC_" #room "_" #number "_PreCreate", zsl_RoomCC_##room##_##number##_PreCreate),
#define SECOND_GLOBAL_SCRIPT(name) CompiledFunction_Code(#name, name),
#include "games/second/SecondGame.def"
    {nullptr, nullptr, CompiledKind::Code},
};
constexpr int32_t kFunctionCount = static_cast<int32_t>(sizeof g_functions / sizeof g_functions[0]) - 1;

// Game variables carry their slot; the other names -1 until the binder writes their ids.
CompiledVariableEntry g_gameVariableEntries[] = {
#define SECOND_VARIABLE(name) {#name, VAR_##name},
#include "games/second/SecondGame.def"
};

CompiledVariableEntry* g_variables[int(kGameVariableCount) + int(kTableNameCount) + 1];
CompiledBuiltinEntry* g_builtins[kBuiltinCount + 1];

}  // namespace

CompiledVariableEntry g_tableNameEntries[kTableNameCount] = {
#define SECOND_BUILTIN_VARIABLE(name) {#name, -1},
#define SECOND_LOCAL_NAME(name) {#name, -1},
#include "games/second/SecondGame.def"
};

CompiledBuiltinEntry g_builtinEntries[kAllBuiltinCount] = {
#define SECOND_BUILTIN(id, name) {name, 0},
#define SECOND_NAMED_BUILTIN(id, name) {name, -1},
#include "games/second/SecondGame.def"
};

int32_t BuiltinIndex(Builtin function) {
    CompiledBuiltinEntry& entry = g_builtinEntries[function];
    return function >= kBuiltinCount ? FindBuiltinOnce(entry) : entry.index;
}

}  // namespace secondgame

// Stores the record's words; the name tables point at entries that live as long as the program.
CompiledGameLink* SecondGame_FillLinkRecord(CompiledGameLink* link) {
    using namespace secondgame;
    // Every load starts from the unbound tables: an earlier load (a restart) wrote its ids into them.
    int32_t n = 0;
    for (CompiledVariableEntry& entry : g_gameVariableEntries) {
        entry.slot = n;
        g_variables[n++] = &entry;
    }
    for (CompiledVariableEntry& entry : g_tableNameEntries) {
        entry.slot = -1;
        g_variables[n++] = &entry;
    }
    g_variables[n] = nullptr;
    for (int32_t i = 0; i < kBuiltinCount; ++i) {
        g_builtinEntries[i].index = 0;
        g_builtins[i] = &g_builtinEntries[i];
    }
    g_builtins[kBuiltinCount] = nullptr;
    for (int32_t i = kBuiltinCount; i < kAllBuiltinCount; ++i) g_builtinEntries[i].index = -1;
    ForgetGlowSurfaces();
    ForgetBackdropSurfaces();

    // No image in memory: the runner reads the data file from disk, so the length is not read.
    return LinkStore(link, g_functions, kFunctionCount, g_variables, g_builtins, kGameVariableCount, 161171035);
}
