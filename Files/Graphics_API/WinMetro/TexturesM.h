#pragma once
// Texture records. Every image on the GPU is a TextureD3D record that always exists on the CPU
// side; its GPU objects are made at first use from the record's own pixel memory (or as a render
// target) and can be released and made again at any time.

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
    TextureD3D* next = nullptr;
};

extern TextureD3D* g_TextureList;     // every record, newest first
extern TextureD3D* g_WhiteTexture;    // bound on stages that have no texture
extern TextureD3D* g_ScreenTexture;   // the window-size render target every frame is drawn into

TextureD3D* GR_D3D_CreateTexture(int width, int height, int mipLimit, uint32_t createFlags, int format);
void SetupD3DTexture(TextureD3D* texture, int mipMode);
void GR_D3D_PrepareTexture(TextureD3D* texture, bool resolve, int mipMode);
void GR_D3D_FreeGPUObjects(TextureD3D* texture);
void GR_D3D_FreeTexture(TextureD3D* texture);
// Releases the GPU objects of every record (device recovery and shutdown).
void GR_D3D_FreeAllGPUObjects();
int GR_D3D_GetMaxTextureSize();
void GR_D3D_SetMaxTextureSize();
int GR_D3D_RoundTextureSize(int size);
void GR_D3D_CreateDefaultTextures();
void GR_D3D_FreeDefaultTextures();
void GR_D3D_RecreateScreenTexture();
