#pragma once
// Starting other programs for execute_program and execute_shell. Never through a shell: the
// argument text is split into an argument array by the usual command-line rules (blanks separate,
// double quotes group, backslashes escape quotes) and the program is started with posix_spawnp,
// in the current folder, with no descriptors but the standard three inherited.

#include <string>
#include <vector>

// The argument text split into arguments.
std::vector<std::string> Process_SplitArguments(const char* text);

// Starts the program with the arguments; with wait, returns once it has ended, calling the wait
// pump (when one is set) every 50 ms meanwhile. False when it could not be started.
bool File_Execute(const char* program, const char* arguments, bool wait);
// Opens a file: an executable file is started with the arguments, anything else goes to
// xdg-open as one argument. False when nothing could be started.
bool File_ShellExecute(const char* file, const char* arguments);

// execute_program and execute_shell: 0, or -1 with the console line "Cannot execute %s".
int Process_ExecuteProgram(const char* program, const char* arguments, bool wait);
int Process_ExecuteShell(const char* file, const char* arguments);  // a null file: nothing, 0

// Keeps the window responsive while a started program is awaited (the shell sets it).
void Process_SetWaitPump(void (*pump)());
