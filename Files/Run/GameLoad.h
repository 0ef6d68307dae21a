#pragma once
// Finding and reading the game data file, and the two passes over its chunks: the header pass of
// start-up (general header, built-in registration, strings, variable references) and the load
// pass of the game's preparation (every chunk to its receiver, the link record bound around it).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Files/Base/AreaModule.h"
#include "Files/File/LoadedGame.h"
#include "Files/Code/GameLink.h"
#include "Files/Run/GameFileCode.h"
#include "Files/File/GameFileHeader.h"
#include "Files/Debug/DebugData.h"
#include "Files/File/GameFileReader.h"

class VMBuffer;
struct CCode;

// What the load pass keeps of the game data for the life of the game, beside what every area
// reads of it (g_LoadedGame, Files/File/LoadedGame.h).
struct GameData {
    int32_t formatGeneration = 800;
    VariableRefs variables;                             // "VARI" as the header pass read it
    std::vector<CodeEntry> codeEntries;                 // "CODE" (kept only for a game that runs bytecode)
    std::vector<std::unique_ptr<VMBuffer>> bytecode;    // per code index, bytecode games only
    std::vector<std::unique_ptr<VMBuffer>> lineTables;  // per code index, from the debug data when present
    DebugData debug;                                    // the ".vldebug" file beside the game file
    std::vector<int32_t> globalCode;                    // "GLOB": code indices of the initialisation scripts
    std::vector<int32_t> gameEndCode;                   // "ZDEN": code indices of the game-end scripts
    CompiledGameLink link{};
};

extern GameData g_GameData;

// The debug data file read beside the game file: Game_DebugData in Files/File/LoadedGame.h.
// Tests put debug data of their own in place.
void Game_SetDebugData(GameFileBlock block);

// The header values readers need before the chunks are loaded.

// Reads the game data file, options.ini and the debug file (RunnerLoadGame). `filler` is the
// compiled game's link filler (null for the runner alone). Returns false when no game file could
// be read; the message has then been shown and the caller ends the run with exit code 1.
bool RunnerLoadGame(CompiledGameFiller filler);

// The header pass of start-up. False when the file's framing or its general header is damaged,
// or a variable name cannot be registered (the reason is on the release console).
bool Code_Load();

// The load pass. False when a chunk was unknown or damaged, or the link record could not be bound.
bool LoadGameData();
// The receivers of the chunks the shell itself reads (header, options, code, scripts ...).
std::span<const ChunkRow> GameLoad_ChunkRows();

// The bytecode of a code index, or null (native games, or an index outside the code table).
VMBuffer* GameData_Bytecode(int32_t codeIndex);
// Gives a code unit without a compiled entry the bytecode, start and locals of its code entry, and
// its line table and source text when the debug data has them.
void GameData_AttachBytecode(CCode* code);
// The name of a code entry of the game data, or null (an index outside the code table).
const char* GameData_CodeName(int32_t codeIndex);

// Frees the game data (shutdown).
void Game_FreeData();
