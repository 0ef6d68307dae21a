/*
 * Keeps the game's scripts by index and runs them either as compiled functions or as bytecode.
 * Script_Load fills the table from a data chunk, Script_Add appends to it, and Script_Prepare then
 * ties the scripts to their code before running the global code units. Script_Run executes a
 * script with the current arguments held in globals that it saves and restores, so calls can nest.
 * g_scripts and g_names stay index for index, and g_ScriptTable must be republished whenever
 * g_scripts changes.
 */
#include "Files/Script/Script_Main.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/CodeRun.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Object/Instance.h"
#include "Platform/MemoryManager.h"

ScriptTable g_ScriptTable;
ScriptValue* g_CurrentArguments = nullptr;
int32_t g_CurrentArgumentCount = 0;

namespace {

std::vector<CScript*> g_scripts;
std::vector<char*> g_names;  // owned copies, parallel to g_scripts

// After every change to g_scripts.
void PublishTable() { g_ScriptTable = {g_scripts.data(), static_cast<int32_t>(g_scripts.size())}; }

int32_t LookupScript(const char* name) { return Script_FindByName(name); }

// The constructor registers the name lookup during static initialization; g_scripts is defined
// above and so is already constructed, and a lookup in the empty table gives -1.
struct RegisterLookup {
    RegisterLookup() { Function_SetScriptLookup(LookupScript); }
} g_registerLookup;

// Subtracting instead of adding keeps a huge offset from wrapping round: size 10 with offset 7
// leaves 3 bytes and fails. On failure *out is untouched.
bool ReadU32(const uint8_t* data, size_t size, size_t offset, uint32_t* out) {
    if (offset > size || size - offset < 4) return false;
    std::memcpy(out, data + offset, 4);
    return true;
}

}  // namespace

CScript::~CScript() { delete code; }

// The name pointer is stored, not copied, so the text must outlive the script: Script_Load passes
// a pointer into the game data, Script_Add one of the owned copies.
void CScript::Load(const char* scriptName, int32_t index) {
    name = scriptName;
    delete code;
    code = nullptr;
    sourceStream = nullptr;
    codeIndex = index;
    compiled = nullptr;
    spare = 0;
}

bool CScript::LinkCode() {
    compiled = GameLink_FunctionOfKind(codeIndex, CompiledKind::Script);
    // A script without a compiled entry runs its bytecode, from its code entry's start.
    if (!compiled && !code && g_CodeBytecodeSource && codeIndex >= 0) {
        auto* unit = new CCode(codeIndex, 0);
        g_CodeBytecodeSource(unit);
        // The unit is kept only when it came back with a buffer; otherwise code stays null and
        // Script_Run, finding neither form, leaves the result at 0.
        if (unit->vmBuffer) {
            if (!unit->name) unit->name = name;
            code = unit;
        } else {
            delete unit;
        }
    }
    return true;
}

bool Script_Load(const uint8_t* data, size_t dataSize, size_t chunkOffset, size_t chunkSize) {
    Script_FreeAll(true);
    if (chunkOffset > dataSize || dataSize - chunkOffset < chunkSize) return false;
    uint32_t count = 0;
    if (!ReadU32(data, chunkOffset + chunkSize, chunkOffset, &count)) return false;
    // The read above fails for chunks under 4 bytes, so the subtraction cannot wrap. A 20 byte
    // chunk has room for (20 - 4) / 4 = 4 entries.
    if (count > (chunkSize - 4) / 4) return false;
    std::vector<CScript*> scripts(count, nullptr);
    std::vector<char*> names(count, nullptr);
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        uint32_t entry = 0;
        ReadU32(data, dataSize, chunkOffset + 4 + 4 * i, &entry);
        // A zero entry keeps its slot as null, so later scripts retain their indices. Other
        // entries are offsets from the start of data, not of the chunk.
        if (entry == 0) continue;
        uint32_t nameOffset = 0, codeIndex = 0;
        if (!ReadU32(data, dataSize, entry, &nameOffset) || !ReadU32(data, dataSize, entry + 4, &codeIndex)) {
            ok = false;
            break;
        }
        const char* name = nullptr;
        if (nameOffset != 0) {
            if (nameOffset >= dataSize || !std::memchr(data + nameOffset, 0, dataSize - nameOffset)) {
                ok = false;
                break;
            }
            name = reinterpret_cast<const char*>(data + nameOffset);
        }
        scripts[i] = new CScript();
        scripts[i]->Load(name, static_cast<int32_t>(codeIndex));
        names[i] = String_Duplicate(name);
    }
    if (!ok) {
        // The old table was already emptied at the top, so a failed load leaves no scripts.
        for (CScript* script : scripts) delete script;
        for (char* name : names) Mem_Free(name);
        return false;
    }
    g_scripts = std::move(scripts);
    PublishTable();
    g_names = std::move(names);
    Function_SetScriptLookup(LookupScript);
    return true;
}

