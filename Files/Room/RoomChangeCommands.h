#pragma once
// Room changes, restarts and the end of the game are requests: they only store the pending room
// code (g_RunState.pendingRoom), which the frame acts on after the current event phase. Also here: setting
// an instance's sprite and saving the screen to a PNG file.

#include <cstdint>
#include <vector>

class CInstance;

// transition_kind: every room request sets it to 0.
extern int32_t g_TransitionKind;
// Pending room codes that are not rooms.
constexpr int32_t ROOM_CODE_END_GAME = -100;
constexpr int32_t ROOM_CODE_RESTART = -200;
constexpr int32_t ROOM_CODE_LOAD = -300;
constexpr int32_t ROOM_CODE_QUIT = -400;

void Room_Goto(int32_t room);
void Room_Restart();
void Room_GotoNext();
void Room_GotoPrevious();
void ZSL_room_goto_next();

// Header values the restart reads (the newer model and the debug flag), and the debugger queue.
struct GameRestartSettings {
    bool newerModel = true;
    bool debugBuild = false;
    void (*debugMessage)(int type, const char* text) = nullptr;
};
extern GameRestartSettings g_GameRestartSettings;
void Game_Restart();

// The game-end scripts (code indices of the ZDEN chunk); they run once per process.
void Game_SetEndScripts(const std::vector<int32_t>& codeIndices);
// Runs the game-end scripts once and requests the end of the game (-100).
void Game_RequestEnd();
// Whether a debugger restart is under way (the game-end scripts then do not run).
extern bool g_DebuggerRestarting;

void Instance_SetSprite(CInstance* instance, int32_t sprite);
// Saves the back buffer as a 32-bit PNG file.
void Screen_Save(const char* fileName);
