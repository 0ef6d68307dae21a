/*
 * Keeps the current viewport, clears the bound render targets and copies pixel rectangles between
 * memory and textures. Clears and copies flush the vertex builder first, so geometry queued
 * earlier reaches its target before the contents are replaced or read. A short list of depth
 * textures known to be clear lets a repeated whole clear skip its depth and stencil part, and the
 * note and forget functions must be called for that list to stay true. Both transfer directions
 * clip the caller's rectangle through the same helper and then address the caller's buffer by its
 * unclipped width.
 */
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"

#include <cstring>

#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/MemoryManager.h"
#include "host/gpu/Gpu.h"

namespace {

// Holds x, y, width and height as last set, even when no device exists. GR_D3D_Clear compares it
// with the target size to tell a whole clear from a partial one.
int g_viewport[4] = {0, 0, 0, 0};
// The depth textures cleared whole while no draw has used depth or stencil since, newest last. A
// frame clears a few targets in turn (the application surface, a light map): each is remembered
// on its own, so that clearing one does not make the next clear of another one pay again.
constexpr int kClearDepthStencilSlots = 8;
// Only the first g_clearDepthStencilCount entries count; anything beyond them is stale. The
// pointers are compared and never dereferenced here, so an entry has to be forgotten before its
// address can be used by another texture.
const TextureD3D* g_clearDepthStencil[kClearDepthStencilSlots] = {};
int g_clearDepthStencilCount = 0;

bool KnownClear(const TextureD3D* depth) {
    for (int i = 0; i < g_clearDepthStencilCount; ++i) {
        if (g_clearDepthStencil[i] == depth) return true;
    }
    return false;
}

// Compacts the list in place and keeps its order: with A, B, C stored, forgetting B leaves A, C
// and a count of 2. A texture that is not in the list changes nothing.
void ForgetClear(const TextureD3D* depth) {
    int kept = 0;
    for (int i = 0; i < g_clearDepthStencilCount; ++i) {
        if (g_clearDepthStencil[i] != depth) g_clearDepthStencil[kept++] = g_clearDepthStencil[i];
    }
    g_clearDepthStencilCount = kept;
}

void NoteClear(const TextureD3D* depth) {
    // Removing the texture first prevents a duplicate and makes it the newest entry when it is
    // added again.
    ForgetClear(depth);
    if (g_clearDepthStencilCount == kClearDepthStencilSlots) {
        // The list is full, so the oldest entry, at index 0, is dropped. The cost is at most one
        // redundant clear of that texture later. Source and destination overlap, which is why this
        // is memmove.
        std::memmove(g_clearDepthStencil, g_clearDepthStencil + 1,
                     sizeof(g_clearDepthStencil[0]) * (kClearDepthStencilSlots - 1));
        --g_clearDepthStencilCount;
    }
    g_clearDepthStencil[g_clearDepthStencilCount++] = depth;
}

// The part of a width × height rectangle at (x, y) that lies on a texture of the given size.
struct ClippedRect {
    int sourceX, sourceY;       // where the copy starts inside the texture
    int startColumn, startRow;  // where it lands inside the caller's rectangle
    int columns, rows;
};

// Cuts the left and top edges first, then the right and bottom. For x = -3, width = 10 and a
// texture 5 wide, startColumn is 3, sourceX is 0, and the 7 remaining columns are limited to 5.
// Returns false when nothing overlaps, and the fields are then not fit for a copy.
bool Clip(int x, int y, int width, int height, int textureWidth, int textureHeight, ClippedRect* r) {
    r->startColumn = x < 0 ? -x : 0;
    r->startRow = y < 0 ? -y : 0;
    r->columns = x < 0 ? width + x : width;
    r->rows = y < 0 ? height + y : height;
    r->sourceX = x < 0 ? 0 : x;
    r->sourceY = y < 0 ? 0 : y;
    if (r->columns > textureWidth - r->sourceX) r->columns = textureWidth - r->sourceX;
    if (r->rows > textureHeight - r->sourceY) r->rows = textureHeight - r->sourceY;
    return r->columns > 0 && r->rows > 0;
}

}  // namespace

