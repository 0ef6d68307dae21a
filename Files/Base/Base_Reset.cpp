// The error reporting and console state of a fresh program.
#include "Files/Base/Console.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Base/ErrorLocation.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Base/ProfileMarkers.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Base/Base_Module.h"

void Base_Reset() {
    ErrorHooks_Reset();
    ErrorLocation_Reset();
    RESTORE_START_UP(g_AbortOnEveryError);
    RESTORE_START_UP(g_ErrorAborting);
    RESTORE_START_UP(g_ErrorOccurred);
    RESTORE_START_UP(g_ErrorQuietProbe);
    RESTORE_START_UP(g_ErrorSeen);
    RESTORE_START_UP(g_ExitCode);
    RESTORE_START_UP(g_Headless);
    RESTORE_START_UP(g_ShowErrorDialogs);
    // The error text and form are put back by emptying them, not through the start-up macro.
    g_LastError.clear();
    g_ErrorForm = ErrorForm{};
    // The console slots are pointers that may have been redirected. A ConsoleCapture still alive
    // here loses its slot, and its destructor later writes back the console it had saved.
    RESTORE_START_UP(DebugConsole);
    RESTORE_START_UP(OutputConsole);
    RESTORE_START_UP(ReleaseConsole);
    RESTORE_START_UP(g_ConsoleNewerEngine);
    RESTORE_START_UP(g_OutputDebugString);
    RESTORE_START_UP(g_ProfilerMarkers);
}
