// GIF decoding through giflib's in-memory reader. Only the first frame is used; it is placed at its
// own position on the logical screen, and the screen outside it stays transparent.

#include "Files/Image/Image.h"
#include "Files/Image/ImageLimits.h"

#include "Platform/MemoryManager.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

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

// The first frame as read from the file: its placement, its colour indices row by row, the colour
// map it indexes and its transparent index (-1 for none).
struct FirstFrame {
    GifImageDesc desc{};
    std::vector<GifByteType> raster;
    ColorMapObject* colours = nullptr;  // giflib's, freed with the file
    int transparent = -1;
};

// A graphics control block with its transparency flag set names the transparent index; the last
// one before the frame holds.
bool SkipExtension(GifFileType* gif, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == kGraphicsControlBlock && block && block[0] == 4 && (block[1] & 1)) transparent = block[4];
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

// Reads the frame's indices, in the four passes of an interlaced frame.
bool ReadRaster(GifFileType* gif, FirstFrame& frame) {
    const int w = frame.desc.Width, h = frame.desc.Height;
    frame.raster.assign(size_t(w) * h, 0);
    if (!frame.desc.Interlace) return DGifGetLine(gif, frame.raster.data(), w * h) != GIF_ERROR;
    static const int kStart[] = {0, 4, 2, 1};
    static const int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < h; y += kStep[pass]) {
            if (DGifGetLine(gif, frame.raster.data() + size_t(y) * w, w) == GIF_ERROR) return false;
        }
    }
    return true;
}

// Reads records up to the first frame. Every size is checked against the image limit before
// anything of that size is allocated (reading the whole file at once would allocate every frame
// at the sizes the file claims).
bool ReadFirstFrame(GifFileType* gif, FirstFrame& frame) {
    if (!Image_SizeAllowed(gif->SWidth, gif->SHeight)) return false;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!SkipExtension(gif, frame.transparent)) return false;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
            frame.desc = gif->Image;
            if (!Image_SizeAllowed(frame.desc.Width, frame.desc.Height)) return false;
            frame.colours = frame.desc.ColorMap ? frame.desc.ColorMap : gif->SColorMap;
            return ReadRaster(gif, frame);
        } else if (type == TERMINATE_RECORD_TYPE) {
            return false;  // no frame
        }
    }
}

uint8_t* ConvertFirstFrame(const GifFileType* gif, const FirstFrame& frame, int* width, int* height) {
    const int screenWidth = gif->SWidth;
    const int screenHeight = gif->SHeight;
    auto* pixels =
        static_cast<uint8_t*>(MemoryManager::Alloc(size_t(screenWidth) * screenHeight * 4, kSource, __LINE__, true));
    if (!pixels) return nullptr;
    *width = screenWidth;
    *height = screenHeight;

    // A frame's own colour map is the one its raster indexes; the global map serves frames without one.
    const ColorMapObject* colours = frame.colours;
    if (!colours || !colours->Colors) return pixels;

    const int transparent = frame.transparent;
    const GifImageDesc& desc = frame.desc;
    for (int y = 0; y < desc.Height; ++y) {
        int screenY = desc.Top + y;
        if (screenY < 0 || screenY >= screenHeight) continue;
        const GifByteType* raster = frame.raster.data() + size_t(y) * desc.Width;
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
    FirstFrame frame;
    if (ReadFirstFrame(gif, frame)) pixels = ConvertFirstFrame(gif, frame, &w, &h);
    DGifCloseFile(gif, &error);
    if (pixels) {
        if (width) *width = w;
        if (height) *height = h;
    }
    return pixels;
}