void GR_D3D_SetViewport(int x, int y, int width, int height) {
    g_viewport[0] = x;
    g_viewport[1] = y;
    g_viewport[2] = width;
    g_viewport[3] = height;
    if (!g_D3DDisplay.hasDevice) return;
    host::gpu::SetViewport(x, y, width, height);
    // The scissor follows the viewport exactly; a partial clear relies on this when it asks to be
    // kept within the scissor.
    host::gpu::SetScissor(x, y, width, height);
}

void GR_D3D_GetViewport(int* x, int* y, int* width, int* height) {
    *x = g_viewport[0];
    *y = g_viewport[1];
    *width = g_viewport[2];
    *height = g_viewport[3];
}

void GR_D3D_Clear(uint32_t colour, float depth, int stencil, uint32_t flags) {
    if (!g_D3DDisplay.hasDevice || flags == 0) return;
    VertexBuilder_Flush();
    const RenderTargetLevel& level = GR_D3D_CurrentRenderTargets();
    TextureD3D* first = nullptr;
    for (TextureD3D* t : level.colour) {
        if (!t) continue;
        // The gpu block is looked at only after the texture has been prepared, and it is still
        // checked for null. The first colour target with a texture supplies the size for the
        // viewport comparison.
        GR_D3D_PrepareTexture(t, false, -1);
        if (t->gpu && t->gpu->texture && !first) first = t;
    }
    bool hasDepth = false;
    if (TextureD3D* d = level.depthSource) {
        GR_D3D_PrepareTexture(d, false, -1);
        hasDepth = d->gpu && d->gpu->texture && host::gpu::Describe(d->gpu->texture).depthStencil;
    }
    int targetWidth = 0, targetHeight = 0;
    if (first) {
        targetWidth = first->width;
        targetHeight = first->height;
    } else {
        host::gpu::GetBackBufferSize(&targetWidth, &targetHeight);
        // Without a usable colour texture the size comes from the back buffer, and the bound depth
        // texture is left out of the clear.
        hasDepth = false;
    }

    host::gpu::ClearRequest request;
    request.colour = (flags & 1) != 0;
    // Red is the lowest byte, so 0xFF0000FF gives red 1, green 0, blue 0, alpha 1.
    for (int c = 0; c < 4; ++c) request.rgba[c] = static_cast<float>((colour >> (8 * c)) & 0xFF) / 255.0f;
    bool fullViewport =
        g_viewport[0] == 0 && g_viewport[1] == 0 && g_viewport[2] == targetWidth && g_viewport[3] == targetHeight;
    GR_D3D_SaveRenderStates();
    if (fullViewport) {
        // A whole clear sets depth to 1 and stencil to 0 whatever the arguments say. That fixed
        // pair is what an entry in the clear list stands for, so changing either value here would
        // make the list wrong.
        request.depth = request.stencil = (flags & 2) && hasDepth;
        request.depthValue = 1.0f;
        request.stencilValue = 0;
        request.withinScissor = false;
    } else {
        // A smaller viewport: only its rectangle is filled, depth with the given value; stencil
        // is left as it is.
        request.depth = (flags & 2) && hasDepth;
        request.depthValue = depth;
        request.withinScissor = true;
    }
    (void)stencil;
    if (request.depth) {
        const bool whole = fullViewport && request.depthValue == 1.0f;
        if (whole && KnownClear(level.depthSource)) {
            // Depth 1 and stencil 0 everywhere already: only the colour (if asked for) is left.
            request.depth = request.stencil = false;
        } else if (whole) {
            NoteClear(level.depthSource);
        } else {
            // A partial clear may leave different values inside and outside its rectangle, so the
            // texture can no longer count as uniformly clear.
            ForgetClear(level.depthSource);
        }
    }
    if (request.colour || request.depth || request.stencil) host::gpu::Clear(request);
    GR_D3D_RestoreRenderStates();
}

