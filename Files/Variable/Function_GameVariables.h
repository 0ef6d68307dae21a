#pragma once
// The working directory the game variables give (Function_GameVariables.cpp).

#include <string>

// The working directory: computed once per game life from the game file's path (the folder up to
// and including its last separator), printed on the debug console; empty without a separator.
void Variable_InitWorkingDirectory(const std::string& gameFile);
void Variable_FreeWorkingDirectory();
const std::string& Variable_WorkingDirectory();

// A folder as the directory variables give it: with a separator at its end.
std::string Variable_DirectoryValue(const std::string& folder);
