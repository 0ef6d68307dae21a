#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/RunHooks.h"
#include "Files/Font/FontServices.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Projection.h"
#include "Files/Font/Font_Module.h"

namespace {

// Text takes its colour, alpha and depth from the front end's draw state, as every other draw does.
void TextResetColourAndAlpha() {
    Draw_SetColour(0);
    Draw_SetAlpha(1.0);
}
float TextDepth() { return g_Projection.depth; }

void Install(const StartOptions&) {
    g_TextDrawState.colour = Draw_GetColour;
    g_TextDrawState.alpha = Draw_GetAlpha;
    g_TextDrawState.resetColourAndAlpha = TextResetColourAndAlpha;
    g_TextDrawState.depth = TextDepth;
    g_DrawServices.setFont = Text_SetFont;
    g_DrawServices.setHAlign = Text_SetHAlign;
}

const ChunkRow kChunks[] = {{"FONT", Font_LoadChunk}};
const HookSlot kHooks[] = {
    AREA_HOOK(g_DrawServices.setFont),
    AREA_HOOK(g_DrawServices.setHAlign),
    AREA_HOOK(g_TextDrawState.cornerIds),
    AREA_HOOK(g_TextDrawState.frame),
    AREA_HOOK(g_TextDrawState.pushTiming),
    AREA_HOOK(g_TextDrawState.popTiming),
    AREA_HOOK(g_FontSprites.info),
    AREA_HOOK(g_FontSprites.frameBox),
    AREA_HOOK(g_FontSprites.drawFrame),
    AREA_HOOK(g_FontSprites.frameEntry),
    AREA_HOOK(g_TextDrawState.colour),
    AREA_HOOK(g_TextDrawState.alpha),
    AREA_HOOK(g_TextDrawState.resetColourAndAlpha),
    AREA_HOOK(g_TextDrawState.depth),
};

}  // namespace

const AreaModule Font_Module = {"Font", kChunks, Install, Font_Reset, kHooks, &Font_Constants};
