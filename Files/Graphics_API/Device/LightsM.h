#pragma once
// The back end's lighting block: eight lights and the ambient colour from which the lighting
// constants of the built-in shaders are filled. Every store marks those constants dirty.

#include <cstdint>

constexpr int kD3DLightCount = 8;

struct D3DLight {
    float colour[4];  // r, g, b from the colour word's bytes / 255; a = 1
    float posdir[3];  // position of a point light, unit direction of a directional one
    float range;
    int32_t kind;  // 0 directional, 1 point
    bool enabled;
};

struct D3DLightingBlock {
    D3DLight lights[kD3DLightCount];
    float ambient[4];
};

extern D3DLightingBlock g_D3DLighting;

// Indices outside 0..7 do nothing.
void D3DLight_SetDirectional(int index, float x, float y, float z, uint32_t colour);
void D3DLight_SetPoint(int index, float x, float y, float z, float range, uint32_t colour);
void D3DLight_Enable(int index, bool enabled);
void D3DLight_SetAmbient(uint32_t colour);
// Lights off and cleared, ambient white: the state at start-up.
void D3DLight_Reset();
// The colour word's red, green and blue bytes / 255, and alpha 1.
void D3DLight_ColourToFloats(uint32_t colour, float* rgba);
