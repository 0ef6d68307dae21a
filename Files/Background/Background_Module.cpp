#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Background/Background.h"
#include "Files/Base/RunHooks.h"
#include "Files/Background/Background_Module.h"

namespace {

void Install(const StartOptions&) {
    Background_Init();
    g_RunHooks.freeBackgrounds = Background_Shutdown;
    g_RunHooks.initBackgroundTextures = Background_InitTextures;
}

const ChunkRow kChunks[] = {{"BGND", Background_Load}};
const HookSlot kHooks[] = {
    AREA_HOOK(g_RunHooks.initBackgroundTextures),
    AREA_HOOK(g_RunHooks.freeBackgrounds),
    AREA_HOOK(g_BackgroundMaxTextureSize),
};

}  // namespace

// The backgrounds have no reset of their own.
const AreaModule Background_Module = {"Background", kChunks, Install, nullptr, kHooks};
