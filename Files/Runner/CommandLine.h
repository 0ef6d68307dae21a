#pragma once
// The command line: the tokenizer, the switches and the settings they write, the parameter list
// that scripts read, the player launch text, and the request that starts the next game life with
// another game (or returns to the game that launched this one).

#include <string>
#include <vector>

#include "Files/Base/CommandLineSettings.h"

constexpr size_t kCommandLineTokenLimit = 4095;  // longer tokens are cut
constexpr size_t kCommandLineParameterLimit = 100;

// Splits a command-line text the way the runner has always split it: bytes that read as signed
// values up to 0x20 separate tokens outside double quotes; a quote toggles quoting anywhere in a
// token and is not copied. Tokens are cut at 4095 bytes.
std::vector<std::string> CommandLine_Split(const std::string& text);

// Applies every switch of the tokens in order (the first token is the program's path, or "-game"
// after a restart). Every token goes into the parameter list (at most 100). A switch whose
// argument is missing takes an empty one and is noted in switchWithoutArgument; tokens that look
// like switches ("-" and a letter) but name none are collected in unknownSwitches and, like every
// other token, left to the game.
void CommandLine_Parse(const std::vector<std::string>& tokens);

// After shutdown: when a game change or a return to the exit game is pending, fills the tokens of
// the next game life and returns true. The names travel as separate tokens, never through a
// re-split text, so no name can add switches of its own.
bool CommandLine_BuildRestart(std::vector<std::string>& nextTokens);

// The names of the switches the parser handles, in its order (tests hold them to the help's list).
std::vector<std::string> CommandLine_SwitchNamesHandled();

// Back to the state at process start (tests; a process runs its lives with one state).
void CommandLine_ResetForTests();
