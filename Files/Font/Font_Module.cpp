/*
 * Ties the font code into the program's module list: the FONT chunk is handed to Font_LoadChunk,
 * and Install points the draw services' font and horizontal alignment calls at the text state's
 * setters.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/RunHooks.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Font/Font_Module.h"

namespace {

void Install(const StartOptions&) {
    g_DrawServices.setFont = Text_SetFont;
    g_DrawServices.setHAlign = Text_SetHAlign;
}

const ChunkRow kChunks[] = {{"FONT", Font_LoadChunk}};
const HookSlot kHooks[] = {
    AREA_HOOK(g_DrawServices.setFont),
    AREA_HOOK(g_DrawServices.setHAlign),
};

}  // namespace

const AreaModule Font_Module = {"Font", kChunks, Install, Font_Reset, kHooks, &Font_Constants};
