/*
 * Hooks the timelines into the engine through one record: "TMLN" chunks go to TimeLine_Load, and
 * Install points the error reports' name hook at TimeLine_GetName, which answers for empty slots
 * too.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Path/Path_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Files/timeline/TimeLine_Module.h"

void TimeLine_FreeAll() {
    TimeLine_Shutdown();
    Path_FreeAll();
}

namespace {

void Install(const StartOptions&) { g_ErrorHooks.timelineName = TimeLine_GetName; }

const ChunkRow kChunks[] = {{"TMLN", TimeLine_Load}};
const HookSlot kHooks[] = {
    AREA_HOOK(g_ErrorHooks.timelineName),
};

}  // namespace

// The time lines have no reset of their own.
const AreaModule TimeLine_Module = {"TimeLine", kChunks, Install, nullptr, kHooks};
