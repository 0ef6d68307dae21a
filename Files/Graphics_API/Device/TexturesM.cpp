/*
 * Keeps the list of texture records and builds, refreshes and drops the GPU texture behind each. A
 * record outlives its GPU block: its pixels come from its own memory or from an encoded source
 * block, so the block can be freed and built again later, while a record with neither is a render
 * target. Creating a record normally makes no GPU texture; GR_D3D_PrepareTexture or
 * GR_D3D_CreateDeviceTexture does that through SetupD3DTexture when it is needed. Freeing goes the
 * other way: uses of the record are undone first, then the GPU block, the memory and the record
 * go.
 */
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Graphics_API/Device/EmbeddedImages.h"
#include "Files/Graphics_API/Device/RenderStates.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Image/BitmapTexture.h"
#include "Files/Image/Image.h"
#include "Files/Image/ImageLimits.h"
#include "Platform/MemoryManager.h"
#include "host/gpu/Gpu.h"

// Newest record first. Every record made by GR_D3D_CreateTexture stays linked here until
// GR_D3D_FreeTexture removes it.
TextureD3D* g_TextureList = nullptr;
TextureD3D* g_WhiteTexture = nullptr;
TextureD3D* g_ScreenTexture = nullptr;
// At 0 nothing is printed when GPU textures come and go; at 1 only textures that belong to a group
// are, and from 2 on the others too.
int g_TextureDebugLevel = 0;
// May stay null, in which case no texture counts as belonging to a group.
bool (*g_TextureGroupOf)(int textureId, const char** name) = nullptr;

namespace {

// Holds 2048 until GR_D3D_SetMaxTextureSize has asked the device.
int g_maxTextureSide = 2048;
constexpr int kLargestAllowedSide = 16384;
const uint8_t* g_gameDataBegin = nullptr;
size_t g_gameDataSize = 0;

// Assembled byte by byte, so the block needs no alignment and the host's byte order does not
// matter.
uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// PNG stores its chunk lengths with the high byte first: 00 00 00 0D reads as 13.
uint32_t LoadBE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

bool IsRawBlock(const uint8_t* block, size_t size) { return size >= 4 && LoadLE32(block) == kRawBlockMagic; }

bool IsPNGBlock(const uint8_t* block, size_t size) {
    return size >= 4 && block[0] == 0x89 && block[1] == 'P' && block[2] == 'N' && block[3] == 'G';
}

// Where the pixels of a record's GPU texture come from.
struct TextureSource {
    // Null while failed is false means there is nothing to upload, which SetupD3DTexture takes as
    // a render target.
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int format = 0;
    bool decodedPNG = false;  // the decoder holds the pixels until Image_ReleasePNG
    bool failed = false;
};

// A record without a source block uses its own pixels, even when those are null. With a block, the
// width and height come from the block or the decoder and not from the record.
TextureSource ResolveSource(const TextureD3D* t) {
    TextureSource s;
    s.format = t->format;
    if (!t->source) {
        s.pixels = t->pixels;
        s.width = t->width;
        s.height = t->height;
        return s;
    }
    // Measuring first makes sure that sourceSize covers the header and all pixels before either is
    // used. The pixels are then read in place, so the block has to outlive the upload.
    if (IsRawBlock(t->source, t->sourceSize) && Texture_MeasureBlock(t->source, t->sourceSize) != 0) {
        s.width = static_cast<int>(LoadLE32(t->source + 4));
        s.height = static_cast<int>(LoadLE32(t->source + 8));
        s.pixels = t->source + kRawBlockHeader;
        return s;
    }
    if (IsPNGBlock(t->source, t->sourceSize)) {
        s.pixels = Image_DecodePNG(t->source, static_cast<int>(t->sourceSize), &s.width, &s.height,
                                   (t->flags & TextureFlag_NoDownscale) == 0);
        s.decodedPNG = true;
        s.failed = s.pixels == nullptr;
        return s;
    }
    // Neither kind of block was recognised, so the caller must not mistake the null pixels for a
    // render target.
    s.failed = true;
    return s;
}

void PrintTextureLine(const TextureD3D* t, const char* what) {
    if (!t || t->textureId == -1) return;
    const char* groupName = nullptr;
    if (g_TextureGroupOf && g_TextureGroupOf(t->textureId, &groupName)) {
        ReleaseConsole->Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what,
                               groupName ? groupName : "", t->textureId, t->width, t->height);
    } else if (g_TextureDebugLevel >= 2) {
        ReleaseConsole->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, t->textureId,
                               t->width, t->height);
    }
}

