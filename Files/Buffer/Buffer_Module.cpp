#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/RunHooks.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/Buffer_Module.h"

namespace {

void Install(const StartOptions&) { Buffer_InstallServices(); }

const HookSlot kHooks[] = {AREA_HOOK(g_RunHooks.freeBuffers)};

}  // namespace

const AreaModule Buffer_Module = {"Buffer", {}, Install, Buffer_Reset, kHooks, &Buffer_Constants};
