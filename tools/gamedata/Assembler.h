#pragma once
// The bytecode assembler: a code entry written as instruction text becomes the words of its
// bytecode, the references its variables and function calls make (which the variable and function
// chunks chain together), and, with its source text, a line table for the debug data file.
//
// One instruction or label per line; ";" starts a comment. An instruction is its listing name with
// the type suffixes the listing prints ("push.d 1.5", "pop.v.v self.x", "add.i.v", "call.i
// show_debug_message 1", "b loop"); "NAME:" names the next instruction; ".line N" starts a
// line-table entry at source line N; ".word W" writes a raw word. tools/gamedata/README.md has
// the full syntax.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A variable as the variable chunk records it: kind -1 instance, -5 global, -7 local, -6 looked
// up by name at load (built-in variables).
struct AsmVariable {
    std::string name;
    int32_t kind = -1;
    int32_t id = -1;
    std::string code;                                          // locals: the code entry they belong to
    std::vector<std::pair<std::string, int64_t>> occurrences;  // code entry, byte offset
};

struct AsmFunction {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> occurrences;
};

// What every assembled entry of one file adds up to.
struct AsmReferences {
    std::vector<AsmVariable> variables;
    std::map<std::string, size_t> variableIndex;  // "kind/code/name" -> variables
    std::vector<AsmFunction> functions;
    std::map<std::string, size_t> functionIndex;
    std::vector<std::pair<std::string, std::vector<std::string>>> localNames;  // code entry -> names
    // Names the description's variable chunk declares, with the kind and id it gives them.
    std::map<std::string, std::pair<int32_t, int32_t>> declared;
    // One past the highest global id and one past the highest instance variable id. Globals and
    // instance variables share one numbering: a new variable of either kind takes the id above both.
    int32_t nextGlobal = 0;
    int32_t nextInstance = 0;
    bool any = false;
};

// Returns true when the runner knows the name as a built-in variable.
using BuiltinVariableTest = bool (*)(const std::string& name);

struct AssembledCode {
    std::vector<uint32_t> words;
    std::vector<std::pair<int32_t, int32_t>> lineTable;  // code offset, source position (code points)
    int32_t localsCount = 0;
};

// Assembles one code entry. `stringIndex` gives a text's index in the string table (adding it).
// Throws BuildError naming `where` and the line on a fault.
AssembledCode Asm_Assemble(const std::string& where, const std::string& codeName, const std::vector<std::string>& lines,
                           const std::string* source, AsmReferences& references,
                           uint32_t (*stringIndex)(void* context, const std::string& text), void* stringContext,
                           BuiltinVariableTest isBuiltin);

// The debug data file (".vldebug") of a game: per code index its line table and source text.
struct AsmDebugUnit {
    bool present = false;
    bool hasSource = false;
    std::string source;
    std::vector<std::pair<int32_t, int32_t>> lineTable;
    bool hasLineTable = false;
};
std::vector<uint8_t> Asm_DebugFile(const std::vector<AsmDebugUnit>& units);
