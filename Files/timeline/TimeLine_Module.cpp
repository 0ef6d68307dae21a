#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Base/RunHooks.h"
#include "Files/Path/Path_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Files/timeline/TimeLine_Module.h"

namespace {

void FreeTimelines() {
    TimeLine_Shutdown();
    Path_FreeAll();
}

void Install(const StartOptions&) {
    g_RunHooks.prepareTimelines = TimeLine_Prepare;
    g_RunHooks.freeTimelines = FreeTimelines;
    g_ErrorHooks.timelineName = TimeLine_GetName;
}

const ChunkRow kChunks[] = {{"TMLN", TimeLine_Load}};
const HookSlot kHooks[] = {
    AREA_HOOK(g_RunHooks.prepareTimelines),
    AREA_HOOK(g_RunHooks.freeTimelines),
    AREA_HOOK(g_ErrorHooks.timelineName),
};

}  // namespace

// The time lines have no reset of their own.
const AreaModule TimeLine_Module = {"TimeLine", kChunks, Install, nullptr, kHooks};