// Formats not listed, 0 included, map to Unknown. Only 6 gives the four 8-bit channels that the
// mip code works on.
host::gpu::PixelFormat HostFormat(int format) {
    using host::gpu::PixelFormat;
    switch (format) {
        case 1:
        case 2: return PixelFormat::BC1;
        case 3:
        case 4: return PixelFormat::BC2;
        case 5: return PixelFormat::BC3;
        case 6: return PixelFormat::RGBA8;
        case 9: return PixelFormat::R16F;
        case 10: return PixelFormat::R32F;
        case 11: return PixelFormat::RGB565;
        default: return PixelFormat::Unknown;
    }
}

// Mode 1 asks for mips on any texture that may have them and mode 2 only on marked ones; other
// modes, -1 included, give a single level.
int MipLevelsFor(const TextureD3D* t, bool mayHaveMips, int mipMode) {
    bool wanted = mipMode == 1 || (mipMode == 2 && (t->flags & TextureFlag_MipMarked));
    if (!mayHaveMips || !wanted) return 1;
    int levels = 1;
    // Counts halvings of the longer side: 16 × 4 goes 16, 8, 4, 2, 1 and gives 5 levels.
    for (int side = t->width > t->height ? t->width : t->height; side > 1; side /= 2) ++levels;
    // The limit counts levels below the full-size one, so 1 allows two levels in all; 0 means no
    // limit.
    if (t->mipLimit > 0 && levels > t->mipLimit + 1) levels = t->mipLimit + 1;
    return levels;
}

