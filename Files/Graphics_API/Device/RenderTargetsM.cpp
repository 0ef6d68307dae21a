/*
 * Tracks which textures are drawn into and which are read from, and passes both to the GPU. Target
 * changes edit the top entry of a stack, then GR_D3D_ApplyRenderTargets sends that entry as a
 * whole; a pop sends the entry below again. Both halves share g_RenderTargets: applying a colour
 * target takes it off the stages it is bound to, and an unforced bind refuses a texture that is a
 * target of the current pushed level. The vertex batch is flushed before targets change, because
 * its vertices belong to the old ones.
 */
#include "Files/Graphics_API/Device/RenderTargetsM.h"

#include "Files/Base/Console.h"
#include "Files/Graphics_API/Device/RenderStates.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "host/gpu/Gpu.h"

RenderTargetState g_RenderTargets;

namespace {

RenderTargetLevel& Current() { return g_RenderTargets.levels[g_RenderTargets.depth]; }

}  // namespace

const RenderTargetLevel& GR_D3D_CurrentRenderTargets() { return Current(); }

TextureD3D* GR_D3D_GetBoundTexture(int stage) {
    if (stage < 0 || stage > 7) return nullptr;
    return g_RenderTargets.bound[stage];
}

void GR_D3D_ResetRenderTargets() { g_RenderTargets = RenderTargetState{}; }

// The new level starts as a copy of the one below, so the GPU's targets still match and nothing is
// sent. With nine levels the deepest is 8, where a further push is refused and changes nothing.
bool GR_D3D_PushRenderTarget() {
    RenderTargetState& s = g_RenderTargets;
    if (s.depth >= kRenderTargetLevels - 1) return false;
    ++s.depth;
    s.levels[s.depth] = s.levels[s.depth - 1];
    return true;
}

bool GR_D3D_PopRenderTarget() {
    VertexBuilder_Flush();
    // At depth 0 there is no level to drop, but the base level is still sent again.
    if (g_RenderTargets.depth > 0) --g_RenderTargets.depth;
    GR_D3D_ApplyRenderTargets();
    return true;
}

bool GR_D3D_SetRenderTarget(int index, TextureD3D* texture) {
    VertexBuilder_Flush();
    if (index < 0 || index >= kColourTargetSlots) return false;
    Current().colour[index] = texture;
    // Slot 0 decides the depth surface too: null here drops both, while slots 1 to 3 leave depth
    // alone.
    if (index == 0) Current().depthSource = texture;
    GR_D3D_ApplyRenderTargets();
    return true;
}

void GR_D3D_ApplyRenderTargets() {
    if (!host::gpu::HasDevice()) return;
    RenderTargetLevel& level = Current();
    host::gpu::Texture* colours[kColourTargetSlots] = {};
    for (int i = 0; i < kColourTargetSlots; ++i) {
        TextureD3D* t = level.colour[i];
        if (!t) continue;
        if (!t->gpu) GR_D3D_PrepareTexture(t, false, -1);
        if (!t->gpu || !t->gpu->texture) continue;
        if (t->gpu->flags & TextureGPU_Multisampled) t->gpu->flags |= TextureGPU_MultisampleChanged;
        colours[i] = t->gpu->texture;
        // A texture cannot be read while it is drawn into.
        for (int stage = 0; stage < 8; ++stage) {
            if (g_RenderTargets.bound[stage] == t) GR_D3D_SetTextureStage(stage, nullptr, true);
        }
    }
    host::gpu::Texture* depth = nullptr;
    if (TextureD3D* d = level.depthSource) {
        if (!d->gpu) GR_D3D_PrepareTexture(d, false, -1);
        if (d->gpu) depth = d->gpu->texture;
    }
    host::gpu::SetRenderTargets(colours, depth);
}

// Clears the records only; the GPU keeps its targets until the next apply. Levels above depth are
// skipped because a push overwrites them before they are used.
void GR_D3D_RemoveFromRenderTargets(TextureD3D* texture) {
    RenderTargetState& s = g_RenderTargets;
    for (int l = 0; l <= s.depth; ++l) {
        for (TextureD3D*& slot : s.levels[l].colour) {
            if (slot == texture) slot = nullptr;
        }
        if (s.levels[l].depthSource == texture) s.levels[l].depthSource = nullptr;
    }
}

// Depth sources are not looked at. The texture must not be null, since null would match an empty
// colour slot.
bool GR_D3D_IsRenderTargetAnyLevel(const TextureD3D* texture) {
    const RenderTargetState& s = g_RenderTargets;
    for (int l = 0; l <= s.depth; ++l) {
        for (const TextureD3D* slot : s.levels[l].colour) {
            if (slot == texture) return true;
        }
    }
    return false;
}

void GR_D3D_SetTexture(int stage, TextureD3D* texture) { GR_D3D_SetTextureStage(stage, texture, false); }

void GR_D3D_SetTextureStage(int stage, TextureD3D* texture, bool forced) {
    RenderTargetState& s = g_RenderTargets;
    if (stage < 0 || stage > 7) return;
    if (!forced) {
        if (s.bound[stage] == texture) return;
        // Target 0 is also the level's depth source, so a surface is named as a surface first.
        if (s.depth >= 1 && texture) {
            for (const TextureD3D* target : Current().colour) {
                if (target == texture) {
                    ReleaseConsole->Output("Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
            }
            if (texture == Current().depthSource) {
                ReleaseConsole->Output("Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
        }
    }
    if (!host::gpu::HasDevice()) return;
    if (!s.bound[stage] && texture) GR_D3D_MarkStateGroupsDirty(D3DGroup_SamplerStage0 << stage);
    s.bound[stage] = texture;
    if (texture) {
        // Takes the mip setting the back end last received, which can differ from one set since
        // the last flush.
        GR_D3D_PrepareTexture(texture, true,
                              static_cast<int>(StateManager_GetAppliedSamplerState(stage, SS_MipEnable)));
        if (texture->gpu && texture->gpu->texture) {
            host::gpu::SetTexture(stage, texture->gpu->texture);
        } else {
            // Without a GPU texture the stage is recorded as empty and takes the white fallback
            // below.
            s.bound[stage] = nullptr;
            texture = nullptr;
        }
    }
    if (!texture) {
        if (g_WhiteTexture) GR_D3D_PrepareTexture(g_WhiteTexture, false, -1);
        bool white = g_WhiteTexture && g_WhiteTexture->gpu;
        host::gpu::SetTexture(stage, white ? g_WhiteTexture->gpu->texture : nullptr);
    }
    ++s.textureSwitches;
}

void GR_D3D_UnbindAllTextures() {
    for (int stage = 0; stage < 8; ++stage) {
        // Cleared here first because GR_D3D_SetTextureStage returns before touching the record
        // when there is no device.
        g_RenderTargets.bound[stage] = nullptr;
        GR_D3D_SetTextureStage(stage, nullptr, true);
    }
}
