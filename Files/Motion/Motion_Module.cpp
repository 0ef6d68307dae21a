#include "Files/Base/AreaModule.h"
#include "Files/Base/RunHooks.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Motion/Motion_Module.h"

namespace {

void Install(const StartOptions&) { g_RunHooks.freeMotionGrids = MotionGrid_FreeAll; }

const HookSlot kHooks[] = {AREA_HOOK(g_RunHooks.freeMotionGrids)};

}  // namespace

const AreaModule Motion_Module = {"Motion", {}, Install, Motion_Reset, kHooks};
