#pragma once
// What the areas read of the loaded game data file. The load pass (Files/Run/GameLoad.h) owns the
// data and defines these.

#include <cstdint>
#include <string>
#include <vector>

class GameFileBlock;
struct GameHeader;
class IniFile;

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