bool GR_D3D_DepthStencilIsClear() {
    const TextureD3D* depth = GR_D3D_CurrentRenderTargets().depthSource;
    return depth && KnownClear(depth);
}

// Setting the count to 0 is enough to forget everything, since the pointers left in the array are
// never read beyond the count.
void GR_D3D_NoteDepthStencilDraw() { g_clearDepthStencilCount = 0; }

void GR_D3D_ForgetClearDepthStencil() { g_clearDepthStencilCount = 0; }

void GR_D3D_ForgetClearDepthStencilOf(const TextureD3D* texture) { ForgetClear(texture); }

// Also returns null without a device, for a width or height below 1, and when the texture has no
// GPU object after preparation. The block always has the full requested size, even when only part
// of it overlaps the texture.
uint8_t* GR_D3D_ReadTexturePixels(TextureD3D* texture, int x, int y, int width, int height) {
    VertexBuilder_Flush();
    if (!texture || !g_D3DDisplay.hasDevice || width < 1 || height < 1) return nullptr;
    ClippedRect r;
    if (!Clip(x, y, width, height, texture->width, texture->height, &r)) return nullptr;
    GR_D3D_PrepareTexture(texture, true, -1);
    if (!texture->gpu || !texture->gpu->texture) return nullptr;
    auto* pixels = static_cast<uint8_t*>(Mem_Alloc(static_cast<size_t>(width) * height * 4));
    std::memset(pixels, 0, static_cast<size_t>(width) * height * 4);
    // Skips the rows and columns that fall outside the texture. With width 10, startRow 2 and
    // startColumn 3 the copy lands at pixel 23, byte 92. The row pitch stays width * 4, because
    // the buffer is laid out for the unclipped rectangle.
    uint8_t* at = pixels + (static_cast<size_t>(r.startRow) * width + r.startColumn) * 4;
    host::gpu::ReadTexture(texture->gpu->texture, r.sourceX, r.sourceY, r.columns, r.rows, at, width * 4);
    GR_D3D_CheckResult(host::gpu::TakeError(), "GR_D3D_Context->Map", __FILE__, __LINE__);
    return pixels;
}

uint8_t* GR_D3D_GetTexturePixels(TextureD3D* texture, int x, int y, int width, int height) {
    return GR_D3D_ReadTexturePixels(texture, x, y, width, height);
}

// The two screen size arguments are ignored. Width and height are read through their pointers but
// not written back, so a clipped read still describes the full requested block.
uint8_t* GR_D3D_ReadScreenPixels(int, int, int x, int y, int* width, int* height) {
    VertexBuilder_Flush();
    return GR_D3D_ReadTexturePixels(g_ScreenTexture, x, y, *width, *height);
}

void GR_D3D_WriteTexturePixels(const uint8_t* pixels, TextureD3D* texture, int x, int y, int width, int height) {
    VertexBuilder_Flush();
    if (!pixels || !texture || !g_D3DDisplay.hasDevice || width < 1 || height < 1) return;
    ClippedRect r;
    if (!Clip(x, y, width, height, texture->width, texture->height, &r)) return;
    GR_D3D_PrepareTexture(texture, true, -1);
    if (!texture->gpu || !texture->gpu->texture) return;
    // Mirrors the read: the source pointer moves past the clipped rows and columns while the pitch
    // remains that of the caller's whole rectangle.
    const uint8_t* from = pixels + (static_cast<size_t>(r.startRow) * width + r.startColumn) * 4;
    host::gpu::UploadTexture(texture->gpu->texture, 0, r.sourceX, r.sourceY, r.columns, r.rows, from, width * 4);
}
