#pragma once
// The program entry of every runner program: finds the game data file, reads the command line,
// runs one game life after another (a game may start another game, or return to the one that
// started it) and returns the process exit code.

#include "Files/Code/GameLink.h"

// argv[0] is the program's path. `filler` is the compiled game's link filler (null for the runner
// alone, which runs a data file without compiled code).
int Runner_Main(int argc, char** argv, CompiledGameFiller filler);

// The exit code of a run that crashed under -headless, apart from 1 (a game file refused or a load
// error), so that scripts and CI can tell the two apart.
constexpr int kHeadlessCrashExitCode = 70;

// The crash handlers of -headless: a fault or an abort (the C library's, a failed assertion, an
// uncaught exception) prints the script call stack and the faulting address,
// and ends the process with kHeadlessCrashExitCode.
void Runner_InstallHeadlessCrashHandlers();
