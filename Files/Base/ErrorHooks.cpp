#include "Files/Base/ErrorHooks.h"

#include "Files/Base/ErrorReport.h"

namespace {

const char* UnknownName(int) { return "<undefined>"; }
bool NoInterpreterFrame(InterpreterFrameInfo*) { return false; }
void Nothing() {}
bool No() { return false; }
void NoDebugger(const char*) {}
// Until the debugging aids install the error box, the report stands on the console alone and the
// answer is that of a player who does not answer: Ignore when ignoring is allowed, else Abort.
int NoErrorForm(const ErrorForm& form) { return form.canIgnore ? 0 : 1; }

constexpr ErrorHooks kDefaultHooks{
    .objectName = UnknownName,
    .roomName = UnknownName,
    .timelineName = UnknownName,
    .interpreterFrame = NoInterpreterFrame,
    .clearInput = Nothing,
    .requestQuit = Nothing,
    .showErrorForm = NoErrorForm,
    .debuggerConnected = No,
    .debuggerWaitWhilePaused = NoDebugger,
    .isLaunchedGame = No,
    .endGame = Nothing,
};

}  // namespace

// Constant-initialised, so the defaults hold before any static constructor can report an error.
ErrorHooks g_ErrorHooks = kDefaultHooks;

void ErrorHooks_Reset() { g_ErrorHooks = kDefaultHooks; }
