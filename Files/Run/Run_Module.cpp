/*
 * Gathers what the program needs to know of this area into one constant record: chunk receivers,
 * an install step, a reset and a hook list. Install sets the close hook and the room services and
 * resets the high scores.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameLoad.h"
#include "Files/Run/HighScore.h"
#include "Files/Run/SavedGame.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/Run_Module.h"

namespace {

// The start options are not read here.
void Install(const StartOptions&) {
    RoomFlow_InstallCloseHook();
    RoomFlow_InstallRoomServices();
    HighScore_Reset();
}

// Each row names a hook variable itself, not the function to be put in it.
const HookSlot kHooks[] = {
    AREA_HOOK(g_ErrorHooks.endGame),
    AREA_HOOK(g_CurrentRoomServices.index),
    AREA_HOOK(g_CurrentRoomServices.speed),
    AREA_HOOK(g_CurrentRoomServices.setSpeed),
    AREA_HOOK(g_CurrentRoomServices.physicsWorld),
    AREA_HOOK(g_RoomServices.framesPerSecond),
    AREA_HOOK(g_RoomServices.gameSpeed),
    AREA_HOOK(g_WindowLaunchedGameCloseHook),
    AREA_HOOK(g_RoomAfterCreationCode),
};

}  // namespace

// The shell's chunk receivers sit beside their load pass.
const AreaModule Run_Module = {"Run", GameLoad_ChunkRows(), Install, Run_Reset, kHooks};
