#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/FrameState.h"
#include "Files/Steam/SteamCore.h"
#include "Files/Steam/Steam_Module.h"

namespace {

void Install(const StartOptions&) { g_FrameServices.steamTick = Steam_Tick; }

const HookSlot kHooks[] = {AREA_HOOK(g_FrameServices.steamTick)};

}  // namespace

const AreaModule Steam_Module = {"Steam", {}, Install, Steam_Reset, kHooks, &Steam_Constants};
