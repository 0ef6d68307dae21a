// The test game's link record: its function table, variable names and built-in names, all in
// manifest order, and the helpers its compiled functions call.
#include "tests/e2e/game/GameCode.h"

#include "Files/Support/Support_Math.h"
#include "Files/Variable/Variable_BuiltIn.h"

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

ScriptValue GetBuiltin(CInstance* self, BuiltinVariable variable) {
    ScriptValue value;
    Variable_GetValue(self, g_builtinVariableEntries[variable].slot, ARRAY_INDEX_NONE, &value);
    return value;
}

void SetBuiltin(CInstance* self, BuiltinVariable variable, const ScriptValue& value) {
    Variable_SetValue(self, g_builtinVariableEntries[variable].slot, ARRAY_INDEX_NONE, &value);
}

ScriptValue* Call(CInstance* self, CInstance* other, Builtin function, ScriptValue* result,
                  std::initializer_list<ScriptValue*> args) {
    return Function_CallByIndex(self, other, result, static_cast<int>(args.size()), g_builtinEntries[function].index,
                                const_cast<ScriptValue**>(args.begin()));
}

bool Equal(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, g_MathEpsilon, 0) == 0; }
bool Less(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, g_MathEpsilon, 1) < 0; }

}  // namespace testgame

// Stores the record's words; the name tables point at entries that live as long as the program.
CompiledGameLink* TestGame_FillLinkRecord(CompiledGameLink* link) {
    using namespace testgame;
    int32_t n = 0;
    for (CompiledVariableEntry& entry : g_gameVariableEntries) g_variables[n++] = &entry;
    for (CompiledVariableEntry& entry : g_builtinVariableEntries) g_variables[n++] = &entry;
    g_variables[n] = nullptr;
    for (int32_t i = 0; i < kBuiltinCount; ++i) g_builtins[i] = &g_builtinEntries[i];
    g_builtins[kBuiltinCount] = nullptr;

    link->dataImage = nullptr;
    link->dataImageSize = 0;
    link->globalCount = kGameVariableCount;
    link->instanceCount = kGameVariableCount;
    link->functionCount = static_cast<intptr_t>(sizeof g_functions / sizeof g_functions[0]);
    link->variables = g_variables;
    link->builtins = g_builtins;
    link->functions = g_functions;
    link->callStackHead = &g_DebugStackHead;
    return link;
}
