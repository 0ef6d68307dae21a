// GIF decoding through giflib's in-memory reader. Only the first frame is used; it is placed at its
// own position on the logical screen, and the screen outside it stays transparent.

#include "Files/Sprite/Image.h"

#include "Platform/MemoryManager.h"

#include <gif_lib.h>

#include <cstring>

namespace {

constexpr const char* kSource = "Files/Graphics_API/JPEG_Main";
constexpr int kGraphicsControlBlock = 0xF9;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Gives at most what remains; giflib treats a short read as a failed file.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    if (length <= 0) return 0;
    size_t count = reader->size - reader->position;
    if (size_t(length) < count) count = size_t(length);
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
    return static_cast<int>(count);
}

// The transparent index of a frame: the last graphics control block with its flag set, or -1.
int TransparentIndex(const SavedImage& frame) {
    int index = -1;
    for (int i = 0; i < frame.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = frame.ExtensionBlocks[i];
        if (block.Function == kGraphicsControlBlock && block.ByteCount == 4 && (block.Bytes[0] & 1)) {
            index = block.Bytes[3];
        }
    }
    return index;
}

uint8_t* ConvertFirstFrame(const GifFileType* gif, int* width, int* height) {
    const int screenWidth = gif->SWidth;
    const int screenHeight = gif->SHeight;
    if (screenWidth <= 0 || screenHeight <= 0 || gif->ImageCount < 1 || !gif->SavedImages) return nullptr;
    auto* pixels = static_cast<uint8_t*>(
        MemoryManager::Alloc(size_t(screenWidth) * screenHeight * 4, kSource, __LINE__, true));
    if (!pixels) return nullptr;
    *width = screenWidth;
    *height = screenHeight;

    const SavedImage& frame = gif->SavedImages[0];
    // A frame's own colour map is the one its raster indexes; the global map serves frames without one.
    const ColorMapObject* colours = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors || !frame.RasterBits) return pixels;

    const int transparent = TransparentIndex(frame);
    const GifImageDesc& desc = frame.ImageDesc;
    for (int y = 0; y < desc.Height; ++y) {
        int screenY = desc.Top + y;
        if (screenY < 0 || screenY >= screenHeight) continue;
        const GifByteType* raster = frame.RasterBits + size_t(y) * desc.Width;
        for (int x = 0; x < desc.Width; ++x) {
            int screenX = desc.Left + x;
            if (screenX < 0 || screenX >= screenWidth) continue;
            int index = raster[x];
            if (index >= colours->ColorCount) continue;  // no such colour: left transparent
            const GifColorType& colour = colours->Colors[index];
            uint8_t* out = pixels + (size_t(screenY) * screenWidth + screenX) * 4;
            out[0] = colour.Red;
            out[1] = colour.Green;
            out[2] = colour.Blue;
            out[3] = index == transparent ? 0 : 0xFF;
        }
    }
    return pixels;
}

}  // namespace

uint8_t* Image_DecodeGIF(const void* data, int size, int* width, int* height) {
    if (!data || size <= 0) return nullptr;
    MemoryReader reader{static_cast<const uint8_t*>(data), size_t(size), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif) return nullptr;
    uint8_t* pixels = nullptr;
    int w = 0;
    int h = 0;
    if (DGifSlurp(gif) == GIF_OK) pixels = ConvertFirstFrame(gif, &w, &h);
    DGifCloseFile(gif, &error);
    if (pixels) {
        if (width) *width = w;
        if (height) *height = h;
    }
    return pixels;
}
