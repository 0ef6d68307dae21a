#include "Files/Base/ErrorHooks.h"

#include "Files/Debug/ErrorDialog.h"
#include "Files/Debug/EventNames.h"

namespace {

const char* UnknownName(int) { return "<undefined>"; }
bool NoInterpreterFrame(InterpreterFrameInfo*) { return false; }
void Nothing() {}
bool No() { return false; }
void NoDebugger(const char*) {}

constexpr ErrorHooks kDefaultHooks{
    .objectName = UnknownName,
    .roomName = UnknownName,
    .timelineName = UnknownName,
    .eventDisplayName = Event_GetName,
    .interpreterFrame = NoInterpreterFrame,
    .clearInput = Nothing,
    .requestQuit = Nothing,
    .showErrorForm = ErrorDialog_Show,
    .debuggerConnected = No,
    .debuggerWaitWhilePaused = NoDebugger,
    .isLaunchedGame = No,
    .endGame = Nothing,
};

}  // namespace

// Constant-initialised, so the defaults hold before any static constructor can report an error.
ErrorHooks g_ErrorHooks = kDefaultHooks;

void ErrorHooks_Reset() { g_ErrorHooks = kDefaultHooks; }
