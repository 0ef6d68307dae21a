// The debugging aids of a fresh program: the error box, the profiler and the overlay.
#include "Files/Debug/DebugAids.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Base/DebugSwitches.h"
#include "Files/Debug/ErrorDialog.h"
#include "Files/Debug/Profiler.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "host/dialog/ErrorDialog.h"
#include "Files/Debug/Debug_Module.h"

void Debug_Reset() {
    DebugLink_Reset();
    ErrorDialog_Reset();
    HostErrorDialog_SetTestAnswer(nullptr);
    Profiler_Reset();
    DebugOverlay_Reset();
    g_DebugSwitches = DebugSwitches{};
    RESTORE_START_UP(g_DebugAudioEmitterCount);
}
