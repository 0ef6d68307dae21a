/*
 * Ties the graphics area to the program through one record, which holds its chunk loaders, install
 * step, reset, hook slots and constant table. Install hands three window functions to the
 * presentation side as callbacks, and the hook list names those same slots beside four others.
 * Graphics_Reset puts the callback record back to its start-up value, so what Install assigns
 * lasts until the next reset.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/RunHooks.h"
#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/GraphicsDraw.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/ScreenSave.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Splash.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Image/BitmapTexture.h"
#include "Files/Graphics/Graphics_Module.h"

namespace {

// The frame loop arms the countdown at 1 for the frame in which the display is rebuilt.
bool DisplayChangePending() { return g_Window.resizeCountdown == 1; }

void Install(const StartOptions&) {
    GR_InstallBackEndServices();
    EmbeddedImages_SetTable(BuiltinImages_Default());
    GraphicsDraw_InstallServices();
    // The whole record is replaced, so a member not named here would fall back to its default
    // rather than keep an earlier value.
    g_PresentWindowServices = {.displayChangePending = DisplayChangePending,
                               .bringToFront = Window_BringToFront,
                               .pumpMessages = Window_PumpMessages};
}

const ChunkRow kChunks[] = {
    {"TPAG", TexturePage_LoadChunk},   {"TXTR", Texture_LoadPages}, {"TGIN", TextureGroup_LoadChunk},
    {"EMBI", EmbeddedImage_LoadChunk}, {"SHDR", Shader_Load},
};
const HookSlot kHooks[] = {
    AREA_HOOK(g_PresentWindowServices.displayChangePending),
    AREA_HOOK(g_PresentWindowServices.bringToFront),
    AREA_HOOK(g_PresentWindowServices.pumpMessages),
    AREA_HOOK(g_TextureDeviceUpload),
    AREA_HOOK(g_D3DDisplayServices.setScreenSize),
    AREA_HOOK(g_D3DDisplayServices.releaseVertexBuffersGPU),
    AREA_HOOK(g_TextureGroupOf),
};

}  // namespace

// The module's own header must be included above: a const at namespace scope is private to its
// source file unless an extern declaration comes first.
const AreaModule Graphics_Module = {"Graphics", kChunks, Install, Graphics_Reset, kHooks, &Graphics_Constants};
