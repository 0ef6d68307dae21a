#pragma once
// Texture records. Every image on the GPU is a TextureD3D record that always exists on the CPU
// side; its GPU objects are made at first use from the record's source ("RAW " or PNG block, decoded
// then), its own pixel memory, or as a render target, and can be released and made again at any
// time.

#include <cstddef>
#include <cstdint>

namespace host::gpu {
struct Texture;
}

// Record flags.
enum : uint32_t {
    TextureFlag_DepthWanted = 1,
    TextureFlag_NoDownscale = 2,
    TextureFlag_DepthWanted2 = 8,  // always with 1
    TextureFlag_MipMarked = 0x10,
    TextureFlag_GPUExists = 0x80,
    TextureFlag_KeepOnFlushAll = 0x100,
};

// Create flags of GR_D3D_CreateTexture.
enum : uint32_t {
    TextureCreate_RenderTarget = 2,
    TextureCreate_Depth = 4,
    TextureCreate_MipMarked = 0x20,
    TextureCreate_KeepOnFlushAll = 0x40,
};

// GPU block flags.
enum : uint32_t {
    TextureGPU_MultisampleChanged = 1,
    TextureGPU_Multisampled = 2,
    TextureGPU_MayHaveMips = 4,
    TextureGPU_MipsBuilt = 8,
};

struct TextureGPUBlock {
    host::gpu::Texture* texture = nullptr;  // the texture with its render twin and depth-stencil
    int levels = 1;
    uint32_t flags = 0;
};

struct TextureD3D {
    int format = 0;
    int width = 0, height = 0;
    int mipLimit = 0;
    int textureId = -1;
    uint32_t flags = 0;
    TextureGPUBlock* gpu = nullptr;
    uint8_t* pixels = nullptr;  // width × height × 4 + 16 bytes, or null
    const uint8_t* source = nullptr;
    size_t sourceSize = 0;
    uint32_t pageExtra = 0;  // the second word of a game data page record (non-zero: mip-marked)
    TextureD3D* next = nullptr;
};

extern TextureD3D* g_TextureList;    // every record, newest first
extern TextureD3D* g_WhiteTexture;   // bound on stages that have no texture
extern TextureD3D* g_ScreenTexture;  // the window-size render target every frame is drawn into

// What the block constructors report about the texture they made.
struct TextureSizeInfo {
    int width = 0, height = 0;
    int bitsPerPixel = 0;  // 16 or 32
    int reserved = 0;
    int format = 0;
};

// A "RAW " block: the text "RAW ", int32 width, int32 height, int32 kind (1: 16-bit 5-6-5 pixels,
// else 32-bit), then the pixels row after row.
constexpr uint32_t kRawBlockMagic = 0x20574152u;
constexpr size_t kRawBlockHeader = 16;
// The bytes a block occupies when it is a whole "RAW " block or PNG file within `available` bytes,
// else 0. Game data does not store the length of a page image, so the loader measures it.
size_t Texture_MeasureBlock(const uint8_t* block, size_t available);

TextureD3D* GR_D3D_CreateTexture(int width, int height, int mipLimit, uint32_t createFlags, int format);
// A record made from a "RAW " or PNG block, which becomes its source (decoded when the GPU objects
// are made). Null for any other block. The record frees the block with itself unless the block lies
// in the game data or the built-in image table.
TextureD3D* GR_D3D_CreateTextureFromData(const uint8_t* block, size_t size, TextureSizeInfo* info, bool allowDownscale);
// A 32-bit record of power-of-two size holding a copy of the pixels in its top-left corner.
TextureD3D* GR_D3D_CreateTextureFromPixels(const uint8_t* pixels, int width, int height, TextureSizeInfo* info);
bool GR_D3D_ReadPNGSize(TextureD3D* texture);
void SetupD3DTexture(TextureD3D* texture, int mipMode);
void GR_D3D_PrepareTexture(TextureD3D* texture, bool resolve, int mipMode);
// Makes the device's texture now rather than at first use (a surface is refused when it is asked
// for, not drawn blank later): false when the device cannot make it; true without a device.
bool GR_D3D_CreateDeviceTexture(TextureD3D* texture);
void GR_D3D_FreeGPUObjects(TextureD3D* texture);
// Makes the GPU objects now, with the mip mode that stage 0 is about to use.
void GR_D3D_PrefetchTexture(TextureD3D* texture);
// Releases the GPU objects; the record stays and makes them again at its next use. Vertices the
// batch holds for the texture are drawn first.
void GR_D3D_FlushTexture(TextureD3D* texture);
// Uploads a rectangle of the record's pixel memory (clipped to the record) to its GPU texture.
bool GR_D3D_UpdateTextureRect(TextureD3D* texture, int x, int y, int width, int height);
// Hooks that this back end has no use for.
void GR_D3D_TouchTexture(TextureD3D* texture);
void GR_D3D_SetTexturePriority(TextureD3D* texture, int priority);
void GR_D3D_ResetTextureHook();
// Deletes the record and all it owns, after the batch has drawn the vertices it holds for it.
// Refused with a script error while any render-target level draws into it (the screen texture excepted).
void GR_D3D_FreeTexture(TextureD3D* texture);
// Releases the GPU objects of every record (device recovery and shutdown).
void GR_D3D_FreeAllGPUObjects();
int GR_D3D_GetMaxTextureSize();
void GR_D3D_SetMaxTextureSize();
int GR_D3D_RoundTextureSize(int size);
void GR_D3D_CreateDefaultTextures();
void GR_D3D_FreeDefaultTextures();
void GR_D3D_RecreateScreenTexture();

// The game data file's bytes: source blocks inside it belong to the file, not to their record.
void GR_D3D_SetGameDataRange(const void* data, size_t size);
bool GameData_Contains(const void* pointer);

// Texture debug messages: 0 none, 1 textures of a texture group, 2 and above every texture.
extern int g_TextureDebugLevel;
// The texture group that lists a texture id, for those messages: true and its name (null when the
// group has none) when one does. The texture pages' install fills it; unset, no texture has a group.
extern bool (*g_TextureGroupOf)(int textureId, const char** name);
void GR_D3D_PrintTextureFlushed(const TextureD3D* texture);
void GR_D3D_PrintTextureUnpacked(const TextureD3D* texture);
