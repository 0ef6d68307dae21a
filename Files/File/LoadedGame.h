#pragma once
// The loaded game data file as every area reads it: the file itself, its general header and
// strings, options.ini and the debug data file beside it. The load pass (Files/Run/GameLoad.cpp)
// fills the record and empties it at shutdown; the areas read it through the functions below.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/File/GameFileHeader.h"
#include "Files/File/GameFileReader.h"

class IniFile;

struct LoadedGame {
    GameFileBlock block;
    std::string gameFile;  // the path the block was read from
    bool hasHeader = false;
    GameHeader header;
    std::vector<const char*> strings;  // "STRG"
    std::unique_ptr<IniFile> ini;      // options.ini beside the game file, when there is one
    GameFileBlock debugBlock;          // the debug data file beside the game file, when there is one

    LoadedGame();
    ~LoadedGame();
};

extern LoadedGame g_LoadedGame;

// The engine model and bytecode version of the general header (false and 0 before it is read).
bool Game_IsNewerModel();
int Game_BytecodeVersion();
// The texts of the strings chunk, by string index.
const std::vector<const char*>& Game_Strings();
// The general header as read (its defaults before; Game_HasHeader tells which).
const GameHeader& Game_HeaderRecord();
// The path the game data was read from.
const std::string& Game_FilePath();
// True once the general header was read; its display name ("" when it has none) and debug flag.
bool Game_HasHeader();
const char* Game_DisplayName();
uint8_t Game_DebugFlag();
// The general header's option word (its bits switch engine behaviours; all ones for a header
// that carries none).
uint64_t Game_OptionWord();
// The loaded file itself (code units may point into it).
GameFileBlock& Game_DataBlock();
// options.ini beside the game file (null when there is none).
IniFile* Game_OptionsIni();
// The project debug data file read beside the game data file (empty when there was none).
const GameFileBlock& Game_DebugData();
