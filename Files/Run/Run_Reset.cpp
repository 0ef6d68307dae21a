// The frame loop's clock, settings and services and the run values of a fresh program.
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Run/HighScore.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Run/Run_Module.h"

void Run_Reset() {
    CurrentRoomServices_Reset();
    RESTORE_START_UP(g_FrameClock);
    RESTORE_START_UP(g_FrameSettings);
    RESTORE_START_UP(g_GameSpeed);
    GameValues_Free();
    RESTORE_START_UP(g_GameValues);
    HighScore_Reset();
    // A started game hands chunks to the loaders it installed; a fresh program checks them itself.
    GameFile_ResetReceivers();
}
