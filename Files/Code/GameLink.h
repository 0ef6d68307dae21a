#pragma once
// The link record through which a game's compiled code tells the runner what it contains: its
// variable names, the built-in functions it calls, its function table and the address of the
// call-stack head. The runner binds it at load: names become slot numbers, variable ids and
// built-in indices, and code references of the game data become entries of the function table.

#include <cstddef>
#include <cstdint>

class CInstance;
struct ScriptValue;
struct DebugStackFrame;

// The two shapes of compiled functions.
using CompiledScript = ScriptValue* (*)(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args);
using CompiledCode = void (*)(CInstance* self, CInstance* other);

// What a function record holds: the code of an event, a timeline moment, a room's or an
// instance's creation or the global initialisation (called with self and other), or a script
// (called with arguments, giving a result).
enum class CompiledKind : intptr_t { Code = 0, Script = 1 };

// One record of the function table; entry has the shape its kind calls for.
struct CompiledFunction {
    const char* name;
    void (*entry)();
    CompiledKind kind;
};

inline CompiledFunction CompiledFunction_Script(const char* name, CompiledScript function) {
    return {name, reinterpret_cast<void (*)()>(function), CompiledKind::Script};
}
inline CompiledFunction CompiledFunction_Code(const char* name, CompiledCode function) {
    return {name, reinterpret_cast<void (*)()>(function), CompiledKind::Code};
}
inline CompiledScript CompiledFunction_AsScript(const CompiledFunction* f) {
    return reinterpret_cast<CompiledScript>(f->entry);
}
inline CompiledCode CompiledFunction_AsCode(const CompiledFunction* f) {
    return reinterpret_cast<CompiledCode>(f->entry);
}

// {name, slot}: game variables carry their slot; names reached by id carry -1, which the binder
// replaces by the id.
struct CompiledVariableEntry {
    const char* name;
    int32_t slot;
};

// {name, index}: the binder writes the built-in's registry index.
struct CompiledBuiltinEntry {
    const char* name;
    int32_t index;
};

// Pointer-sized words in the order the game's filler writes them.
struct CompiledGameLink {
    const void* dataImage;  // game data held in memory, or null
    intptr_t dataImageSize;
    intptr_t globalCount;  // below 1: from the data file's variable chunk
    intptr_t instanceCount;
    intptr_t functionCount;
    CompiledVariableEntry** variables;  // null-terminated
    CompiledBuiltinEntry** builtins;    // null-terminated
    CompiledFunction* functions;        // functionCount records
    DebugStackFrame** callStackHead;
};

// Each game supplies its filler.
using CompiledGameFiller = CompiledGameLink* (*)(CompiledGameLink* record);

// The bound record (null before load).
extern CompiledGameLink* g_GameLink;

// Binding before the chunks are read (the name tables, the global object): GameLink_BindNames,
// Files/Variable/Variable_Binding.h. Binding after the chunks: variable ids and built-in indices. False when a built-in
// name is known to nothing: a call through its index would have no function. error then names it.
bool GameLink_BindIds(CompiledGameLink* link, char* error, size_t errorSize);
// The function table record of a code index, or null.
const CompiledFunction* GameLink_Function(int32_t codeIndex);
// The record of a code index when it is of that kind, else null: a record is only ever called
// through the shape of its own kind.
const CompiledFunction* GameLink_FunctionOfKind(int32_t codeIndex, CompiledKind kind);
// False when the code index names a record of another kind than its place in the data file needs
// (a script where code belongs, or code where a script belongs). An index that names no record,
// or a game without compiled functions, passes.
bool GameLink_CodeIndexFits(int32_t codeIndex, CompiledKind kind);
const char* CompiledKind_Name(CompiledKind kind);
// Forgets the record (shutdown or a new game life).
void GameLink_Reset();