int32_t Script_Add(const char* name, int32_t codeIndex) {
    Function_SetScriptLookup(LookupScript);
    auto* script = new CScript();
    g_names.push_back(String_Duplicate(name));
    script->Load(g_names.back(), codeIndex);
    g_scripts.push_back(script);
    PublishTable();
    return static_cast<int32_t>(g_scripts.size() - 1);
}

bool Script_Prepare(const int32_t* globalCode, int32_t globalCodeCount) {
    // Linking comes first so that global code can already call scripts.
    for (CScript* script : g_scripts) {
        if (script) script->LinkCode();
    }
    for (int32_t i = 0; i < globalCodeCount; ++i) {
        CCode code(globalCode[i], 0);
        ScriptValue result;
        Code_Execute(g_GlobalObject, g_GlobalObject, &code, &result, 0);
        ScriptValue_Free(&result);
    }
    return true;
}

CScript* Script_GetByIndex(int32_t index) { return Script_At(index); }

bool Script_Exists(int32_t index) { return Script_GetByIndex(index) != nullptr; }

int32_t Script_FindByName(const char* name) {
    if (!name) return -1;
    // The search runs backwards, so the highest index wins among duplicates: the same name at 0
    // and 3 gives 3.
    for (int32_t i = Script_Count() - 1; i >= 0; --i) {
        if (g_scripts[i] && g_names[i] && std::strcmp(g_names[i], name) == 0) return i;
    }
    return -1;
}

const char* Script_GetName(int32_t index) {
    if (!Script_Exists(index) || !g_names[index]) return "<undefined>";
    return g_names[index];
}

int32_t Script_Count() { return static_cast<int32_t>(g_scripts.size()); }

CScript* Script_FindDeclaring(const char* name) {
    CScript* named = Script_GetByIndex(Script_FindByName(name));
    if (!named || !named->code) return nullptr;
    for (int32_t i = Script_Count() - 1; i >= 0; --i) {
        CScript* script = g_scripts[i];
        if (script && script->code && script->code->bytecode == named->code->bytecode) return script;
    }
    return nullptr;
}

bool Script_Run(int32_t index, CInstance* self, CInstance* other, int32_t argc, ScriptValue* result,
                ScriptArgumentRow* arguments) {
    ScriptValue* savedArguments = g_CurrentArguments;
    int32_t savedCount = g_CurrentArgumentCount;
    CScript* script = Script_GetByIndex(index);
    if (!script) return false;
    // A code unit that is compiled, or bytecode that is empty, counts as done.
    if (script->code && (script->code->compiled || script->code->bytecodeSize <= 0)) return true;
    // From here on result is overwritten; the two early returns above leave it and the arguments
    // untouched.
    if (result) {
        ScriptValue_Free(result);
        *result = ScriptValue::Real(0);
    }
    ScriptValue* values = arguments ? arguments->values : nullptr;
    g_CurrentArguments = values;
    g_CurrentArgumentCount = argc;
    bool ok = true;
    if (!script->code) {
        if (script->compiled) {
            std::vector<ScriptValue*> pointers(static_cast<size_t>(argc > 0 ? argc : 0));
            for (int32_t i = 0; i < argc; ++i) pointers[i] = &values[i];
            CompiledFunction_AsScript(script->compiled)(self, other, result, argc, pointers.data());
        }
    } else {
        ok = Code_Execute(self, other, script->code, result, CODE_CALL_WITH_ARGUMENTS) && !g_ExecutionError;
        if (!ok) {
            char text[1024];
            std::snprintf(text, sizeof text, "In script %s:\n%s", Script_GetName(index), g_LastError.c_str());
            g_LastError = text;
        }
    }
    // Arguments are used up by a run, even a failed one; a caller that still needs them passes
    // copies.
    for (int32_t i = 0; i < argc && values; ++i) ScriptValue_Clear(&values[i]);
    g_CurrentArguments = savedArguments;
    g_CurrentArgumentCount = savedCount;
    return ok;
}

void Script_FreeAll(bool freeNames) {
    for (CScript* script : g_scripts) delete script;
    g_scripts.clear();
    PublishTable();
    // Names are kept only while a record may still point into them.
    (void)freeNames;
    for (char* name : g_names) Mem_Free(name);
    g_names.clear();
}

// Calls compiled functions only and takes arguments as pointers; a script that has just bytecode
// leaves 0. The result's fields are overwritten without freeing, so it must not own anything on
// entry.
ScriptValue* Script_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int argc, int32_t index,
                                ScriptValue** args) {
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->real = 0;
    CScript* script = Script_GetByIndex(index);
    // The index may come from data or a save: one that names no script is the script's error, not
    // a call through whatever lies outside the table.
    if (!script || script->codeIndex < 0) {
        char message[64];
        std::snprintf(message, sizeof message, "script_execute: no such script %d", index);
        Error_Report(message, false);
        return result;
    }
    // Until Script_Prepare has linked the script, compiled is null and the function is looked up
    // here without being stored.
    const CompiledFunction* function =
        script->compiled ? script->compiled : GameLink_FunctionOfKind(script->codeIndex, CompiledKind::Script);
    if (function) CompiledFunction_AsScript(function)(self, other, result, argc, args);
    return result;
}
