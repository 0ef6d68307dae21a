#pragma once
// One game life's way up and down: pre-start, start-up proper with its console trace, the
// preparation of the loaded game, entering the main loop, and the shutdown of every module in a
// fixed order. Each step announces itself on the debug console, so a log shows how far start-up got.

#include "Files/Code/GameLink.h"

// Pre-start initialisation (clocks, constants, built-in variables, window state, run state).
bool Runner_PreStart();
// Start-up proper. False when a step failed: the running flag stays 0 and the exit code is 1.
bool Runner_StartUp(CompiledGameFiller filler);
// The optional display-mode change and the graphics device.
bool Game_InitGraphics();
// The second pass over the game data and the preparation chain; then the game starts.
bool PrepareGame();
bool Game_Prepare();
// Starts the first room and enters the main loop.
void Run_Game();
// The start-up splash (skipped under -headless).
bool Splash_IsAvailable();
void Splash_Show();
// Frees every module in the fixed order.
void Runner_Shutdown();
// Frees the per-game strings and resets the run state after shutdown.
void Runner_ResetGameState();
