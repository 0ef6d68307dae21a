#include "Files/Graphics/Display.h"

#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"

namespace {

void ResetBackEndDisplay() {
    if (!g_D3DDisplay.hasDevice) return;
    if (GR_D3D_ResetDisplay()) GR_D3D_Clear(0, 1.0f, 0, 7);
}

}  // namespace

void (*g_DisplayResetHook)() = ResetBackEndDisplay;

int g_GameDisplayMode = 3;
