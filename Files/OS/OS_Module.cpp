/*
 * Ties the area to the runner: installing it routes the window's pause requests to Pause_Request,
 * and the record names its reset.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/OS/Achievement.h"
#include "Files/OS/OS_Module.h"

namespace {

void Install(const StartOptions&) { g_WindowPauseRequestHook = Pause_Request; }

const HookSlot kHooks[] = {AREA_HOOK(g_WindowPauseRequestHook)};

}  // namespace

const AreaModule OS_Module = {"OS", {}, Install, OS_Reset, kHooks, &OS_Constants};
