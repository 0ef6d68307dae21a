#pragma once
// Lights and fog of the renderer. Eight lights (directional or point), an ambient colour and the
// lighting switch are kept in a front-end table (read by draw_light_get and loaded into the
// lighting uniforms of game shaders) and stored into the back end's lighting block (read by the
// built-in shaders). Fog lives in render states of the GPU state manager.

#include <cstdint>

constexpr int kLightCount = 8;

struct LightTable {
    float enabled[kLightCount];        // 0.0 or 1.0
    int32_t kind[kLightCount];         // 0 directional, 1 point
    bool lightingOn;                   // mirrored in render state 21
    float directions[kLightCount][4];  // directional: the negated unit direction and w = 1
    float positions[kLightCount][4];   // point: x, y, z and range
    float colours[kLightCount][4];     // the colour's bytes / 255, a = 1
    uint32_t ambient;                  // colour word, 0xFFFFFFFF at start
};
extern LightTable g_Lights;

// Each returns false (and changes nothing) for an index outside 0..7.
bool Light_DefineDirection(int index, float dx, float dy, float dz, uint32_t colour);
bool Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour);
bool Light_Enable(int index, bool enabled);
void Light_DefineAmbient(uint32_t colour);
// The colour word of a light's colour slot, each channel × 255 truncated.
uint32_t Light_ColourWord(int index);
// All lights off and cleared, ambient white, lighting off: the state at start-up.
void Light_Reset();

// Fog as the legacy built-in sets it, remembered so that the front end can re-apply it after a
// display change. Start and end are taken as 16-bit signed whole numbers.
struct FogSettings {
    bool on;
    uint32_t colour;  // with alpha 255
    float start, end;
};
extern FogSettings g_FogSettings;

void GR_SetFog(bool on, uint32_t colour, int32_t start, int32_t end);
// The lighting switch: the front table and render state 21.
void GR_SetLighting(bool on);
