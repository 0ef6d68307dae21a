#pragma once
// The render-target stack (levels 0 to 8, each with four colour slots and a depth source) and the
// textures bound on the eight texture stages.

struct TextureD3D;

constexpr int kRenderTargetLevels = 9;
constexpr int kColourTargetSlots = 4;

struct RenderTargetLevel {
    TextureD3D* colour[kColourTargetSlots];
    TextureD3D* depthSource;
};

struct RenderTargetState {
    RenderTargetLevel levels[kRenderTargetLevels];
    int depth;
    TextureD3D* bound[8];
    int baseTextureStage;
    int textureSwitches;  // per-frame statistic for the debug overlay
};

extern RenderTargetState g_RenderTargets;

bool GR_D3D_PushRenderTarget();
bool GR_D3D_PopRenderTarget();
bool GR_D3D_SetRenderTarget(int index, TextureD3D* texture);
void GR_D3D_ApplyRenderTargets();
void GR_D3D_RemoveFromRenderTargets(TextureD3D* texture);
bool GR_D3D_IsRenderTargetAnyLevel(const TextureD3D* texture);
const RenderTargetLevel& GR_D3D_CurrentRenderTargets();
void GR_D3D_SetTexture(int stage, TextureD3D* texture);
void GR_D3D_SetTextureStage(int stage, TextureD3D* texture, bool forced);
void GR_D3D_UnbindAllTextures();
TextureD3D* GR_D3D_GetBoundTexture(int stage);
// Forgets every level and binding (display start-up and shutdown).
void GR_D3D_ResetRenderTargets();
