#pragma once
// Copying a 32-bit image into the processor-side pixel store of a texture whose sides may be larger
// (powers of two). The store stays on the CPU here; the texture store hands the whole store to the
// device through TextureDeviceUpload once textures live on the GPU.

#include <cstdint>

// Format word of a texture whose pixels are not kept on the processor side.
constexpr int kTextureFormatNoCpuPixels = 11;

// The fields of a texture record that the padded copy uses.
struct TexturePixelStore {
    int format = 0;
    int width = 0;                  // texture width in pixels
    int height = 0;                 // texture height in pixels
    void* deviceTexture = nullptr;  // null while the texture has no device object
    uint32_t* pixels = nullptr;     // width x height words
};

// Sends the whole store to the device texture (row pitch and slice pitch in bytes). Set by the
// texture store; null means nothing is sent.
using TextureDeviceUpload = void (*)(void* deviceTexture, const uint32_t* pixels, int rowPitch, int slicePitch);
extern TextureDeviceUpload g_TextureDeviceUpload;

// Copies width x height pixels to the top-left of the store and repeats the image's last column and
// last row into the first padding column and row, so that filtering at the edge sees the edge.
// Always true.
bool Texture_CopyPixelsPadded(TexturePixelStore& texture, int width, int height, const uint32_t* pixels);
