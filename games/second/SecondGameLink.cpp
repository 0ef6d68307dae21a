// The second game's link record: its function table, variable names and built-in names, all in
// manifest order, and the helpers its compiled functions call.
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Support/Support_Math.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "games/second/GameCode.h"
#include "games/second/player/PlayerCalls.h"

namespace game2 {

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
    if (function >= kBuiltinCount && entry.index < 0 && !Function_Find(entry.name, &entry.index)) {
        entry.index = -1;
        Error_Fatal("Unable to find function %s", entry.name);
    }
    return entry.index;
}

ScriptValue GetBuiltin(CInstance* self, BuiltinVariable variable) {
    ScriptValue value;
    Variable_GetValue(self, g_tableNameEntries[variable].slot, ARRAY_INDEX_NONE, &value);
    return value;
}

void SetBuiltin(CInstance* self, BuiltinVariable variable, const ScriptValue& value) {
    Variable_SetValue(self, g_tableNameEntries[variable].slot, ARRAY_INDEX_NONE, &value);
}

ScriptValue GetBuiltinOf(int32_t target, BuiltinVariable variable) {
    ScriptValue value;
    Variable_GetFromTarget(target, g_tableNameEntries[variable].slot, ARRAY_INDEX_NONE, &value);
    return value;
}

void SetBuiltinOn(int32_t target, BuiltinVariable variable, const ScriptValue& value) {
    Variable_SetOnTarget(target, g_tableNameEntries[variable].slot, ARRAY_INDEX_NONE, &value);
}

ScriptValue GetSlotOf(int32_t target, GameVariable slot) {
    ScriptValue value;
    Variable_GetSlotFromTarget(target, slot, ARRAY_INDEX_NONE, &value);
    return value;
}

void SetSlotOn(int32_t target, GameVariable slot, const ScriptValue& value) {
    Variable_SetSlotOnTarget(target, slot, ARRAY_INDEX_NONE, &value);
}

ScriptValue* Call(CInstance* self, CInstance* other, Builtin function, ScriptValue* result,
                  std::initializer_list<ScriptValue*> args) {
    return Function_CallByIndex(self, other, result, static_cast<int>(args.size()), BuiltinIndex(function),
                                const_cast<ScriptValue**>(args.begin()));
}

ScriptValue& Argument(int argc, ScriptValue** args, int i) {
    if (i < argc && args) return *args[i];
    Error_Fatal("referencing argument index out of range %d", i);
    static ScriptValue missing;
    ScriptValue_Clear(&missing);
    return missing;
}

bool Equal(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, g_MathEpsilon, 0) == 0; }
bool Less(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, g_MathEpsilon, 1) < 0; }
bool Greater(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, g_MathEpsilon, 1) > 0; }

}  // namespace game2

// Stores the record's words; the name tables point at entries that live as long as the program.
CompiledGameLink* SecondGame_FillLinkRecord(CompiledGameLink* link) {
    using namespace game2;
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
    link->dataImage = nullptr;
    link->dataImageSize = 161171035;
    link->globalCount = kGameVariableCount;
    link->instanceCount = kGameVariableCount;
    link->functionCount = kFunctionCount;
    link->variables = g_variables;
    link->builtins = g_builtins;
    link->functions = g_functions;
    link->callStackHead = &g_DebugStackHead;
    return link;
}
