// PNG decoding through libpng, fed from memory. The output is always 8-bit RGBA: grey is expanded to
// RGB, palettes to RGB with their transparency as alpha, 16-bit samples are reduced to 8 bits and
// low-bit grey is widened, and a 0xFF alpha is added where the image has none.

#include "Files/Image/Image.h"
#include "Files/Image/ImageLimits.h"

#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

int g_TextureGlobalScale = 1;

namespace {

constexpr const char* kSource = "Files/Graphics_API/JPEG_Main";
constexpr int kSignatureSize = 8;

struct PNGReadState {
    int failed = 0;
    const uint8_t* data = nullptr;  // not owned
    int size = 0;
    size_t position = 0;
    int width = 0;
    int height = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    uint8_t* rows = nullptr;           // height x row bytes, owned
    png_bytep* rowPointers = nullptr;  // owned
};

// The image decoded last, held until Image_ReleasePNG. Main thread only.
PNGReadState* g_pngState = nullptr;

void DestroyState(PNGReadState* state) {
    if (!state) return;
    if (state->png) png_destroy_read_struct(&state->png, &state->info, &state->endInfo);
    MemoryManager::Free(state->rows);
    MemoryManager::Free(state->rowPointers);
    delete state;
}

// A read that asks for more than remains is a truncated file: it fails the decode.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PNGReadState*>(png_get_io_ptr(png));
    if (length > size_t(state->size) - state->position) png_error(png, "PNG data ends early");
    std::memcpy(out, state->data + state->position, length);
    state->position += length;
}

// libpng's own blocks come from the memory manager and are capped: some versions size a text or
// profile chunk's buffer from the length it claims before reading a byte of it, so a few dozen
// bytes could claim a gigabyte. A refused block fails the decode as a broken image does.
png_voidp AllocLibraryBlock(png_structp, png_alloc_size_t size) {
    if (!Image_LibraryBlockAllowed(size)) return nullptr;
    return MemoryManager::Alloc(size, kSource, __LINE__, false);
}

void FreeLibraryBlock(png_structp, png_voidp block) { MemoryManager::Free(block); }

// Reads the header and sets up the transformations to 8-bit RGBA; with decodePixels also reads the
// whole image into the state's rows.
bool ReadPNG(PNGReadState* state, bool decodePixels) {
    if (!state->data || state->size < kSignatureSize || png_sig_cmp(state->data, 0, kSignatureSize) != 0) {
        ReleaseConsole->Output("Not a PNG\n");
        return false;
    }
    state->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr, AllocLibraryBlock,
                                          FreeLibraryBlock);
    if (!state->png) return false;
    state->info = png_create_info_struct(state->png);
    state->endInfo = state->info ? png_create_info_struct(state->png) : nullptr;
    if (!state->info || !state->endInfo) return false;

    // Library errors come back here; the caller destroys what was made.
    if (setjmp(png_jmpbuf(state->png))) return false;

    png_structp png = state->png;
    png_infop info = state->info;
    state->position = kSignatureSize;
    png_set_read_fn(png, state, ReadFromMemory);
    png_set_sig_bytes(png, kSignatureSize);
    // libpng's own limits: a header past the image limit and oversized ancillary chunks fail in
    // the library, before it allocates for them.
    png_set_user_limits(png, png_uint_32(Image_MaxSide()), png_uint_32(Image_MaxSide()));
    png_set_chunk_malloc_max(png, kImageMaxChunkBytes);
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);

    int bitDepth = png_get_bit_depth(png, info);
    int colourType = png_get_color_type(png, info);
    bool paletteHasAlpha = colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS);

    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB ||
        (colourType == PNG_COLOR_TYPE_PALETTE && !paletteHasAlpha)) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (decodePixels) png_set_interlace_handling(png);
    png_read_update_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != size_t(width) * 4) png_error(png, "PNG rows are not 8-bit RGBA");
    if (!Image_SizeAllowed(width, height)) png_error(png, "PNG larger than the image limit");
    state->width = static_cast<int>(width);
    state->height = static_cast<int>(height);
    if (!decodePixels) return true;

    state->rows = static_cast<uint8_t*>(MemoryManager::Alloc(rowBytes * height, kSource, __LINE__, false));
    state->rowPointers =
        static_cast<png_bytep*>(MemoryManager::Alloc(sizeof(png_bytep) * height, kSource, __LINE__, false));
    if (!state->rows || !state->rowPointers) png_error(png, "out of memory for PNG rows");
    for (png_uint_32 row = 0; row < height; ++row) state->rowPointers[row] = state->rows + row * rowBytes;
    png_read_image(png, state->rowPointers);
    return true;
}

