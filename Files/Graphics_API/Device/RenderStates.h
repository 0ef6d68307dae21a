#pragma once
// The GPU state manager: every fixed-function setting that drawing can change, held as numbered
// render states (ids 0 to 35) and sampler states (8 stages × 10). Callers set values; the manager
// sends only real changes to the back end when the vertex batch flushes, and keeps the 32-deep
// stack behind gpu_push_state and gpu_pop_state. The back end reads it, so it stands at the back
// end's floor; the drawing front end includes it through Files/Graphics/GPUState.h.

#include <cstdint>

constexpr int kRenderStateCount = 36;
constexpr int kSamplerStagesCount = 8;
constexpr int kSamplerStatesPerStage = 10;
constexpr int kSamplerStateCount = kSamplerStagesCount * kSamplerStatesPerStage;
constexpr int kGPUStateStackSize = 32;

// Render state ids.
enum GPURenderState {
    RS_ZTestEnable = 1,
    RS_FillMode = 2,
    RS_Shading = 3,
    RS_ZWriteEnable = 4,
    RS_AlphaTestEnable = 5,
    RS_SrcBlend = 6,
    RS_DestBlend = 7,
    RS_CullMode = 8,
    RS_ZFunc = 9,
    RS_AlphaTestRef = 10,
    RS_AlphaTestFunc = 11,
    RS_BlendEnable = 12,
    RS_FogEnable = 13,
    RS_FogColour = 15,
    RS_FogMode = 16,
    RS_FogStart = 17,
    RS_FogEnd = 18,
    RS_Lighting = 21,
    RS_ColourWriteEnable = 24,
    RS_StencilEnable = 25,
    RS_StencilFail = 26,
    RS_StencilDepthFail = 27,
    RS_StencilPass = 28,
    RS_StencilFunc = 29,
    RS_StencilRef = 30,
    RS_StencilReadMask = 31,
    RS_StencilWriteMask = 32,
    RS_SepAlphaEnable = 33,
    RS_SrcBlendAlpha = 34,
    RS_DestBlendAlpha = 35,
};

// Sampler states of one stage.
enum GPUSamplerState {
    SS_MagFilter = 0,
    SS_MinFilter = 1,
    SS_AddressU = 2,
    SS_AddressV = 3,
    SS_MipFilter = 4,
    SS_MinMip = 5,
    SS_MaxMip = 6,
    SS_MipBias = 7,
    SS_MaxAniso = 8,
    SS_MipEnable = 9,
};

struct GPUStateEntry {
    uint32_t render[kRenderStateCount];
    uint32_t sampler[kSamplerStateCount];
};

struct StateManager {
    uint32_t renderCurrent[kRenderStateCount];
    uint32_t renderApplied[kRenderStateCount];
    uint32_t samplerCurrent[kSamplerStateCount];
    uint32_t samplerApplied[kSamplerStateCount];
    bool renderChanged[kRenderStateCount];
    bool samplerChanged[kSamplerStateCount];
    int changedCount;  // how many of the flags above are set
    bool anyChange;    // changedCount > 0
    GPUStateEntry stack[kGPUStateStackSize];
    int stackDepth;
};

extern StateManager g_StateManager;

// Every state back to its default and the stack emptied (StateManager_Reset in
// Files/Graphics/GPUState.h also resets the front end's remembered settings).
void StateManager_ResetStates();
void StateManager_SetRenderState(int id, uint32_t value);
void StateManager_SetSamplerState(int stage, int state, uint32_t value);
uint32_t StateManager_GetRenderState(int id);
uint32_t StateManager_GetSamplerState(int stage, int state);
uint32_t StateManager_GetAppliedSamplerState(int stage, int state);
// True while some state differs from what the back end last received; the batch flushes first.
bool StateManager_HasChanges();
void StateManager_ApplyChanges();
void StateManager_Flush();
void StateManager_PushState();
void StateManager_PopState();

// Float-valued states travel as their bit patterns.
uint32_t StateManager_FloatBits(float value);
float StateManager_BitsFloat(uint32_t bits);
