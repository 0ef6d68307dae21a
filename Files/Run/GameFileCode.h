#pragma once
// The code-related chunks as plain values: scripts ("SCPT"), code-index lists ("GLOB", "ZDEN"),
// the string table ("STRG"), code entries ("CODE") and the variable and function reference chains
// ("VARI", "FUNC"). Every offset, count and chain step is checked against the file; texts point
// into the file.

#include <cstdint>
#include <vector>

#include "Files/File/GameFileReader.h"

// From this bytecode version on, code entries, variable and function records use the current layouts.
inline constexpr int kCurrentCodeLayoutVersion = 15;

struct ScriptEntry {
    bool present = false;  // an offset of 0 leaves a hole in the script table
    const char* name = nullptr;
    int32_t codeIndex = -1;
};

struct CodeEntry {
    bool present = false;      // an offset of 0 means no entry
    uint32_t entryOffset = 0;  // file offset of the entry record
    const char* name = nullptr;
    uint32_t length = 0;          // bytecode bytes
    uint32_t bytecodeOffset = 0;  // file offset of the bytecode
    uint16_t localsCount = 0;     // current layout only
    uint16_t argumentsCount = 0;  // 13 bits
    uint8_t codeFlags = 0;        // the 3 bits above the arguments count
    uint32_t startOffset = 0;     // current layout only
    bool sharesBytecode = false;  // current layout: word 4 non-zero
};

struct VariableRef {
    const char* name = nullptr;
    int32_t kind = 0;                   // current layout only
    int32_t id = 0;                     // current layout only
    std::vector<uint32_t> occurrences;  // file offsets of the instructions, in chain order
};

// The most variables of one kind (global, instance, local) that a variable chunk may declare.
// The name tables are made at these sizes and every instance has room for each instance
// variable, so a larger count would only cost memory and time; no real game comes near it.
constexpr int32_t kVariableCountLimit = 65536;

struct VariableRefs {
    bool ignored = false;    // shorter than 32 bytes: no counts, no records
    bool hasCounts = false;  // current layout
    int32_t globalCount = 0;
    int32_t instanceCount = 0;  // as stored (the loader reads 0 as 2)
    int32_t localCount = 0;
    std::vector<VariableRef> variables;
};

struct FunctionRef {
    const char* name = nullptr;
    std::vector<uint32_t> occurrences;
};

struct CodeLocals {
    const char* codeName = nullptr;
    std::vector<const char*> localNames;
};

struct FunctionRefs {
    std::vector<FunctionRef> functions;
    std::vector<CodeLocals> locals;  // current layout only
};

bool Scripts_Parse(ChunkReader& chunk, std::vector<ScriptEntry>& out);
bool CodeIndexList_Parse(ChunkReader& chunk, std::vector<int32_t>& out);
// Each string is a u32 length, the bytes and a NUL; the table's offsets point at the length word.
bool Strings_Parse(ChunkReader& chunk, std::vector<const char*>& out);
bool Code_Parse(ChunkReader& chunk, int bytecodeVersion, std::vector<CodeEntry>& out);
// Walks each chain as the file stores it (before the loader patches the instructions).
bool Variables_Parse(ChunkReader& chunk, int bytecodeVersion, VariableRefs& out);
bool Functions_Parse(ChunkReader& chunk, int bytecodeVersion, FunctionRefs& out);

// The distance to the next occurrence held in an unpatched instruction's second word.
int32_t VariableChain_Distance(uint32_t word, int bytecodeVersion);
