// The test game's link record: its function table, variable names and built-in names, all in
// manifest order, and the helpers its compiled functions call.
#include "tests/e2e/game/GameCode.h"

namespace testgame {

namespace {

CompiledFunction g_functions[] = {
#define GAME_SCRIPT(name) CompiledFunction_Script(#name, name),
#define GAME_CODE(name) CompiledFunction_Code(#name, name),
#include "tests/e2e/game/TestGame.def"
};

// Game variables carry their slot; built-in variables -1 until the binder writes their ids.
CompiledVariableEntry g_gameVariableEntries[] = {
#define GAME_VARIABLE(name) {#name, VAR_##name},
#include "tests/e2e/game/TestGame.def"
};

CompiledVariableEntry* g_variables[int(kGameVariableCount) + int(kBuiltinVariableCount) + 1];
CompiledBuiltinEntry* g_builtins[kBuiltinCount + 1];

}  // namespace

CompiledVariableEntry g_builtinVariableEntries[kBuiltinVariableCount] = {
#define GAME_BUILTIN_VARIABLE(name) {#name, -1},
#include "tests/e2e/game/TestGame.def"
};

CompiledBuiltinEntry g_builtinEntries[kBuiltinCount] = {
#define GAME_BUILTIN(name) {#name, 0},
#include "tests/e2e/game/TestGame.def"
};

}  // namespace testgame

// Stores the record's words; the name tables point at entries that live as long as the program.
CompiledGameLink* TestGame_FillLinkRecord(CompiledGameLink* link) {
    using namespace testgame;
    int32_t n = LinkList(g_variables, 0, g_gameVariableEntries);
    n = LinkList(g_variables, n, g_builtinVariableEntries);
    g_variables[n] = nullptr;
    g_builtins[LinkList(g_builtins, 0, g_builtinEntries)] = nullptr;
    return LinkStore(link, g_functions, static_cast<intptr_t>(sizeof g_functions / sizeof g_functions[0]), g_variables,
                     g_builtins, kGameVariableCount);
}