// The next mip level: 2 × 2 averages while both sides are above 1, then averages of two
// neighbours along the remaining side; every average is truncated.
std::vector<uint8_t> HalveLevel(const uint8_t* src, int w, int h, int* outW, int* outH) {
    // An odd side rounds down, so a width of 5 gives 2 and the last column is not sampled. At
    // least one side must be above 1, as the one-sided branches read a second neighbour; the loop
    // in SetupD3DTexture sees to that.
    int nw = w / 2 > 0 ? w / 2 : 1, nh = h / 2 > 0 ? h / 2 : 1;
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
        for (int x = 0; x < nw; ++x) {
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) { return src[(static_cast<size_t>(py) * w + px) * 4 + c]; };
                int sum;
                if (w > 1 && h > 1) {
                    sum =
                        (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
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

// Tells whether the existing block can serve the mip mode or has to be built again; t->gpu must
// not be null. A block that cannot have mips, such as a render target's, fits every mode, so a
// mode change never discards what was drawn into it.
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

// Walks the links rather than the records, so removing the head needs no special case. A record
// that is not in the list changes nothing.
void Unlink(TextureD3D* texture) {
    for (TextureD3D** link = &g_TextureList; *link; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            return;
        }
    }
}

// The sprite code keeps frames in a texture's pixel memory and hands the whole store over when it
// changes: the store (when it is not the record's own memory) is copied in and, while the texture
// has GPU objects, uploaded.
void UploadPixelStore(void* deviceTexture, const uint32_t* pixels, int rowPitch, int) {
    auto* t = static_cast<TextureD3D*>(deviceTexture);
    if (!t || !t->pixels || !pixels || rowPitch <= 0) return;
    const auto* from = reinterpret_cast<const uint8_t*>(pixels);
    // When the store is the record's own memory the pixels are already in place, and only the
    // upload remains.
    if (from != t->pixels) {
        // The shorter of the two rows is copied, so neither side is overrun: a record 64 wide has
        // rows of 256 bytes, and a pitch of 200 copies 200 of them.
        size_t row = std::min(static_cast<size_t>(rowPitch), static_cast<size_t>(t->width) * 4);
        for (int y = 0; y < t->height; ++y) {
            std::memcpy(t->pixels + static_cast<size_t>(y) * t->width * 4, from + static_cast<size_t>(y) * rowPitch,
                        row);
        }
    }
    // Without a GPU texture this uploads nothing; the pixels stay in the record and go up when
    // SetupD3DTexture builds one.
    GR_D3D_UpdateTextureRect(t, 0, 0, t->width, t->height);
}

// The constant exists for its initialiser, which installs the upload hook before main runs.
const bool kPixelStoreUploadInstalled = (g_TextureDeviceUpload = UploadPixelStore, true);

}  // namespace

int GR_D3D_GetMaxTextureSize() { return g_maxTextureSide; }

// The largest side follows the device; a GL device reports its own limit, kept within the
// largest side any device is allowed.
void GR_D3D_SetMaxTextureSize() {
    int side = host::gpu::HasDevice() ? host::gpu::Info().maxTextureSize : 2048;
    // A reported 32768 is cut to 16384, and a limit below 1 is replaced by 2048.
    g_maxTextureSide = side > kLargestAllowedSide ? kLargestAllowedSide : (side < 1 ? 2048 : side);
    Image_SetDeviceMaxSide(host::gpu::HasDevice() ? g_maxTextureSide : 0);
}

// Gives the next power of two, so 100 becomes 128 and 128 stays. Zero and negative sizes give 1,
// and with a limit of 2048 a size of 3000 stops at 2048.
int GR_D3D_RoundTextureSize(int size) {
    int rounded = 1;
    while (rounded < size && rounded < g_maxTextureSide) rounded *= 2;
    return rounded;
}

// The record may come out larger than asked for, since ordinary textures are rounded up to powers
// of two; read the size back from it. Render targets keep their exact size and get no pixel
// memory, which is how they are told apart later.
TextureD3D* GR_D3D_CreateTexture(int width, int height, int mipLimit, uint32_t createFlags, int format) {
    auto* t = new TextureD3D;
    t->format = format;
    // A zero side gives a bare record with only its format set. GR_D3D_CreateTextureFromData
    // relies on this and fills in the size and source itself.
    if (width != 0 && height != 0) {
        bool renderTarget = (createFlags & TextureCreate_RenderTarget) != 0;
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

// Builds the GPU block from whatever ResolveSource finds. The record must have no block yet,
// because t->gpu is overwritten without releasing the old one; GR_D3D_PrepareTexture frees it
// first. On failure, or without a device, the record is left unchanged.
void SetupD3DTexture(TextureD3D* t, int mipMode) {
    if (!t || !host::gpu::HasDevice()) return;
    TextureSource source = ResolveSource(t);
    if (source.failed) {
        if (source.decodedPNG) Image_ReleasePNG();
        return;
    }
    const uint8_t* pixels = source.pixels;
    int w = source.width, h = source.height;
    if (w > kLargestAllowedSide || h > kLargestAllowedSide) {
        GR_D3D_ShowMessage(
            "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the maximum "
            "allowable dimension (%d)\n",
            w, h, kLargestAllowedSide);
        if (source.decodedPNG) Image_ReleasePNG();
        return;
    }
    host::gpu::TextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.format = HostFormat(source.format);
    auto* block = new TextureGPUBlock;
    // HalveLevel averages four bytes per pixel, so compressed and 16-bit formats stay at one
    // level.
    bool mayHaveMips = pixels && host::gpu::BytesPerPixel(desc.format) == 4;
    if (mayHaveMips) block->flags |= TextureGPU_MayHaveMips;
    TextureD3D sized = *t;  // the mip count follows the size of the pixels actually uploaded
    sized.width = w;
    sized.height = h;
    block->levels = MipLevelsFor(&sized, mayHaveMips, mipMode);
    desc.levels = block->levels;
    // No pixels and no failure: this is a render target.
    if (!pixels) {
        desc.renderTarget = true;
        desc.depthStencil = (t->flags & TextureFlag_DepthWanted) != 0;
        int samples = g_D3DDisplay.multisampleCount;
        // A sample count the device cannot offer is dropped altogether, not lowered, and the
        // target becomes single-sampled.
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
            // Each level is made from the one before, so an 8 × 2 image goes 4 × 1, 2 × 1, 1 × 1.
            // Stopping at 1 × 1 keeps HalveLevel from being asked to halve a single pixel.
            for (int i = 1; i < block->levels && (lw > 1 || lh > 1); ++i) {
                // The old level is still alive while it is read; the result replaces it only after
                // the call returns, when lw and lh already hold the new size.
                level = HalveLevel(level.data(), lw, lh, &lw, &lh);
                host::gpu::UploadTexture(block->texture, i, 0, 0, lw, lh, level.data(), lw * 4);
            }
            block->flags |= TextureGPU_MipsBuilt;
        }
    }
    // The block is attached even if the device gave no texture, so code that needs the texture has
    // to test t->gpu->texture as well.
    t->gpu = block;
    // The decoder owns these pixels, so they are let go only after the upload and the mip levels
    // are finished.
    if (source.decodedPNG) Image_ReleasePNG();
    if (!(t->flags & TextureFlag_GPUExists)) {
        t->flags |= TextureFlag_GPUExists;
        if (g_TextureDebugLevel != 0) GR_D3D_PrintTextureUnpacked(t);
    }
}

// Makes sure the texture has a GPU block that suits mipMode before it is used. Mode -1 accepts
// whatever block exists, and builds one without mips if there is none.
void GR_D3D_PrepareTexture(TextureD3D* t, bool resolve, int mipMode) {
    if (!t || !host::gpu::HasDevice()) return;
    if (!t->gpu) {
        SetupD3DTexture(t, mipMode);
    } else if (mipMode != -1 && !BlockFitsMode(t, mipMode)) {
        GR_D3D_FreeGPUObjects(t);
        SetupD3DTexture(t, mipMode);
    }
    TextureGPUBlock* b = t->gpu;
    // Resolves only if the samples changed since the last resolve; clearing the flag keeps
    // repeated use of an unchanged target from resolving again.
    if (resolve && b && (b->flags & TextureGPU_Multisampled) && (b->flags & TextureGPU_MultisampleChanged)) {
        host::gpu::ResolveTexture(b->texture);
        b->flags &= ~TextureGPU_MultisampleChanged;
    }
}

// Without a device this succeeds without creating anything; with one, success means that a GPU
// texture really exists.
bool GR_D3D_CreateDeviceTexture(TextureD3D* t) {
    if (!t) return false;
    if (!host::gpu::HasDevice()) return true;
    if (!t->gpu) SetupD3DTexture(t, -1);
    return t->gpu && t->gpu->texture;
}

// Drops only the GPU side. The record, its pixels and its source stay, so the texture can be built
// again, but anything drawn into a render target is lost.
void GR_D3D_FreeGPUObjects(TextureD3D* t) {
    if (!t || !t->gpu) return;
    GR_D3D_ForgetClearDepthStencilOf(t);
    if (t->flags & TextureFlag_GPUExists) {
        t->flags &= ~TextureFlag_GPUExists;
        if (g_TextureDebugLevel != 0) GR_D3D_PrintTextureFlushed(t);
    }
    host::gpu::ReleaseTexture(t->gpu->texture);
    delete t->gpu;
    t->gpu = nullptr;
}

// A stage still holding the record would keep a GPU texture that no longer exists, so stages that
// hold it go back to the white texture, as when the record is freed.
void GR_D3D_FlushTexture(TextureD3D* t) {
    if (!t) return;
    VertexBuilder_ForgetTexture(t);
    GR_D3D_RemoveFromRenderTargets(t);
    for (int stage = 0; stage < 8; ++stage) {
        if (GR_D3D_GetBoundTexture(stage) == t) GR_D3D_SetTexture(stage, nullptr);
    }
    GR_D3D_FreeGPUObjects(t);
}

// Builds for the mip mode currently set on stage 0, so a draw that uses the same mode finds the
// block ready.
void GR_D3D_PrefetchTexture(TextureD3D* t) {
    if (!t) return;
    GR_D3D_PrepareTexture(t, true, static_cast<int>(StateManager_GetSamplerState(0, SS_MipEnable)));
}

// Returns false only if the record has no pixel memory. Having no GPU texture, or a rectangle
// wholly outside the texture, counts as success with nothing to upload.
bool GR_D3D_UpdateTextureRect(TextureD3D* t, int x, int y, int width, int height) {
    if (!t || !t->pixels) return false;
    if (!t->gpu || !t->gpu->texture) return true;
    int left = x > 0 ? x : 0, top = y > 0 ? y : 0;
    // Summed in 64 bits so that a large position plus size cannot overflow. With x -4 and width 10
    // the right edge is 6, which leaves columns 0 to 5.
    int64_t right = static_cast<int64_t>(x) + width, bottom = static_cast<int64_t>(y) + height;
    if (right > t->width) right = t->width;
    if (bottom > t->height) bottom = t->height;
    if (right <= left || bottom <= top) return true;
    int cw = static_cast<int>(right) - left, ch = static_cast<int>(bottom) - top;
    // The rectangle is packed into rows of its own width, because the record's rows are as long as
    // the whole texture.
    std::vector<uint8_t> rows(static_cast<size_t>(cw) * ch * 4);
    for (int row = 0; row < ch; ++row) {
        std::memcpy(rows.data() + static_cast<size_t>(row) * cw * 4,
                    t->pixels + (static_cast<size_t>(top + row) * t->width + left) * 4, static_cast<size_t>(cw) * 4);
    }
    host::gpu::UploadTexture(t->gpu->texture, 0, left, top, cw, ch, rows.data(), cw * 4);
    return true;
}

void GR_D3D_TouchTexture(TextureD3D*) {}
void GR_D3D_SetTexturePriority(TextureD3D*, int) {}
void GR_D3D_ResetTextureHook() {}

// Returns the exact length of the block in bytes, which may be less than available, or 0 if it is
// unknown, damaged or cut short.
size_t Texture_MeasureBlock(const uint8_t* block, size_t available) {
    if (!block) return 0;
    if (IsRawBlock(block, available)) {
        if (available < kRawBlockHeader) return 0;
        int32_t w = static_cast<int32_t>(LoadLE32(block + 4)), h = static_cast<int32_t>(LoadLE32(block + 8));
        int bpp = LoadLE32(block + 12) == 1 ? 2 : 4;
        if (w <= 0 || h <= 0) return 0;
        // Computed in 64 bits, since two large sides would overflow 32; the result is then held
        // against what is really there.
        uint64_t size = kRawBlockHeader + static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * bpp;
        return size <= available ? static_cast<size_t>(size) : 0;
    }
    if (!IsPNGBlock(block, available) || available < 8) return 0;
    // Signature, then chunks of length, type, data and CRC up to and including IEND.
    size_t at = 8;
    // The 12 bytes are a chunk's length, type and CRC without its data. A header chunk with 13
    // bytes of data moves the position from 8 to 33. Since the position never passes available,
    // the unsigned subtraction cannot wrap.
    while (available - at >= 12) {
        uint64_t length = LoadBE32(block + at);
        bool end = std::memcmp(block + at + 4, "IEND", 4) == 0;
        uint64_t next = at + 12 + length;
        if (next > available) return 0;
        at = static_cast<size_t>(next);
        if (end) return at;
    }
    // The data ended before an IEND chunk.
    return 0;
}

// Keeps a pointer to the block and decodes nothing until the GPU texture is built. The record
// takes the block over: GR_D3D_FreeTexture gives it to Mem_Free unless it lies in the game data or
// the embedded images. If null is returned, the block stays with the caller.
TextureD3D* GR_D3D_CreateTextureFromData(const uint8_t* block, size_t size, TextureSizeInfo* info,
                                         bool allowDownscale) {
    TextureSizeInfo local;
    if (!info) info = &local;
    if (!block) return nullptr;
    if (IsRawBlock(block, size)) {
        if (Texture_MeasureBlock(block, size) == 0) return nullptr;
        bool sixteen = LoadLE32(block + 12) == 1;
        TextureD3D* t = GR_D3D_CreateTexture(0, 0, 0, 0, sixteen ? 11 : 6);
        t->width = static_cast<int>(LoadLE32(block + 4));
        t->height = static_cast<int>(LoadLE32(block + 8));
        t->source = block;
        t->sourceSize = size;
        *info = {t->width, t->height, sixteen ? 16 : 32, 0, t->format};
        return t;
    }
    if (IsPNGBlock(block, size)) {
        // The render-target flag is passed only to avoid allocating pixel memory; the real size
        // and format are read from the PNG header below.
        TextureD3D* t = GR_D3D_CreateTexture(1, 1, 0, TextureCreate_RenderTarget, 0);
        t->source = block;
        t->sourceSize = size;
        if (!allowDownscale) t->flags |= TextureFlag_NoDownscale;
        GR_D3D_ReadPNGSize(t);
        *info = {t->width, t->height, 32, 0, t->format};
        return t;
    }
    return nullptr;
}

// On failure the record keeps its size and format, and a message goes to the console.
bool GR_D3D_ReadPNGSize(TextureD3D* t) {
    int w = -1, h = -1;
    if (!t || !Image_GetPNGSize(t->source, static_cast<int>(t->sourceSize), &w, &h)) {
        ReleaseConsole->Output("an error occured");
        return false;
    }
    t->width = w;
    t->height = h;
    t->format = 6;
    return true;
}

TextureD3D* GR_D3D_CreateTextureFromPixels(const uint8_t* pixels, int width, int height, TextureSizeInfo* info) {
    TextureD3D* t = GR_D3D_CreateTexture(width, height, 0, 0, 6);
    if (t->pixels && pixels) {
        // The rounded record can be larger than the image: 100 × 60 becomes 128 × 64 with the
        // image in the top-left corner, and the rest is cleared to zero.
        std::memset(t->pixels, 0, static_cast<size_t>(t->width) * t->height * 4);
        for (int y = 0; y < height; ++y) {
            std::memcpy(t->pixels + static_cast<size_t>(y) * t->width * 4, pixels + static_cast<size_t>(y) * width * 4,
                        static_cast<size_t>(width) * 4);
        }
    }
    if (info) *info = {t->width, t->height, 32, 0, 6};
    return t;
}

// A null pointer empties the range, after which nothing counts as game data.
void GR_D3D_SetGameDataRange(const void* data, size_t size) {
    g_gameDataBegin = static_cast<const uint8_t*>(data);
    g_gameDataSize = data ? size : 0;
}

// The end is exclusive: a pointer just past the last byte is outside.
bool GameData_Contains(const void* pointer) {
    auto* p = static_cast<const uint8_t*>(pointer);
    return g_gameDataBegin && p >= g_gameDataBegin && p < g_gameDataBegin + g_gameDataSize;
}

void GR_D3D_PrintTextureFlushed(const TextureD3D* t) { PrintTextureLine(t, "flushed"); }
void GR_D3D_PrintTextureUnpacked(const TextureD3D* t) { PrintTextureLine(t, "unpacked"); }

void GR_D3D_FreeAllGPUObjects() {
    // The loop can read next afterwards because freeing GPU objects neither unlinks nor deletes
    // the record.
    for (TextureD3D* t = g_TextureList; t; t = t->next) GR_D3D_FreeGPUObjects(t);
}

// Frees the record and all it owns; the pointer is invalid afterwards, unless the call was refused
// because the texture is still a render target.
void GR_D3D_FreeTexture(TextureD3D* t) {
    if (!t) return;
    VertexBuilder_ForgetTexture(t);
    // The screen texture is exempt from the refusal, so it can be replaced while it is a target;
    // the next step takes it out of the targets.
    if (t != g_ScreenTexture && GR_D3D_IsRenderTargetAnyLevel(t)) {
        Error_Report("Cannot free this surface - call surface_reset_target before calling surface_free\n", false);
        return;
    }
    GR_D3D_RemoveFromRenderTargets(t);
    for (int stage = 0; stage < 8; ++stage) {
        if (GR_D3D_GetBoundTexture(stage) == t) GR_D3D_SetTexture(stage, nullptr);
    }
    GR_D3D_FreeGPUObjects(t);
    // Blocks inside the game data or the embedded images belong to those and must not go to
    // Mem_Free.
    if (t->source && !GameData_Contains(t->source) && !EmbeddedImages_Contains(t->source)) {
        Mem_Free(const_cast<uint8_t*>(t->source));
    }
    Mem_Free(t->pixels);
    Unlink(t);
    // The two shared pointers are cleared so that they do not point at a deleted record.
    if (t == g_WhiteTexture) g_WhiteTexture = nullptr;
    if (t == g_ScreenTexture) g_ScreenTexture = nullptr;
    delete t;
}

void GR_D3D_CreateDefaultTextures() {
    GR_D3D_FreeDefaultTextures();
    // Kept within the device's limit, so that rounding does not make the record smaller than the
    // side used to fill it.
    int side = 16 < g_maxTextureSide ? 16 : g_maxTextureSide;
    g_WhiteTexture = GR_D3D_CreateTexture(side, side, 1, 0, 6);
    // All bytes 0xFF make each pixel opaque white.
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
    // A window side of 0 is raised to 1, because GR_D3D_CreateTexture would otherwise return a
    // bare record without a size.
    int w = g_D3DDisplay.windowWidth > 1 ? g_D3DDisplay.windowWidth : 1;
    int h = g_D3DDisplay.windowHeight > 1 ? g_D3DDisplay.windowHeight : 1;
    g_ScreenTexture = GR_D3D_CreateTexture(w, h, 1, 0x42, 6);
    // Built at once instead of on first use; without a device this does nothing, and the record
    // waits for a later prepare.
    SetupD3DTexture(g_ScreenTexture, -1);
}
