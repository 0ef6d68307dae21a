#pragma once
// Ending the process in the middle of a run (a headless run once the game has started, a fatal
// error). Every output stream is flushed and no static destructor runs: the rooms, instances and
// tables still hold each other.
//
// A test puts a handler in front that leaves by an exception, so that a run which would end the
// process returns to the test and the test goes on to check what it names.

using ProcessExitHandler = void (*)(int code);

// The handler runs first; when it returns (or there is none) the process ends with the code.
void Process_SetExitHandler(ProcessExitHandler handler);
ProcessExitHandler Process_ExitHandler();

[[noreturn]] void Process_Exit(int code);
