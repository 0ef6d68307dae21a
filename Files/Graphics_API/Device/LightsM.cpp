/*
 * Stores the lights and the ambient colour in g_D3DLighting and marks the lighting constants dirty
 * after each accepted change. Setting a light and enabling it are separate steps, and neither
 * undoes the other.
 */
#include "Files/Graphics_API/Device/LightsM.h"

#include <cstring>

#include "Files/Graphics_API/Device/StateManagerM.h"

D3DLightingBlock g_D3DLighting;

namespace {

D3DLight* Slot(int index) {
    // The unsigned cast rejects negative indices with the same comparison, since -1 becomes a very
    // large number.
    if (static_cast<unsigned>(index) >= kD3DLightCount) return nullptr;
    return &g_D3DLighting.lights[index];
}

void Stored() { GR_D3D_MarkStateGroupsDirty(D3DGroup_LightingConstants); }

}  // namespace

void D3DLight_ColourToFloats(uint32_t colour, float* rgba) {
    constexpr float kByteToUnit = 0.003921569f;
    rgba[0] = static_cast<float>(colour & 0xFF) * kByteToUnit;
    rgba[1] = static_cast<float>((colour >> 8) & 0xFF) * kByteToUnit;
    rgba[2] = static_cast<float>((colour >> 16) & 0xFF) * kByteToUnit;
    // The word's top byte is ignored. A colour byte of 128 becomes about 0.502.
    rgba[3] = 1.0f;
}

void D3DLight_SetDirectional(int index, float x, float y, float z, uint32_t colour) {
    D3DLight* light = Slot(index);
    if (!light) return;
    D3DLight_ColourToFloats(colour, light->colour);
    // The range and enabled fields keep their previous values. The direction is stored as given,
    // without being normalised.
    light->kind = 0;
    light->posdir[0] = x;
    light->posdir[1] = y;
    light->posdir[2] = z;
    Stored();
}

void D3DLight_SetPoint(int index, float x, float y, float z, float range, uint32_t colour) {
    D3DLight* light = Slot(index);
    if (!light) return;
    D3DLight_ColourToFloats(colour, light->colour);
    light->kind = 1;
    light->posdir[0] = x;
    light->posdir[1] = y;
    light->posdir[2] = z;
    light->range = range;
    Stored();
}

void D3DLight_Enable(int index, bool enabled) {
    D3DLight* light = Slot(index);
    if (!light) return;
    light->enabled = enabled;
    Stored();
}

void D3DLight_SetAmbient(uint32_t colour) {
    D3DLight_ColourToFloats(colour, g_D3DLighting.ambient);
    Stored();
}

void D3DLight_Reset() {
    std::memset(&g_D3DLighting, 0, sizeof g_D3DLighting);
    D3DLight_ColourToFloats(0xFFFFFFFFu, g_D3DLighting.ambient);
    Stored();
}

// Runs the reset during static initialisation, so the ambient colour starts white instead of zero.
static const bool s_lightingReady = (D3DLight_Reset(), true);
