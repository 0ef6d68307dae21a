#pragma once
// The built-in function table: every script-visible built-in is entered once at start-up and called
// by its position in the table.

#include <cstdint>
#include <span>

struct ScriptValue;
class CInstance;

// Every built-in: writes its result; the caller owns the arguments and, afterwards, the result.
using TRoutine = void (*)(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

struct BuiltinFunction {
    char name[64];
    TRoutine function;
    int32_t argumentCount;  // -1: any number
    int32_t reserved;       // -1
};

constexpr int32_t FUNCTION_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_EXTENSION_BASE = 500000;

void Function_Add(const char* name, TRoutine function, int32_t argumentCount);

// One row of a binding file's table of built-ins. Each binding file exports its table as
//     extern const BuiltinTable <Area>_Builtins;
// (rows in registration order) and the registration groups list those tables.
struct BuiltinRow {
    const char* name;
    TRoutine function;
    int32_t argumentCount;  // -1: any number
};
using BuiltinTable = std::span<const BuiltinRow>;
// Enters every row of the table, in order.
void Function_AddTable(BuiltinTable table);
// Resolves a name over scripts (100000 + n), extension functions (500000 + n) and built-ins, in that order.
bool Function_Find(const char* name, int32_t* index);
void Function_GetInfo(int32_t index, BuiltinFunction** record, TRoutine* function, int32_t* argumentCount);
void Function_Replace(const char* name, TRoutine function);
void Function_FreeAll();
int32_t Function_Count();
const BuiltinFunction* Function_Record(int32_t index);  // null outside the table

// Lookups of the other namespaces; the script and extension tables install theirs.
using NameLookup = int32_t (*)(const char* name);  // index, or -1
void Function_SetScriptLookup(NameLookup lookup);
void Function_SetExtensionLookup(NameLookup lookup);
// The index of the script of that name through the script table's lookup; -1 when none.
int32_t Function_FindScript(const char* name);
// Calls of extension functions (registry ids from 500000 up, given here less 500000); false when
// the id names no callable function. The extension table installs the caller.
using ExtensionCaller = bool (*)(int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result);
void Function_SetExtensionCaller(ExtensionCaller caller);
bool Function_CallExtension(int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result);
// Both extension seams back to their start-up values.
void Function_ResetExtensionSeams();
// The table as a fresh program has it: no built-in entered, no release-mode variant known.
void Function_ResetTable();

// Release mode: the runtime checks flag (true at start) and, for a fixed set of names (the grid
// cell accessors and the vertex writers), a second, unchecked implementation that replaces the
// registered one while checks are off.
extern bool g_RuntimeChecks;
void Code_SetReleaseMode(bool checksOn);
// Called after registering one of those names: the registered function is the checked one, this is
// the unchecked one.
void Function_SetUncheckedVariant(const char* name, TRoutine unchecked);
// The same for every row of a table of unchecked bodies (the row's count is not used).
void Function_SetUncheckedVariants(BuiltinTable unchecked);
