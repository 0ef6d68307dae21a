#pragma once
// The render-state back end: the numbered render and sampler states of the GPU state manager are
// written into the descriptions that the device's state is built from, one state group at a time,
// and the dirty groups are sent to the device just before a draw.

#include <cstdint>

// Group dirty flags.
enum D3DStateGroup : uint32_t {
    D3DGroup_MatrixConstants = 1u << 0,
    D3DGroup_Blend = 1u << 1,
    D3DGroup_DepthStencil = 1u << 2,
    D3DGroup_Rasterizer = 1u << 3,
    D3DGroup_SamplerStage0 = 1u << 4,  // stages 0 to 7: bits 4 to 11
    D3DGroup_PixelConstants = 1u << 12,
    D3DGroup_VertexMaterialConstants = 1u << 13,
    D3DGroup_LightingConstants = 1u << 14,
};
constexpr uint32_t kD3DConstantGroups =
    D3DGroup_MatrixConstants | D3DGroup_PixelConstants | D3DGroup_VertexMaterialConstants | D3DGroup_LightingConstants;
constexpr uint32_t kD3DGroups1To13 = 0x3FFEu;
constexpr uint32_t kD3DAllGroups = 0x7FFFu;

struct D3DSamplerDescription {
    uint32_t magFilter, minFilter, addressU, addressV, mipFilter;
    float minMip, maxMip, mipBias;
    uint32_t maxAnisotropy;
};

struct D3DStateDescription {
    uint32_t colourSrcBlend, colourDstBlend, alphaSrcBlend, alphaDstBlend;
    uint32_t colourWriteMask;
    bool blendOn;
    bool depthTestOn;
    uint32_t depthFunc;
    bool depthWritesOn;
    bool lightingOn;
    uint32_t cullMode;
    uint32_t fillMode;
    bool alphaTestOn;
    uint32_t alphaRef;
    bool fogOn;
    uint32_t fogColour;
    float fogStart, fogEnd;
    bool stencilOn;
    uint32_t stencilRef, stencilReadMask, stencilWriteMask, stencilFunc;
    uint32_t stencilFail, stencilDepthFail, stencilPass;
    D3DSamplerDescription samplers[8];
};

// The four bytes the draw code reads (the built-in shaders pick the lit 3D pair from lighting).
struct D3DStateShadow {
    bool lightingOn, depthTestOn, fogOn;
    uint32_t cullMode;
};

struct StateManagerD3D {
    uint32_t dirty;
    D3DStateDescription desc;
    D3DStateShadow shadow;
    D3DStateDescription savedDesc;
    D3DStateShadow savedShadow;
    int featureLevel;  // the device's feature level; 9_3 and lower take the whole mip chain

    void Apply(bool updateConstants);
    void ReleaseStates();
    void ReleaseAll();
};

extern StateManagerD3D g_StateManagerD3D;

void GR_D3D_SetRenderState(int id, uint32_t value);
void GR_D3D_SetSamplerState(int stage, int state, uint32_t value);
void GR_D3D_SaveRenderStates();
void GR_D3D_RestoreRenderStates();
void GR_D3D_ResetRenderStates();
void GR_D3D_MarkStateGroupsDirty(uint32_t groups);

// Whether the game uses the newer data-file model; set by the game data loader. In the legacy
// model switching the depth test also switches depth writes.
void GR_D3D_SetNewerModel(bool newer);
bool GR_D3D_IsNewerModel();

// The value maps from the state manager's numbers to what the device's descriptions accept.
uint32_t D3D_MapColourBlend(uint32_t factor);
uint32_t D3D_MapAlphaBlend(uint32_t factor);
uint32_t D3D_MapComparison(uint32_t comparison);
uint32_t D3D_MapStencilOp(uint32_t operation);
// Render state 8 (0 none, 1 front, 2 back) → the device's cull mode (1 none, 2 front, 3 back).
uint32_t D3D_MapCullMode(uint32_t mode);
// Sampler filter bits from the mag, min and mip filter states.
uint32_t D3D_MapFilter(uint32_t magFilter, uint32_t minFilter, uint32_t mipFilter);
