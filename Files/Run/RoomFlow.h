#pragma once
// Room flow and game end: starting the game in its first room, switching rooms at the end of a
// frame, ending and restarting the game, the game-end scripts, and the game speed. The rooms
// themselves (their records, entering and leaving one, persistent instances, stored room states)
// belong to the room subsystem (Files/Room/RoomFlow.h), which this module calls; it fixes the order
// of the steps around them and the run-wide state a game start resets.

#include <cstdint>

#include "Files/Base/CurrentRoom.h"
#include "Files/Run/GameValues.h"
#include "Files/Code/Code_Function.h"
#include "Files/Run/InstancePhases.h"

// The run-wide values of score, lives and health: Files/Run/GameValues.h.

// The game-start sequence (also the second half of a restart).
void Run_StartGame();
// Starts the game in the first room of the room order, then enters the main loop.
void Run_StartGameAndEnterLoop();
// The game-end sequence (after the main loop, at restart, before a game change).
void Run_EndGame();
// Leaves the current room and enters another at the end of a frame.
void SwitchRoom(int32_t index);
// Removes the room's instances marked for destruction.
void Run_RemoveMarkedInstances();
// The frame's layer step (newer model): the room's layers advance (background scrolling, layer
// sprite animation).
void Run_AdvanceLayers();
// The frame's "Scroll" step: legacy backgrounds scroll (in either engine model), the views follow
// their targets, the cursor sprite animates.
void Run_UpdateViews();

// The entry point of compiled code and the error paths: the first argument, when given, becomes
// the exit code, then the game-end scripts run (once per game) unless they are running already,
// and the pending room code becomes -100.
struct ScriptValue;
void Game_End(int32_t argc, const ScriptValue* args);

// game_get_speed / game_set_speed.
double Game_GetSpeed(int32_t type);
bool Game_SetSpeed(double value, int32_t type);

// Installs the end of a launched game when its window closes.
void RoomFlow_InstallCloseHook();
// Points the current room's entries and the rooms' services at the room subsystem and their
// owners.
void RoomFlow_InstallRoomServices();
// game_end and game_restart (the game group; the saved-game built-ins follow them). Game_SpeedBuiltins,
// game_set_speed and game_get_speed, sit near the end of the misc group.
extern const BuiltinTable Game_Builtins;
extern const BuiltinTable Game_SpeedBuiltins;
