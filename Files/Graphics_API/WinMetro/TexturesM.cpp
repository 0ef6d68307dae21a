/*
 * Keeps textures as CPU records in one linked list and makes, refits and releases their GPU side
 * on demand. GR_D3D_CreateTexture only fills in and links a record; GR_D3D_PrepareTexture has
 * SetupD3DTexture build the GPU block at first use, and again when the requested mip mode no
 * longer fits. A sized record without pixel memory is a render target, and SetupD3DTexture tells
 * the two kinds apart by that alone. Creation rounds sizes against g_maxTextureSide, so
 * GR_D3D_SetMaxTextureSize has to run before textures that depend on the device's limit are made.
 */
#include "Files/Graphics_API/WinMetro/TexturesM.h"

#include <cstring>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Graphics_API/WinMetro/Graphics_DisplayM.h"
#include "Files/Graphics_API/WinMetro/RenderTargetsM.h"
#include "Platform/MemoryManager.h"
#include "host/gpu/Gpu.h"

TextureD3D* g_TextureList = nullptr;
TextureD3D* g_WhiteTexture = nullptr;
TextureD3D* g_ScreenTexture = nullptr;

namespace {

int g_maxTextureSide = 2048;
constexpr int kLargestAllowedSide = 16384;

host::gpu::PixelFormat HostFormat(int format) {
    using host::gpu::PixelFormat;
    switch (format) {
        case 1: case 2: return PixelFormat::BC1;
        case 3: case 4: return PixelFormat::BC2;
        case 5: return PixelFormat::BC3;
        case 6: return PixelFormat::RGBA8;
        case 9: return PixelFormat::R16F;
        case 10: return PixelFormat::R32F;
        case 11: return PixelFormat::RGB565;
        default: return PixelFormat::Unknown;
    }
}

// Mode 1 asks for mips, mode 2 only for marked records, and other values, -1 included, give a
// single level. A 64 × 16 texture has 7 levels (64, 32, 16, 8, 4, 2, 1 on the longer side); a
// mipLimit of 3 cuts that to 4, the base and three more, while 0 sets no cap.
int MipLevelsFor(const TextureD3D* t, bool mayHaveMips, int mipMode) {
    bool wanted = mipMode == 1 || (mipMode == 2 && (t->flags & TextureFlag_MipMarked));
    if (!mayHaveMips || !wanted) return 1;
    int levels = 1;
    for (int side = t->width > t->height ? t->width : t->height; side > 1; side /= 2) ++levels;
    if (t->mipLimit > 0 && levels > t->mipLimit + 1) levels = t->mipLimit + 1;
    return levels;
}

// The next mip level: 2 × 2 averages while both sides are above 1, then averages of two
// neighbours along the remaining side; every average is truncated.
std::vector<uint8_t> HalveLevel(const uint8_t* src, int w, int h, int* outW, int* outH) {
    // An odd side rounds down, so the last column or row is left out: a width of 5 gives 2, read
    // from columns 0 to 3. One side must be above 1 on entry, since the last branch below reads a
    // second row.
    int nw = w / 2 > 0 ? w / 2 : 1, nh = h / 2 > 0 ? h / 2 : 1;
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
        for (int x = 0; x < nw; ++x) {
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) { return src[(static_cast<size_t>(py) * w + px) * 4 + c]; };
                int sum;
                if (w > 1 && h > 1) {
                    sum = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
                } else if (w > 1) {
                    sum = (at(2 * x, 0) + at(2 * x + 1, 0)) / 2;
                } else {
                    sum = (at(0, 2 * y) + at(0, 2 * y + 1)) / 2;
                }
                out[(static_cast<size_t>(y) * nw + x) * 4 + c] = static_cast<uint8_t>(sum);
            }
        }
    }
    *outW = nw;
    *outH = nh;
    return out;
}

// Tells whether the existing block can serve the mode. A block that cannot have mips is accepted
// by modes 1 and 2, because rebuilding it would not add them; mode 0, and mode 2 on an unmarked
// record, refuse a block that has mips.
bool BlockFitsMode(const TextureD3D* t, int mipMode) {
    const TextureGPUBlock* b = t->gpu;
    bool hasMips = (b->flags & TextureGPU_MipsBuilt) != 0;
    switch (mipMode) {
        case 0: return !hasMips;
        case 1: return !((b->flags & TextureGPU_MayHaveMips) && !hasMips);
        case 2: return (t->flags & TextureFlag_MipMarked) ? hasMips || !(b->flags & TextureGPU_MayHaveMips) : !hasMips;
        default: return true;
    }
}

void Unlink(TextureD3D* texture) {
    // Walks the links themselves and not the records, so the head needs no case of its own. A
    // record that is not listed changes nothing.
    for (TextureD3D** link = &g_TextureList; *link; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            return;
        }
    }
}

}  // namespace

