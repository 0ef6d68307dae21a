/*
 * Makes small images for use as fuzzing seeds: raw four-channel pixels, and PNG, GIF and JPEG
 * files as byte vectors. The patterns are computed from the coordinates alone, so a given size
 * always yields the same picture. PNG passes through the runner's own writer and a temporary file,
 * while GIF and JPEG are encoded straight into memory by their libraries.
 */
#include "tests/fuzz/ImageSeeds.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gif_lib.h>
#include <jpeglib.h>

#include "Files/Image/Image.h"

std::vector<uint8_t> FuzzImage_Pixels(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            // The casts keep the low 8 bits, so wider images wrap around: x = 7 gives 280, stored
            // as 24.
            p[0] = uint8_t(x * 40);
            p[1] = uint8_t(y * 40);
            p[2] = uint8_t((x + y) * 20);
            // Every third diagonal is fully transparent, for example (0, 0) and (1, 2), so the
            // picture has both alpha extremes.
            p[3] = (x + y) % 3 == 0 ? 0 : 0xFF;
        }
    }
    return pixels;
}

std::vector<uint8_t> FuzzImage_PNG(int width, int height) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "runner-fuzz-seed.png";
    std::vector<uint8_t> pixels = FuzzImage_Pixels(width, height);
    if (!Image_WritePNGToPath(path.c_str(), pixels.data(), width, height)) return {};
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

namespace {

// The library hands over its output piece by piece. UserData is the vector given to EGifOpen, and
// returning the full length reports success.
int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

}  // namespace

std::vector<uint8_t> FuzzImage_GIF(int width, int height, bool interlaced) {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteToVector, &error);
    if (!gif) return {};
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // The graphics control extension needs the 89a format, and the version has to be chosen before
    // the screen description writes the header.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 2, 0, map);
    GraphicsControlBlock control{};
    control.TransparentColor = 0;
    GifByteType extension[4];
    // The control block makes colour 0 transparent and must be written before the image it applies
    // to.
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    std::vector<GifPixelType> line(width);
    for (int y = 0; y < height; ++y) {
        // The remainder stays within 0 to 3, the indices of the four-colour map.
        for (int x = 0; x < width; ++x) line[x] = GifPixelType((x + y) % 4);
        EGifPutLine(gif, line.data(), width);
    }
    GifFreeMapObject(map);
    // Closing writes the end of the file through WriteToVector, so bytes is complete only after
    // this call.
    EGifCloseFile(gif, &error);
    return bytes;
}

std::vector<uint8_t> FuzzImage_JPEG(int width, int height, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler is installed before the compressor is created, because creation can
    // already report errors.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The library allocates the output buffer and sets out and size; the caller owns the buffer
    // and releases it with free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so they follow it, and they come before the
    // progressive setting, which they would overwrite.
    jpeg_set_defaults(&info);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    // Each jpeg_write_scanlines call advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = uint8_t(x * 30);
            row[x * 3 + 1] = uint8_t(info.next_scanline * 30);
            row[x * 3 + 2] = 0x80;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The copy waits for jpeg_finish_compress, which flushes the last data and sets the final
    // pointer and size.
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}
