#pragma once
// The script table: the game's scripts as numbered assets, each bound to its compiled function at
// preparation. Lookups by index and name, running a script for the runner, and the arguments of
// the script that is running.

#include <cstddef>
#include <cstdint>

#include "Files/Code/Code_Function.h"

class CInstance;
class VLObjectBase;
struct CCode;
struct ScriptValue;
struct CompiledFunction;

class CScript {
public:
    virtual ~CScript();

    // Fills the record from its entry in the game data.
    void Load(const char* scriptName, int32_t codeIndex);
    // Binds the record to its compiled entry in the link record's function table.
    bool LinkCode();
    CCode* GetCode() const { return code; }
    const char* GetText() const { return ""; }

    void* sourceStream = nullptr;  // no script of this runner keeps its source
    CCode* code = nullptr;         // bytecode, when the game data carries it
    const CompiledFunction* compiled = nullptr;
    int32_t codeIndex = -1;
    const char* name = nullptr;
    int32_t spare = 0;
};

// An argument row as Script_Run takes it.
struct ScriptArgumentRow {
    int32_t count;
    ScriptValue* values;
};

// The running script's arguments (read by argument0..15, argument[], argument_count).
extern ScriptValue* g_CurrentArguments;
extern int32_t g_CurrentArgumentCount;

// Builds the table from the script chunk; chunk points at the chunk's contents inside data.
// False (table left empty) when an offset lies outside the data.
bool Script_Load(const uint8_t* data, size_t dataSize, size_t chunkOffset, size_t chunkSize);
// Binds every script and runs the global-initialisation code units listed (code indices).
bool Script_Prepare(const int32_t* globalCode, int32_t globalCodeCount);
CScript* Script_GetByIndex(int32_t index);
// The table as Script_GetByIndex reads it, kept in step with every change; read inline by the
// interpreter's script calls.
struct ScriptTable {
    CScript* const* entries = nullptr;
    int32_t count = 0;
};
extern ScriptTable g_ScriptTable;
inline CScript* Script_At(int32_t index) {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(g_ScriptTable.count) ? g_ScriptTable.entries[index]
                                                                                     : nullptr;
}
bool Script_Exists(int32_t index);
int32_t Script_FindByName(const char* name);
const char* Script_GetName(int32_t index);
int32_t Script_Count();
CScript* Script_FindDeclaring(const char* name);
bool Script_Run(int32_t index, CInstance* self, CInstance* other, int32_t argc, ScriptValue* result,
                ScriptArgumentRow* arguments);
void Script_FreeAll(bool freeNames);
// Adds one script by hand (tests and the stand-in data writer).
int32_t Script_Add(const char* name, int32_t codeIndex);

// The script built-ins.
extern const BuiltinTable Script_Builtins;

// Calls script number index from compiled code; the result starts as the real 0. An index that
// names no script with code is a non-fatal script error and leaves the result 0.
ScriptValue* Script_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int argc, int32_t index,
                                ScriptValue** args);
