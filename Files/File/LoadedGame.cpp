/*
 * Holds the one record of the loaded game and hands out its parts; apart from the flags, numbers
 * and text pointers, the functions return references or pointers into that record, so callers see
 * later changes to it.
 */
#include "Files/File/LoadedGame.h"

#include "Files/File/IniFile.h"

LoadedGame g_LoadedGame;

// Defined here, where IniFile is a complete type, because the unique_ptr has to be able to delete
// it; the header only declares the class.
LoadedGame::LoadedGame() = default;
LoadedGame::~LoadedGame() = default;

const std::vector<const char*>& Game_Strings() { return g_LoadedGame.strings; }
const GameHeader& Game_HeaderRecord() { return g_LoadedGame.header; }
bool Game_IsNewerModel() { return g_LoadedGame.hasHeader && g_LoadedGame.header.NewerModel(); }
int Game_BytecodeVersion() { return g_LoadedGame.hasHeader ? g_LoadedGame.header.bytecodeVersion : 0; }
const std::string& Game_FilePath() { return g_LoadedGame.gameFile; }
bool Game_HasHeader() { return g_LoadedGame.hasHeader; }
const char* Game_DisplayName() { return g_LoadedGame.header.displayName ? g_LoadedGame.header.displayName : ""; }
uint8_t Game_DebugFlag() { return g_LoadedGame.header.debugFlag; }
uint64_t Game_OptionWord() { return g_LoadedGame.header.optionWord; }
GameFileBlock& Game_DataBlock() { return g_LoadedGame.block; }
IniFile* Game_OptionsIni() { return g_LoadedGame.ini.get(); }
const GameFileBlock& Game_DebugData() { return g_LoadedGame.debugBlock; }
