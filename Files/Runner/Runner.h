#pragma once
// The program entry of every runner program: finds the game data file, reads the command line,
// runs one game life after another (a game may start another game, or return to the one that
// started it) and returns the process exit code.

#include "Files/Code/GameLink.h"

// argv[0] is the program's path. `filler` is the compiled game's link filler (null for the runner
// alone, which runs a data file without compiled code).
int Runner_Main(int argc, char** argv, CompiledGameFiller filler);

// The crash handlers of -headless: a fault prints the script call stack, is reported as a fatal
// error and ends the process with exit code 1.
void Runner_InstallHeadlessCrashHandlers();
