#pragma once
// The runner's side of a game life: the run-state reset and the ways out of the process. The state
// and hooks themselves are plain data in Files/Base/RunHooks.h; the message pump is the window's.

#include "Files/Base/RunHooks.h"
#include "Files/Graphics/Window/Window.h"

// Puts the run hooks back to their defaults (start-up's own registration of the built-ins).
void RunHooks_Reset();

// The run-state reset of pre-start.
void Run_InitState();

// Ends the process with the current exit code, as a headless run does once the first room's
// creation code has run.
[[noreturn]] void Runner_HeadlessExit();
// Ends the process at once with this exit code (fatal start-up failures).
[[noreturn]] void Runner_Exit(int code);
