/*
 * Restores the run hooks and the run state to their starting values, once before main for the
 * hooks, and hands process exits to Process_Exit.
 */
#include "Files/Runner/RunState.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Runner/Functions.h"
#include "Platform/ProcessExit.h"

void RunHooks_Reset() {
    // Clears every hook, so the registration hook has to be set after it.
    g_RunHooks = RunHooks{};
    g_RunHooks.registerBuiltins = Function_RegisterAll;
}

namespace {
// The defaults are in place before main runs.
const bool g_hooksReady = (RunHooks_Reset(), true);
}  // namespace

void Run_InitState() {
    RunState& s = g_RunState;
    s.running = false;
    s.waitingForDebugger = false;
    s.quitReceived = false;
    s.pendingRoom = -1;
    s.roomFrameCounter = 0;
    Run_DrawEnabled = true;
    s.headerWindowWidth = -1;
    s.headerWindowHeight = -1;
    GameValues_Init();
}

void Runner_HeadlessExit() { Runner_Exit(g_ExitCode); }

void Runner_Exit(int code) { Process_Exit(code); }