int GR_D3D_GetMaxTextureSize() { return g_maxTextureSide; }

// The largest side follows the device; a GL device reports its own limit, kept within the
// largest side any device is allowed.
void GR_D3D_SetMaxTextureSize() {
    int side = host::gpu::HasDevice() ? host::gpu::Info().maxTextureSize : 2048;
    // A reported limit below 1 falls back to 2048, the value also used without a device.
    g_maxTextureSide = side > kLargestAllowedSide ? kLargestAllowedSide : (side < 1 ? 2048 : side);
}

// Rounds up to a power of two and stops growing once the limit is reached: with a limit of 2048,
// 300 becomes 512 and 5000 becomes 2048. Sizes of 1 or less give 1.
int GR_D3D_RoundTextureSize(int size) {
    int rounded = 1;
    while (rounded < size && rounded < g_maxTextureSide) rounded *= 2;
    return rounded;
}

TextureD3D* GR_D3D_CreateTexture(int width, int height, int mipLimit, uint32_t createFlags, int format) {
    auto* t = new TextureD3D;
    t->format = format;
    // With a zero side the record is still listed, but it keeps size 0, no pixels and none of the
    // create flags.
    if (width != 0 && height != 0) {
        bool renderTarget = (createFlags & TextureCreate_RenderTarget) != 0;
        // Render targets keep the exact size asked for and have no mip limit; other textures are
        // rounded, so the caller must read the real size back from the record.
        if (renderTarget) {
            mipLimit = 0;
        } else {
            width = GR_D3D_RoundTextureSize(width);
            height = GR_D3D_RoundTextureSize(height);
        }
        t->width = width;
        t->height = height;
        t->mipLimit = mipLimit;
        if (!renderTarget) {
            // Four bytes are reserved for each pixel whatever the format.
            t->pixels = static_cast<uint8_t*>(Mem_Alloc(static_cast<size_t>(width) * height * 4 + 16));
        } else if (createFlags & TextureCreate_Depth) {
            t->flags |= TextureFlag_DepthWanted | TextureFlag_DepthWanted2;
        }
        if (createFlags & TextureCreate_MipMarked) t->flags |= TextureFlag_MipMarked;
        if (createFlags & TextureCreate_KeepOnFlushAll) t->flags |= TextureFlag_KeepOnFlushAll;
    }
    t->next = g_TextureList;
    g_TextureList = t;
    return t;
}

