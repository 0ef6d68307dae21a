/*
 * Keeps the lights, the ambient colour and the fog settings, and passes accepted changes on at
 * once. Light definitions and switches go into g_Lights and then to the D3DLight back end, while
 * fog and the lighting switch go to render states. The two light records have to agree, so change
 * a light through these functions and not by writing to g_Lights. The index is checked before
 * anything is stored, which leaves both records untouched by a refused call.
 */
#include "Files/Graphics/LightsFog.h"

#include <cmath>
#include <cstring>

#include "Files/Graphics/ColourHelpers.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics_API/Device/LightsM.h"

LightTable g_Lights;
FogSettings g_FogSettings;

namespace {

// The cast folds both bounds into one test: -1 becomes 4294967295 and fails just as 8 does.
bool InRange(int index) { return static_cast<unsigned>(index) < kLightCount; }

void SetColourSlot(int index, uint32_t colour) { D3DLight_ColourToFloats(colour, g_Lights.colours[index]); }

void SetSlot(float* slot, float x, float y, float z, float w) {
    slot[0] = x;
    slot[1] = y;
    slot[2] = z;
    slot[3] = w;
}

// Truncates rather than rounds: 0.5 gives 127.5 and so 127.
uint32_t UnitToByte(float unit) { return static_cast<uint32_t>(static_cast<uint8_t>(unit * 255.0f)); }

}  // namespace

// A direction of length 0 has no direction: it is stored as (0, 0, 0), so the light adds nothing,
// rather than as the non-finite values a division by 0 gives.
bool Light_DefineDirection(int index, float dx, float dy, float dz, uint32_t colour) {
    if (!InRange(index)) return false;
    float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    float ux = 0.0f, uy = 0.0f, uz = 0.0f;
    if (length > 0.0f) {
        ux = dx / length;
        uy = dy / length;
        uz = dz / length;
    }
    // The table takes the direction negated, the back end below takes it as given: (0, 0, 10) is
    // stored here as (0, 0, -1, 1) and sent on as (0, 0, 1).
    SetSlot(g_Lights.directions[index], -ux, -uy, -uz, 1.0f);
    SetSlot(g_Lights.positions[index], 0.0f, 0.0f, 0.0f, 0.0f);
    g_Lights.kind[index] = 0;
    SetColourSlot(index, colour);
    D3DLight_SetDirectional(index, ux, uy, uz, colour | 0xFF000000u);
    return true;
}

bool Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour) {
    if (!InRange(index)) return false;
    // Clears what a directional light may have left on this index.
    SetSlot(g_Lights.directions[index], 0.0f, 0.0f, 0.0f, 0.0f);
    SetSlot(g_Lights.positions[index], x, y, z, range);
    g_Lights.kind[index] = 1;
    SetColourSlot(index, colour);
    D3DLight_SetPoint(index, x, y, z, range, colour | 0xFF000000u);
    return true;
}

bool Light_Enable(int index, bool enabled) {
    if (!InRange(index)) return false;
    g_Lights.enabled[index] = enabled ? 1.0f : 0.0f;
    D3DLight_Enable(index, enabled);
    return true;
}

void Light_DefineAmbient(uint32_t colour) {
    g_Lights.ambient = colour;
    D3DLight_SetAmbient(colour);
}

uint32_t Light_ColourWord(int index) {
    if (!InRange(index)) return 0;
    const float* c = g_Lights.colours[index];
    // Channel 0 is the lowest byte and channel 3 the highest, so (0, 1, 0, 1) gives 0xFF00FF00.
    return UnitToByte(c[3]) << 24 | UnitToByte(c[2]) << 16 | UnitToByte(c[1]) << 8 | UnitToByte(c[0]);
}

void Light_Reset() {
    std::memset(&g_Lights, 0, sizeof g_Lights);
    g_Lights.ambient = 0xFFFFFFFFu;
    D3DLight_Reset();
}

void GR_SetFog(bool on, uint32_t colour, int32_t start, int32_t end) {
    FogSettings& fog = g_FogSettings;
    fog.on = on;
    fog.colour = Colour_WithAlpha(colour, 0xFF);
    // Keeps the low 16 bits as a signed number: 40000 becomes -25536.
    fog.start = static_cast<float>(static_cast<int16_t>(start));
    fog.end = static_cast<float>(static_cast<int16_t>(end));
    // By now g_FogSettings holds the new colour and range even when fog is off; the render states
    // keep their old ones.
    if (!on) {
        StateManager_SetRenderState(RS_FogEnable, 0);
        return;
    }
    StateManager_SetRenderState(RS_FogEnable, 1);
    StateManager_SetRenderState(RS_FogMode, 3);
    StateManager_SetRenderState(RS_FogColour, fog.colour);
    StateManager_SetRenderState(RS_FogStart, StateManager_FloatBits(fog.start));
    StateManager_SetRenderState(RS_FogEnd, StateManager_FloatBits(fog.end));
}

void GR_SetLighting(bool on) {
    g_Lights.lightingOn = on;
    StateManager_SetRenderState(RS_Lighting, on ? 1 : 0);
}

// Runs the reset during static initialisation, because zeroed memory alone would leave the ambient
// colour at 0 instead of white.
static const bool s_lightsReady = (Light_Reset(), true);
