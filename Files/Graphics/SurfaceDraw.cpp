// Drawing surfaces with the texture drawing, copying between surfaces, and the copy that lets a
// surface be drawn into itself: a render target cannot be sampled while it is drawn into, so its
// pixels are first copied into a spare texture of the same size and the draw reads that.

#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TexturePageDraw.h"
#include "Files/Graphics/TextureCopy.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/BuiltinShadersM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The spare texture for drawing a surface into itself; the pointer tells a live entry from an id
// that the texture table has since forgotten and handed to another texture.
struct DrawingCopy {
    int id = -1;
    TextureD3D* texture = nullptr;
};
DrawingCopy g_copy;

bool IsCurrentTarget(const TextureD3D* texture) {
    const RenderTargetLevel& level = GR_D3D_CurrentRenderTargets();
    for (const TextureD3D* target : level.colour) {
        if (target == texture) return true;
    }
    return level.depthSource == texture;
}

TextureD3D* CopyTextureOfSize(int width, int height) {
    if (g_copy.texture && GR_Texture_Get(g_copy.id) == g_copy.texture && g_copy.texture->width == width &&
        g_copy.texture->height == height) {
        return g_copy.texture;
    }
    Surface_FreeDrawingCopy();
    TextureD3D* texture = GR_D3D_CreateTexture(width, height, 1, TextureCreate_RenderTarget, 6);
    const int id = GR_Texture_AddExisting(texture, width, height);
    if (id < 0) return nullptr;
    g_copy = {id, texture};
    return texture;
}

// Draws with nothing but the texture: no blending, tests, culling or game shader.
void PushPlainCopyState() {
    StateManager_PushState();
    StateManager_SetRenderState(RS_BlendEnable, 0);
    StateManager_SetRenderState(RS_ZTestEnable, 0);
    StateManager_SetRenderState(RS_ZWriteEnable, 0);
    StateManager_SetRenderState(RS_AlphaTestEnable, 0);
    StateManager_SetRenderState(RS_CullMode, 0);
    StateManager_SetRenderState(RS_ColourWriteEnable, 0xF);
}

}  // namespace

void Surface_FreeDrawingCopy() {
    if (g_copy.texture && GR_Texture_Get(g_copy.id) == g_copy.texture) {
        VertexBuilder_Flush();
        GR_Texture_Free(g_copy.id);
    }
    g_copy = {};
}

int Surface_TextureForDrawing(int textureId) {
    TextureD3D* source = GR_Texture_Get(textureId);
    if (!source || !IsCurrentTarget(source)) return textureId;
    // Whatever still reads the spare texture is drawn before it is overwritten.
    VertexBuilder_Flush();
    TextureD3D* copy = CopyTextureOfSize(source->width, source->height);
    if (!copy) return textureId;
    int vx, vy, vw, vh;
    GR_D3D_GetViewport(&vx, &vy, &vw, &vh);
    if (!GR_D3D_PushRenderTarget()) return textureId;
    GR_D3D_SetRenderTarget(0, copy);
    for (int slot = 1; slot < kColourTargetSlots; ++slot) GR_D3D_SetRenderTarget(slot, nullptr);
    GR_D3D_SetViewport(0, 0, source->width, source->height);
    D3DUserShader* shader = g_D3DCurrentUserShader;
    g_D3DCurrentUserShader = nullptr;
    PushPlainCopyState();
    GR_D3D_CopyTextureRect(copy, 0, 0, source, 0, 0, source->width, source->height);
    StateManager_PopState();
    g_D3DCurrentUserShader = shader;
    GR_D3D_PopRenderTarget();
    GR_D3D_SetViewport(vx, vy, vw, vh);
    return g_copy.id;
}

// ---- surface drawing ---------------------------------------------------------------------------

namespace {

int DrawTexture(const Surface& s) { return Surface_TextureForDrawing(s.texture); }

}  // namespace

bool Surface_Draw(int id, float x, float y) {
    const Surface* s = Surface_Find(id);
    return s && GR_Texture_DrawSimple(DrawTexture(*s), x, y);
}

bool Surface_DrawExt(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    const Surface* s = Surface_Find(id);
    return s &&
           GR_Texture_Draw(DrawTexture(*s), 0.0f, 0.0f, x, y, xscale, yscale, angle * kDegreesToRadians, colour, alpha);
}

bool Surface_DrawStretched(int id, float x, float y, float width, float height, uint32_t colour, float alpha) {
    const Surface* s = Surface_Find(id);
    if (!s) return false;
    if (!(width > 0.0f) || !(height > 0.0f) || s->width <= 0 || s->height <= 0) return true;
    return GR_Texture_Draw(DrawTexture(*s), 0.0f, 0.0f, x, y, width / s->width, height / s->height, 0.0f, colour,
                           alpha);
}

bool Surface_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha) {
    const Surface* s = Surface_Find(id);
    if (!s) {
        Error_Report("Trying to use non-existing surface.", false);
        return false;
    }
    return GR_Texture_DrawPart(DrawTexture(*s), left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

bool Surface_DrawGeneral(int id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
    const Surface* s = Surface_Find(id);
    return s && GR_Texture_DrawGeneral(DrawTexture(*s), left, top, width, height, x, y, xscale, yscale,
                                       angle * kDegreesToRadians, c1, c2, c3, c4, alpha);
}

bool Surface_DrawTiled(int id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                       float top, float width, float height, uint32_t colour, float alpha) {
    const Surface* s = Surface_Find(id);
    return s && GR_Texture_DrawTiled(DrawTexture(*s), 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, left, top,
                                     width, height, colour, alpha);
}

void Surface_Copy(int destination, int x, int y, int source, int sx, int sy, int sw, int sh) {
    if (!Surface_Exists(destination) || !Surface_Exists(source)) return;
    if (!Surface_SetTargetExt(0, destination)) return;
    // Looked up after the target changed: a surface copied onto itself is read from a copy.
    TextureD3D* from = GR_Texture_Get(Surface_TextureForDrawing(Surface_GetTexture(source)));
    TextureD3D* to = GR_Texture_Get(Surface_GetTexture(destination));
    // A copy replaces the destination's pixels, whatever the blend settings of the game.
    PushPlainCopyState();
    GR_D3D_CopyTextureRect(to, x, y, from, sx, sy, sw, sh);
    StateManager_PopState();
    Surface_ResetTarget();
}
