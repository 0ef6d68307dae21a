#pragma once
// The runner's side of a game life: the run-state reset, the message pump and the ways out of the
// process. The state and hooks themselves are plain data in Files/Base/RunHooks.h.

#include "Files/Base/RunHooks.h"

// The run-state reset of pre-start.
void Run_InitState();

// The message pump (main thread only): delivers the window's messages; the quit message stops the
// main loop after the current turn.
void Window_ProcessMessages();
// Posts the quit message to the main window.
void Window_PostQuit();

// Ends the process with the current exit code, as a headless run does once the first room's
// creation code has run.
[[noreturn]] void Runner_HeadlessExit();
// Ends the process at once with this exit code (fatal start-up failures).
[[noreturn]] void Runner_Exit(int code);
