#include "Files/Run/RoomFlow.h"

#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics_API/WinMetro/StateManagerM.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameLoad.h"
#include "Files/Runner/RunState.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"

RoomFlowServices g_RoomFlowServices;
GameRunValues g_GameValues;
bool g_InGameEnd = false;

namespace {

bool g_gameEndScriptsRan = false;  // the game-end scripts run once per game

char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(Mem_Alloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void DeleteMarked(InstanceList& list) {
    CInstance* next = nullptr;
    for (CInstance* instance = list.first; instance; instance = next) {
        next = instance->nextInRoom;
        if (!(instance->instanceFlags & INSTANCE_MARKED)) continue;
        InstanceList_Remove(&list, instance);
        delete instance;
    }
}

}  // namespace

void RoomFlowServices_Reset() { g_RoomFlowServices = RoomFlowServices{}; }

void GameValues_SetCaption(char** caption, const char* text) {
    Mem_Free(*caption);
    *caption = CopyText(text);
}

void GameValues_Init() {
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
    v.captionScore = v.captionLives = v.captionHealth = nullptr;
}

int32_t Room_CurrentIndex_Shell() {
    return g_RoomFlowServices.currentIndex ? g_RoomFlowServices.currentIndex() : -1;
}

int32_t Room_SpeedOrDefault() {
    const RoomFlowServices& rooms = g_RoomFlowServices;
    if (Room_CurrentIndex_Shell() < 0 || !rooms.speed) return 60;
    int32_t speed = rooms.speed();
    if (speed < 1) {
        speed = 1;
        if (rooms.setSpeed) rooms.setSpeed(speed);
    }
    return speed;
}

bool Run_HasRoomPhysics() { return g_RoomFlowServices.physicsWorld && g_RoomFlowServices.physicsWorld(); }

void Run_RemoveMarkedInstances() {
    if (g_RoomFlowServices.removeMarked) {
        g_RoomFlowServices.removeMarked();
        return;
    }
    if (!g_CurrentRoomInstances) return;
    DeleteMarked(g_CurrentRoomInstances->active);
    DeleteMarked(g_CurrentRoomInstances->inactive);
}

void Run_StartGame() {
    if (Game_IsNewerModel()) {
        const GameHeader& header = g_GameData.header;
        g_GameSpeed.SetFPS(header.hasGameSpeed ? header.gameSpeed : 60.0);
    }
    Random_SetSeed(0);
    Object_RebuildEventLists();
    GameRunValues& v = g_GameValues;
    v.score = 0;
    v.transitionKind = 0;
    v.lives = -1;
    v.cursorSprite = -1;
    g_RunState.roomFrameCounter = 0;
    g_gameEndScriptsRan = false;
    if (g_RunState.waitingForDebugger) return;
    if (g_RoomFlowServices.startFirstRoom) {
        g_RoomFlowServices.startFirstRoom();
    } else if (g_Headless) {
        // No room to enter: a headless run ends where it would after the first room's creation code.
        Runner_HeadlessExit();
    }
}

void Run_EndGame() {
    if (g_RoomFlowServices.endGameRooms) g_RoomFlowServices.endGameRooms();
    GR_D3D_ResetRenderStates();
    GC_CollectAll(nullptr);
}

void SwitchRoom(int32_t index) {
    if (g_RoomFlowServices.switchRoom) {
        g_RoomFlowServices.switchRoom(index);
    } else {
        g_RunState.pendingRoom = -1;
    }
}

void Game_End_RunScripts() {
    if (!g_gameEndScriptsRan) {
        g_InGameEnd = true;
        g_gameEndScriptsRan = true;
        for (int32_t codeIndex : g_GameData.gameEndCode) {
            CCode code(codeIndex, 0);
            ScriptValue result;
            Code_Execute(g_GlobalObject, g_GlobalObject, &code, &result, 0);
            ScriptValue_Free(&result);
        }
        g_InGameEnd = false;
    }
    g_RunState.pendingRoom = -100;
}

void Game_End(int32_t argc, const ScriptValue* args) {
    if (argc >= 1) g_ExitCode = VLGetInt32(args, 0);
    if (!g_InGameEnd) Game_End_RunScripts();
}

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
    if (value == 0) {
        g_GameSpeed.SetFPS(0);
    } else if (type == 0) {
        g_GameSpeed.SetFPS(value);
    } else if (type == 1) {
        g_GameSpeed.SetFPS(1000000.0 / value);
    }
    return true;
}

namespace {

void StartGameAndEnterLoop() {
    Run_StartGame();
    Run_EnterMainLoop();
}

void RunOneFrame() { Run_Frame(); }

}  // namespace

void RoomFlow_InstallRunHooks() {
    g_RunHooks.startGame = StartGameAndEnterLoop;
    g_RunHooks.runFrame = RunOneFrame;
    g_RunHooks.endGame = Run_EndGame;
}