// Builds a new block and stores it over t->gpu without releasing an old one, so the record must
// have none on entry. GR_D3D_PrepareTexture frees the old block first for this reason.
void SetupD3DTexture(TextureD3D* t, int mipMode) {
    if (!t || !host::gpu::HasDevice()) return;
    const uint8_t* pixels = t->pixels;
    int w = t->width, h = t->height;
    if (w > kLargestAllowedSide || h > kLargestAllowedSide) {
        GR_D3D_ShowMessage(
            "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the maximum "
            "allowable dimension (%d)\n",
            w, h, kLargestAllowedSide);
        return;
    }
    host::gpu::TextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.format = HostFormat(t->format);
    auto* block = new TextureGPUBlock;
    // HalveLevel averages four separate bytes per pixel, so other pixel sizes and render targets
    // get no mip chain.
    bool mayHaveMips = pixels && host::gpu::BytesPerPixel(desc.format) == 4;
    if (mayHaveMips) block->flags |= TextureGPU_MayHaveMips;
    block->levels = MipLevelsFor(t, mayHaveMips, mipMode);
    desc.levels = block->levels;
    if (!pixels) {
        desc.renderTarget = true;
        desc.depthStencil = (t->flags & TextureFlag_DepthWanted) != 0;
        int samples = g_D3DDisplay.multisampleCount;
        // A sample count above the device's maximum is passed over, and the target is then made
        // without multisampling.
        if (samples > 0 && samples <= host::gpu::Info().maxSamples) {
            desc.samples = samples;
            block->flags |= TextureGPU_Multisampled;
        }
    }
    block->texture = host::gpu::CreateTexture(desc);
    GR_D3D_CheckResult(host::gpu::TakeError(), "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
    if (block->texture && pixels) {
        int bpp = host::gpu::BytesPerPixel(desc.format);
        host::gpu::UploadTexture(block->texture, 0, 0, 0, w, h, pixels, w * bpp);
        if (block->levels > 1) {
            std::vector<uint8_t> level(pixels, pixels + static_cast<size_t>(w) * h * 4);
            int lw = w, lh = h;
            // Stops at 1 × 1 even if levels remain, because HalveLevel cannot shrink that further.
            // Each level is made from the one before it, not from the base.
            for (int i = 1; i < block->levels && (lw > 1 || lh > 1); ++i) {
                level = HalveLevel(level.data(), lw, lh, &lw, &lh);
                host::gpu::UploadTexture(block->texture, i, 0, 0, lw, lh, level.data(), lw * 4);
            }
            block->flags |= TextureGPU_MipsBuilt;
        }
    }
    t->gpu = block;
    t->flags |= TextureFlag_GPUExists;
}

// Call before the texture is used. A mipMode of -1 accepts whatever block exists, so it never
// causes a rebuild.
void GR_D3D_PrepareTexture(TextureD3D* t, bool resolve, int mipMode) {
    if (!t || !host::gpu::HasDevice()) return;
    if (!t->gpu) {
        SetupD3DTexture(t, mipMode);
    } else if (mipMode != -1 && !BlockFitsMode(t, mipMode)) {
        GR_D3D_FreeGPUObjects(t);
        SetupD3DTexture(t, mipMode);
    }
    // Read only now, since a rebuild deletes the old block. It can still be null when
    // SetupD3DTexture turned the size down.
    TextureGPUBlock* b = t->gpu;
    if (resolve && b && (b->flags & TextureGPU_Multisampled) && (b->flags & TextureGPU_MultisampleChanged)) {
        host::gpu::ResolveTexture(b->texture);
        // Cleared so that the next call does not resolve again until the flag is set anew.
        b->flags &= ~TextureGPU_MultisampleChanged;
    }
}

// The record and its pixel memory stay, so an ordinary texture can be rebuilt from them; a render
// target has no such copy of its content. A second call does nothing.
void GR_D3D_FreeGPUObjects(TextureD3D* t) {
    if (!t || !t->gpu) return;
    t->flags &= ~TextureFlag_GPUExists;
    host::gpu::ReleaseTexture(t->gpu->texture);
    delete t->gpu;
    t->gpu = nullptr;
}

void GR_D3D_FreeAllGPUObjects() {
    for (TextureD3D* t = g_TextureList; t; t = t->next) GR_D3D_FreeGPUObjects(t);
}

void GR_D3D_FreeTexture(TextureD3D* t) {
    if (!t) return;
    // A texture still set as a target is refused and stays fully alive. The screen texture is
    // exempt and is taken off the targets below.
    if (t != g_ScreenTexture && GR_D3D_IsRenderTargetAnyLevel(t)) {
        Error_Report("Cannot free this surface - call surface_reset_target before calling surface_free\n", false);
        return;
    }
    GR_D3D_RemoveFromRenderTargets(t);
    // The record leaves the targets and the stages before its memory goes, so neither is left
    // holding a deleted record.
    for (int stage = 0; stage < 8; ++stage) {
        if (GR_D3D_GetBoundTexture(stage) == t) GR_D3D_SetTexture(stage, nullptr);
    }
    GR_D3D_FreeGPUObjects(t);
    Mem_Free(t->pixels);
    Unlink(t);
    // The shared pointers are cleared here as well, so freeing a default texture directly leaves
    // no stale global.
    if (t == g_WhiteTexture) g_WhiteTexture = nullptr;
    if (t == g_ScreenTexture) g_ScreenTexture = nullptr;
    delete t;
}

void GR_D3D_CreateDefaultTextures() {
    GR_D3D_FreeDefaultTextures();
    int side = 16 < g_maxTextureSide ? 16 : g_maxTextureSide;
    g_WhiteTexture = GR_D3D_CreateTexture(side, side, 1, 0, 6);
    // Every byte at 0xFF is opaque white in RGBA8. The pixels only reach the GPU when the texture
    // is first prepared.
    std::memset(g_WhiteTexture->pixels, 0xFF, static_cast<size_t>(side) * side * 4);
    GR_D3D_RecreateScreenTexture();
}

void GR_D3D_FreeDefaultTextures() {
    if (g_WhiteTexture) GR_D3D_FreeTexture(g_WhiteTexture);
    if (g_ScreenTexture) GR_D3D_FreeTexture(g_ScreenTexture);
    g_WhiteTexture = nullptr;
    g_ScreenTexture = nullptr;
}

void GR_D3D_RecreateScreenTexture() {
    if (g_ScreenTexture) GR_D3D_FreeTexture(g_ScreenTexture);
    // A window side of 0 is raised to 1, because GR_D3D_CreateTexture gives a record with a zero
    // side no size at all.
    int w = g_D3DDisplay.windowWidth > 1 ? g_D3DDisplay.windowWidth : 1;
    int h = g_D3DDisplay.windowHeight > 1 ? g_D3DDisplay.windowHeight : 1;
    // 0x42 is TextureCreate_RenderTarget (2) plus TextureCreate_KeepOnFlushAll (0x40), so the
    // window size is not rounded.
    g_ScreenTexture = GR_D3D_CreateTexture(w, h, 1, 0x42, 6);
    SetupD3DTexture(g_ScreenTexture, -1);
}
