// The first game's link record: its function table, variable names and built-in names, all in
// manifest order, and the helpers its compiled functions call.
#include <string_view>
#include <unordered_map>

#include "games/first/GameCode.h"

namespace firstgame {

namespace {

// The records in manifest order, each bound below to the body of its name; a record left without
// one keeps a null entry, which the runner's load refuses with the record's name.
CompiledFunction g_functions[] = {
#define FIRST_SCRIPT(name, slot) {"zsl_Script_" #name, nullptr, CompiledKind::Script},
#define FIRST_EVENT(object, event, number) {"zsl_Object_" #object "_" #event "_" #number, nullptr, CompiledKind::Code},
#define FIRST_COLLISION(object, key, partner) {"zsl_Object_" #object "_Collision_" #key, nullptr, CompiledKind::Code},
#define FIRST_MOMENT(timeline, number, step) {"Timeline_" #timeline "_" #number, nullptr, CompiledKind::Code},
#define FIRST_ROOM_CODE(room) {"zsl_Room_" #room "_Create", nullptr, CompiledKind::Code},
#define FIRST_INSTANCE(room, number, object, x, y) \
    {"zsl_RoomCC_" #room "_" #number "_Create", nullptr, CompiledKind::Code},
#define FIRST_GLOBAL_SCRIPT(name) {#name, nullptr, CompiledKind::Code},
#include "games/first/FirstGame.def"
};

// Every body, by record name.
const CompiledFunction g_bodies[] = {
#define FIRST_BODY_SCRIPT(name) CompiledFunction_Script(#name, name),
#define FIRST_BODY_CODE(name) CompiledFunction_Code(#name, name),
#include "games/first/Bodies.def"
};

// Game variables carry their slot; built-in variables -1 until the binder writes their ids.
CompiledVariableEntry g_gameVariableEntries[] = {
#define FIRST_VARIABLE(name) {#name, VAR_##name},
#include "games/first/FirstGame.def"
};

CompiledVariableEntry* g_variables[int(kGameVariableCount) + int(kBuiltinVariableCount) + 1];
CompiledBuiltinEntry* g_builtins[kBuiltinCount + 1];

// Every game start binds again; the records are found by name through an index made once, not by
// comparing each body's name with each of the 1,680 records.
void BindBodies() {
    static const std::unordered_multimap<std::string_view, CompiledFunction*> byName = [] {
        std::unordered_multimap<std::string_view, CompiledFunction*> index;
        index.reserve(sizeof g_functions / sizeof g_functions[0]);
        for (CompiledFunction& record : g_functions) index.emplace(record.name, &record);
        return index;
    }();
    for (const CompiledFunction& body : g_bodies) {
        auto [first, last] = byName.equal_range(body.name);
        for (auto it = first; it != last; ++it) {
            if (it->second->kind == body.kind) it->second->entry = body.entry;
        }
    }
}

}  // namespace

CompiledVariableEntry g_builtinVariableEntries[kBuiltinVariableCount] = {
#define FIRST_BUILTIN_VARIABLE(name) {#name, -1},
#include "games/first/FirstGame.def"
};

CompiledBuiltinEntry g_builtinEntries[kAllBuiltinCount] = {
#define FIRST_BUILTIN(name) {#name, 0},
#define FIRST_NAMED_BUILTIN(name) {#name, -1},
#include "games/first/FirstGame.def"
};

int32_t BuiltinIndex(Builtin function) {
    CompiledBuiltinEntry& entry = g_builtinEntries[function];
    return function >= kBuiltinCount ? FindBuiltinOnce(entry) : entry.index;
}

ScriptValue GameCamera(const ScriptValue& camera) { return Equal(camera, Real(0)) ? Global(VAR_cam) : camera; }

}  // namespace firstgame

// Stores the record's words; the name tables point at entries that live as long as the program.
CompiledGameLink* FirstGame_FillLinkRecord(CompiledGameLink* link) {
    using namespace firstgame;
    BindBodies();
    int32_t n = LinkList(g_variables, 0, g_gameVariableEntries);
    n = LinkList(g_variables, n, g_builtinVariableEntries);
    g_variables[n] = nullptr;
    for (int32_t i = 0; i < kBuiltinCount; ++i) g_builtins[i] = &g_builtinEntries[i];
    g_builtins[kBuiltinCount] = nullptr;
    return LinkStore(link, g_functions, static_cast<intptr_t>(sizeof g_functions / sizeof g_functions[0]), g_variables,
                     g_builtins, kGameVariableCount);
}
