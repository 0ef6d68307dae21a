/*
 * Builds the area's module record: its install step connects the debugger services, profiler
 * markers and error box, and the record also carries the reset and the hook list.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/ErrorDialog.h"
#include "Files/Debug/Profiler.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Debug/Debug_Module.h"

namespace {

void Install(const StartOptions&) {
    Debug_InstallServices();
    Profiler_InstallMarkers();
    g_ErrorHooks.showErrorForm = ErrorDialog_Show;
}

// A hook set in Install, such as showErrorForm, needs its row here as well.
const HookSlot kHooks[] = {
    AREA_HOOK(g_ErrorHooks.debuggerConnected),
    AREA_HOOK(g_ErrorHooks.showErrorForm),
    AREA_HOOK(g_ErrorHooks.debuggerWaitWhilePaused),
    AREA_HOOK(g_VirtualKeyDrawHook),
    AREA_HOOK(g_ProfilerMarkers.push),
    AREA_HOOK(g_ProfilerMarkers.pop),
    AREA_HOOK(g_GameRestartSettings.debugMessage),
};

}  // namespace

const AreaModule Debug_Module = {"Debug", {}, Install, Debug_Reset, kHooks};
