/*
 * Builds small PNG, JPEG and GIF files in memory for the image tests. A spec struct or plain
 * arguments describe the picture, and the encoder for that format returns the finished file as a
 * byte vector. The PNG and GIF encoders hand the library a callback that appends to that vector,
 * while the JPEG encoder copies a buffer the library allocated. Console capture, a pixel reader
 * and a loader for stored inputs complete the set.
 */
#pragma once
// Test helpers: small images encoded in memory with the same libraries the decoders use, and a
// console that records what is printed.

#include "Files/Base/Console.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <string>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Files/Base/CapturedConsole.h"

namespace image_test {

using Bytes = std::vector<uint8_t>;

// Records the lines printed on the release console while it lives.
struct ReleaseCapture : ConsoleCapture {
    ReleaseCapture() : ConsoleCapture(ReleaseConsole) {}
};

struct PngSpec {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    Bytes rows;                      // packed rows as libpng expects them for the type and depth
    std::vector<png_color> palette;  // palette images
    Bytes transparency;              // tRNS alpha entries of a palette image
};

inline void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    // The pointer registered with png_set_write_fn, here EncodePng's output vector.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline Bytes EncodePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; the caller then gets an empty vector instead of
    // a partial file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    // The row size follows from the data, so rows must hold height rows of equal length and height
    // must not be 0. For 9 x 9 RGBA that is 324 / 9 = 36 bytes.
    size_t rowBytes = spec.rows.size() / spec.height;
    std::vector<png_bytep> rows(spec.height);
    for (int y = 0; y < spec.height; ++y) rows[y] = const_cast<png_bytep>(spec.rows.data()) + y * rowBytes;
    // Writes all passes itself for an interlaced image, so rows are given in plain top-to-bottom
    // order either way.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA PNG of the given bytes (width x height x 4).
inline Bytes EncodeRgbaPng(int width, int height, const Bytes& rgba) {
    // The defaults already say 8-bit RGBA without interlacing, so only size and rows are set.
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.rows = rgba;
    return EncodePng(spec);
}

// A JPEG of 1 (grey) or 3 (RGB) components.
inline Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality = 95) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space to be set already, and comes before jpeg_set_quality because it would
    // reset the quality.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // next_scanline advances with each written row; row 2 of a 4-pixel RGB image starts at 2 *
        // 4 * 3 = 24.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data()) + info.next_scanline * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // The memory destination allocates with malloc and leaves the buffer to the caller; destroying
    // the compressor does not free it.
    std::free(buffer);
    return out;
}

struct GifSpec {
    int screenWidth = 1;
    int screenHeight = 1;
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    Bytes raster;                             // width x height indices
    std::vector<GifColorType> globalColours;  // empty: no global map (a power-of-two count otherwise)
    std::vector<GifColorType> localColours;   // empty: no local map
    int transparentIndex = -1;                // -1: no graphics control block
};

inline int AppendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    // giflib takes any count other than the requested one as a write error.
    return length;
}

inline Bytes EncodeGif(const GifSpec& spec) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    auto makeMap = [](const std::vector<GifColorType>& colours) -> ColorMapObject* {
        return colours.empty() ? nullptr : GifMakeMapObject(int(colours.size()), colours.data());
    };
    ColorMapObject* global = makeMap(spec.globalColours);
    ColorMapObject* local = makeMap(spec.localColours);
    // Has to come before the screen descriptor, which writes the version stamp; graphics control
    // blocks belong to GIF89a.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, spec.screenWidth, spec.screenHeight, 8, 0, global);
    if (spec.transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = spec.transparentIndex;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        // The control block applies to the image that follows, so it is written before the image
        // descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, false, local);
    for (int y = 0; y < spec.height; ++y) {
        EGifPutLine(gif, const_cast<GifPixelType*>(spec.raster.data()) + y * spec.width, spec.width);
    }
    // Writes the trailer through the callback, so out is complete only after this call.
    EGifCloseFile(gif, &error);
    // The library works on its own copies of the maps, so these are freed here; a null map is
    // accepted.
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return out;
}

inline uint32_t Word(const uint8_t* pixels, int index) {
    uint32_t word;
    // Copies the bytes because the pixels need not be aligned. The word has the host's byte order:
    // 1, 2, 3, 4 reads as 0x04030201 on a little-endian machine.
    std::memcpy(&word, pixels + index * 4, 4);
    return word;
}

}  // namespace image_test

namespace image_test {

// An input that once made a decoder fail, kept in tests/fuzz/regressions/.
inline Bytes RegressionInput(const std::string& name) {
    std::ifstream in(std::string(RUNNER_SOURCE_DIR) + "/tests/fuzz/regressions/" + name, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which callers have to check for.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace image_test
