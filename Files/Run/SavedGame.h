#pragma once
// Saved game state: game_save and game_save_buffer write the whole running state into a buffer at
// once; game_load and game_load_buffer queue a buffer that the next frame body reads back before
// any event runs. The state is a sequence of typed buffer values in five pieces: the run-state
// header (format version 852), the global variables, the cameras, the rooms with their instances,
// and the virtual keys. Reading stops at the first piece that fails; the pieces before it stay
// applied. Every count and index read back is checked before it is used.

#include <cstdint>

#include "Files/Code/Code_Function.h"

class IBuffer;

constexpr int32_t SAVED_GAME_VERSION = 852;

// Writes the state at the buffer's position.
void GameState_Save(IBuffer* buffer);
// Reads a state at the buffer's position now; false when a piece failed (the header's version
// included).
bool GameState_Load(IBuffer* buffer);

// game_save: the state into a file of the save area. False when it could not be written.
bool Game_Save(const char* fileName);
// game_save_buffer: false when there is no such buffer.
bool Game_SaveBuffer(int32_t bufferIndex);
// game_load: reads the file (save area first, then the bundle) and queues it.
bool Game_Load(const char* fileName);
// game_load_buffer: queues the buffer for the next frame body.
bool Game_LoadBuffer(int32_t bufferIndex);
// Called by the frame body: carries out a queued load.
void GameState_ProcessQueued();
// Drops a queued load (game end, tests).
void GameState_ClearQueue();

// game_load, game_save, game_save_buffer, game_load_buffer.
extern const BuiltinTable SavedGame_Builtins;
