/*
 * Carries the game through its start, room switches and end by calling the other subsystems in a
 * fixed order. A start resets the run-wide values and runs the extensions' start functions before
 * the first room is entered; an end runs their final functions before sound and rooms are shut
 * down. Ending from a script only records a request. The install functions store this code's
 * callbacks in global function pointers, through which the room and window code reach it.
 */
#include "Files/Run/RoomFlow.h"

#include <cstring>

#include "Files/Base/CommandLineSettings.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Base/RunHooks.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Extension/Extension_Main.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Collision/CollisionPass.h"
#include "Files/Collision/CollisionTree.h"
#include "Files/Collision/CollisionTreeServices.h"
#include "Files/Object/CollisionSettings.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "Files/Run/SavedGameRooms.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameLoad.h"
#include "Files/Run/InstancePhases.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"
#include "Platform/ProcessExit.h"

// Owns its three caption texts. Each pointer is either null or memory from Mem_Alloc, because
// replacing or freeing a caption passes it to Mem_Free.
GameRunValues g_GameValues;

namespace {

// The copy includes the closing zero, so "Lives: " with 7 characters takes 8 bytes. The caller
// owns the result; null in gives null out.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(Mem_Alloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

// The old text is freed before the new one is copied, so text must not point into the caption
// being replaced. A null text leaves the caption null.
void GameValues_SetCaption(char** caption, const char* text) {
    Mem_Free(*caption);
    *caption = CopyText(text);
}

void GameValues_Init() {
    // Frees first, because the assignment below overwrites the pointers and would lose captions
    // from an earlier call.
    GameValues_Free();
    GameRunValues& v = g_GameValues;
    v = GameRunValues{};
    v.captionScore = CopyText("Score: '");
    v.captionLives = CopyText("Lives: ");
    v.captionHealth = CopyText("Health: ");
}

void GameValues_Free() {
    GameRunValues& v = g_GameValues;
    Mem_Free(v.captionScore);
    Mem_Free(v.captionLives);
    Mem_Free(v.captionHealth);
    // Cleared so that a later Init, which also frees, does not release the same memory twice.
    v.captionScore = v.captionLives = v.captionHealth = nullptr;
}

void Run_RemoveMarkedInstances() {
    if (CRoom* room = Room_Current()) room->RemoveMarkedInstances();
}

namespace {

// Entering a room sizes the application surface for it (applied at the next frame).
void StartFirstRoom() {
    Room_StartFirst();
    Room_SizeApplicationSurface();
}

}  // namespace

void Run_StartGame() {
    if (Game_IsNewerModel()) {
        const GameHeader& header = g_LoadedGame.header;
        // A game that stores no speed of its own runs at 60 frames per second.
        g_GameSpeed.SetFPS(header.hasGameSpeed ? header.gameSpeed : 60.0);
    }
    if (Game_IsNewerModel()) Draw_RestoreDefaultColour();
    // A fixed seed makes every start, and so every restart, begin with the same random sequence.
    Random_SetSeed(0);
    Collision_ApplyOptions();
    Object_RebuildEventLists();
    GameRunValues& v = g_GameValues;
    v.score = 0;
    g_TransitionKind = 0;
    v.lives = -1;
    v.cursorSprite = -1;
    g_RunState.roomFrameCounter = 0;
    Game_SetEndScripts(g_GameData.gameEndCode);
    // The first room is entered only if the extensions started and no debugger is being waited
    // for, so these returns leave the game without a room.
    if (!Extension_RunInitFunctions()) return;
    if (g_RunState.waitingForDebugger) return;
    StartFirstRoom();
    // A headless run ends once the game has started: after the first room's creation code when it
    // has one (the room flow ends it there), else here.
    if (g_Headless) Process_Exit(g_ExitCode);
}

// If the extensions' final functions report failure, none of the later steps run. The collection
// comes last, after the rooms have ended, so that it can also take what they gave up.
void Run_EndGame() {
    if (!Extension_RunFinalFunctions()) return;
    Audio_StopAll(true);
    Room_EndGame();
    GR_D3D_ResetRenderStates();
    CollisionTree_Reset();
    GC_CollectAll(nullptr);
}

void SwitchRoom(int32_t index) {
    if (Debug_GameMessagesWanted()) {
        // Logged before the switch, while the current index still names the room being left.
        Debug_AddMessagef(2, "Room switch from %s to %s", Room_GetName(Room_CurrentIndex_Shell()), Room_GetName(index));
    }
    Room_Switch(index);
    // Needs the new room to be current already, since the surface is sized from it.
    Room_SizeApplicationSurface();
}

// Without an argument the exit code keeps its value.
void Game_End(int32_t argc, const ScriptValue* args) {
    if (argc >= 1) g_ExitCode = VLGetInt32(args, 0);
    Game_RequestEnd();
}

// Type 0 gives frames per second and other types give microseconds per frame, so 60 becomes about
// 16666.67. A rate of 0 or less returns early and keeps the division from a zero divisor.
double Game_GetSpeed(int32_t type) {
    if (g_GameSpeed.rate <= 0) return 0;
    double fps = g_GameSpeed.GetFPS();
    return type == 0 ? fps : 1000000.0 / fps;
}

bool Game_SetSpeed(double value, int32_t type) {
    if (value < 0) {
        Error_Report("game_set_speed() - game time can't run backwards", false);
        return false;
    }
    // Zero is handled before the type is looked at, because type 1 divides by the value. There
    // 20000 microseconds become 50 frames per second.
    if (value == 0) {
        g_GameSpeed.SetFPS(0);
    } else if (type == 0) {
        g_GameSpeed.SetFPS(value);
    } else if (type == 1) {
        g_GameSpeed.SetFPS(1000000.0 / value);
    }
    return true;
}

// The main loop is entered even when the start returned early, for example while waiting for a
// debugger.
void Run_StartGameAndEnterLoop() {
    Run_StartGame();
    Run_EnterMainLoop();
}

namespace {

// Closing the window of a game that another game started ends that game (back to the one that
// started it) instead of quitting.
bool EndLaunchedGameOnClose() {
    if (!g_CommandLine.launched) return false;
    Game_RequestEnd();
    return true;
}

}  // namespace

void RoomFlow_InstallCloseHook() { g_WindowLaunchedGameCloseHook = EndLaunchedGameOnClose; }

namespace {

CRoom* Current() { return Room_Current(); }

// Without a current room the speed reads as 60, and setting it has no effect.
int32_t CurrentSpeed() { return Current() ? Current()->speed : 60; }
void SetCurrentSpeed(int32_t speed) {
    if (CRoom* room = Current()) room->speed = speed;
}
void* CurrentPhysicsWorld() { return Current() ? Current()->physicsWorld : nullptr; }

// The rooms' speed services.
double FramesPerSecond() {
    // Older games take their speed from the room, newer ones from the game. The fallback of 30
    // keeps the result above 0 for code that divides by it; GameSpeed below has no such fallback.
    double fps = Game_IsNewerModel() ? g_GameSpeed.GetFPS() : Room_SpeedOrDefault();
    return fps > 0 ? fps : 30.0;
}
float GameSpeed() { return static_cast<float>(g_GameSpeed.GetFPS()); }

// Run after a fresh room's creation code: a -headless run ends there.
void AfterCreationCode() {
    if (g_Headless) Process_Exit(g_ExitCode);
}

}  // namespace

void Run_AdvanceLayers() {
    if (CRoom* room = Room_Current()) room->AnimateLayers();
}

// Backgrounds scroll before the views follow their targets. The cursor frame advances even when
// there is no room.
void Run_UpdateViews() {
    if (CRoom* room = Room_Current()) room->ScrollBackgrounds();
    Room_UpdateViews();
    ++g_RoomDraw.cursorFrame;
}

// The entries look up the current room at each call instead of storing it, so one installation
// stays valid across room changes.
void RoomFlow_InstallRoomServices() {
    CurrentRoomServices& current = g_CurrentRoomServices;
    current.index = Room_CurrentIndex;
    current.speed = CurrentSpeed;
    current.setSpeed = SetCurrentSpeed;
    current.physicsWorld = CurrentPhysicsWorld;

    RoomServices& rooms = g_RoomServices;
    rooms.framesPerSecond = FramesPerSecond;
    rooms.gameSpeed = GameSpeed;
    g_RoomAfterCreationCode = AfterCreationCode;
}
