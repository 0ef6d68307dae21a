/*
 * Fills a texture's pixel store from an image row by row, extends the image's edges by one pixel
 * where there is room, and then passes the store to the upload hook if one is set.
 */
#include "Files/Image/BitmapTexture.h"

#include <algorithm>
#include <cstring>

TextureDeviceUpload g_TextureDeviceUpload = nullptr;

bool Texture_CopyPixelsPadded(TexturePixelStore& texture, int width, int height, const uint32_t* pixels) {
    const int tw = texture.width;
    const int th = texture.height;
    if (tw <= 0 || th <= 0 || width <= 0 || height <= 0) return true;

    if (texture.format != kTextureFormatNoCpuPixels && texture.pixels && pixels) {
        const int rows = std::min(height, th);
        const int columns = std::min(width, tw);
        uint32_t* store = texture.pixels;
        for (int y = 0; y < rows; ++y) {
            std::memcpy(store + size_t(y) * tw, pixels + size_t(y) * width, size_t(columns) * 4);
        }
        if (width < tw) {
            for (int y = 0; y < rows; ++y) store[size_t(y) * tw + width] = pixels[size_t(y) * width + width - 1];
        }
        if (height < th) {
            std::memcpy(store + size_t(height) * tw, pixels + size_t(height - 1) * width, size_t(columns) * 4);
        }
        // The corner belongs to neither copy above. For a 3 x 2 image in a 4 x 4 store, word 2 * 4
        // + 3 = 11 takes pixels[5], the image's last pixel.
        if (width < tw && height < th) {
            store[size_t(height) * tw + width] = pixels[size_t(height - 1) * width + width - 1];
        }
    }

    if (texture.deviceTexture && texture.pixels && g_TextureDeviceUpload) {
        g_TextureDeviceUpload(texture.deviceTexture, texture.pixels, tw * 4, tw * th * 4);
    }
    return true;
}