// Halves an RGBA image in place: each new pixel averages a 2 x 2 block, byte by byte. New rows are
// written over old rows that have already been read.
void HalveInPlace(uint8_t* pixels, int& width, int& height) {
    const int oldWidth = width;
    const int newWidth = width / 2;
    const int newHeight = height / 2;
    const int64_t stepAcross = int64_t(oldWidth) * 65536 / newWidth;
    const int64_t stepDown = int64_t(height) * 65536 / newHeight;
    for (int y = 0; y < newHeight; ++y) {
        const uint8_t* top = pixels + size_t((y * stepDown) >> 16) * oldWidth * 4;
        const uint8_t* bottom = top + size_t(oldWidth) * 4;
        uint8_t* out = pixels + size_t(y) * newWidth * 4;
        for (int x = 0; x < newWidth; ++x) {
            size_t column = size_t((x * stepAcross) >> 16) * 4;
            uint8_t averaged[4];
            for (int byte = 0; byte < 4; ++byte) {
                int sum =
                    top[column + byte] + top[column + 4 + byte] + bottom[column + byte] + bottom[column + 4 + byte];
                averaged[byte] = static_cast<uint8_t>(sum / 4);
            }
            std::memcpy(out + size_t(x) * 4, averaged, 4);
        }
    }
    width = newWidth;
    height = newHeight;
}

void SetSizes(int* width, int* height, int w, int h) {
    if (width) *width = w;
    if (height) *height = h;
}

}  // namespace

uint8_t* Image_DecodePNG(const void* data, int size, int* width, int* height, bool allowScaling) {
    if (g_pngState) {
        SetSizes(width, height, g_pngState->width, g_pngState->height);
        return g_pngState->rows;
    }
    auto* state = new PNGReadState();
    state->data = static_cast<const uint8_t*>(data);
    state->size = size < 0 ? 0 : size;
    if (!ReadPNG(state, true)) {
        state->failed = 1;
        ReleaseConsole->Output("ReadPNG :: a PNG error occured\n");
        DestroyState(state);
        SetSizes(width, height, -1, -1);
        return nullptr;
    }
    int scale = allowScaling ? g_TextureGlobalScale : 1;
    while (scale >= 2 && state->width >= 2 && state->height >= 2) {
        HalveInPlace(state->rows, state->width, state->height);
        scale /= 2;
    }
    g_pngState = state;
    SetSizes(width, height, state->width, state->height);
    return state->rows;
}

void Image_ReleasePNG() {
    DestroyState(g_pngState);
    g_pngState = nullptr;
}

bool Image_GetPNGSize(const void* data, int size, int* width, int* height) {
    if (g_pngState) {
        SetSizes(width, height, g_pngState->width, g_pngState->height);
        Image_ReleasePNG();
        return true;
    }
    auto* state = new PNGReadState();
    state->data = static_cast<const uint8_t*>(data);
    state->size = size < 0 ? 0 : size;
    bool read = ReadPNG(state, false);
    if (read) {
        SetSizes(width, height, state->width, state->height);
    } else {
        ReleaseConsole->Output("ReadPNG :: a PNG error occured\n");
        SetSizes(width, height, -1, -1);
    }
    DestroyState(state);
    return read;
}
