#pragma once
// The extension packages of the game: read from the "EXTN" chunk, bound to their libraries when
// the game is prepared, their initialisation functions run at game start and their finalisation
// functions at game end. Extension functions have ids of their own (the registry shows id n as
// 500000 + n) and are called through the library layer.

#include <cstdint>
#include <vector>

#include "Files/File/ChunkReceiver.h"
#include "Files/Extension/Extension_Module.h"

struct ScriptValue;
class CExtensionPackage;

// Ids above this are refused as a damaged chunk: an id sizes the id tables.
constexpr int32_t kExtensionMaxId = 65535;

// The chunk as it is laid out: every record offset and count is checked against the chunk and
// every text offset against the file. Absent records (offset 0) are kept as not present.
struct ExtensionFunctionEntry {
    bool present = false;
    const char* name = nullptr;
    int32_t id = 0;
    int32_t convention = 0;
    int32_t resultType = 0;
    const char* externalName = nullptr;
    int32_t argumentCount = 0;
    std::vector<int32_t> argumentTypes;  // one per argument
};
struct ExtensionFileEntry {
    bool present = false;
    const char* fileName = nullptr;
    const char* finalFunction = nullptr;
    const char* initFunction = nullptr;
    int32_t kind = 0;
    std::vector<ExtensionFunctionEntry> functions;
};
struct ExtensionPackageEntry {
    bool present = false;
    const char* name = nullptr;
    const char* text2 = nullptr;
    const char* text3 = nullptr;
    std::vector<ExtensionFileEntry> files;
};
bool Extension_ParseChunk(ChunkReader& chunk, std::vector<ExtensionPackageEntry>& out);

// The chunk's receiver: builds the package table.
bool Extension_Load(ChunkReader& chunk, const GameFileInfo& info);
// Drops the runtime's own package ("VelunorGames"), registers the packages' constants, sizes the id
// tables and binds every function to its library. True.
bool Extension_Prepare();
// The id of the first function with exactly this name (packages, files, functions in order), or -1.
int32_t Extension_FindFunction(const char* name);
// Calls function `id`; false for an id outside the tables or one that is not bound.
bool Extension_Call(int32_t id, int32_t argumentCount, ScriptValue* arguments, ScriptValue* result);
// Runs every file's initialisation (finalisation) function; false, after an aborting error, when
// one cannot be found or its script fails.
bool Extension_RunInitFunctions();
bool Extension_RunFinalFunctions();

// The package table (slots may be empty) and the largest id (tests).
const std::vector<CExtensionPackage*>& Extension_Packages();
int32_t Extension_HighestId();

// Registers the chunk receiver, the registry's extension lookup and caller, and the preparation
// step of start-up.
void Extension_Install();
void Extension_Reset();
