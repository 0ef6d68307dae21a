// Writing 32-bit images as 8-bit RGBA PNG files for the save built-ins. The image is encoded in
// memory and replaces its target as a whole (written beside it and renamed into place), so a failed
// save never destroys an older file of the same name; a target in the save area is confined to it.

#include "Files/Image/Image.h"

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Platform/MemoryManager.h"

#include <png.h>

#include <csetjmp>
#include <string>

namespace {

constexpr const char* kSource = "Files/Graphics_API/JPEG_Main";
constexpr int kSavePathCapacity = 2048;

// Everything the error path must release, kept outside the frame that longjmp restores.
struct WriteJob {
    std::string bytes;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
};

void WriteToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<WriteJob*>(png_get_io_ptr(png));
    job->bytes.append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

// Runs one step of the write; a library error in it prints the step's text and fails the write.
template <typename Step>
bool RunStep(WriteJob* job, const char* failureText, Step step) {
    if (setjmp(png_jmpbuf(job->png))) {
        ReleaseConsole->Output("%s", failureText);
        return false;
    }
    step();
    return true;
}

bool EncodeTo(WriteJob* job, const uint8_t* pixels, int width, int height) {
    job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!job->png) {
        ReleaseConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        ReleaseConsole->Output("[write_png_file] png_create_info_struct failed\n");
        return false;
    }
    if (!RunStep(job, "[write_png_file] Error during init_io\n",
                 [&] { png_set_write_fn(job->png, job, WriteToFile, FlushNothing); })) {
        return false;
    }
    if (!RunStep(job, "[write_png_file] Error during writing header\n", [&] {
            png_set_IHDR(job->png, job->info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(job->png, job->info);
        })) {
        return false;
    }
    job->rows = static_cast<png_bytep*>(MemoryManager::Alloc(sizeof(png_bytep) * height, kSource, __LINE__, false));
    if (!job->rows) return false;
    for (int row = 0; row < height; ++row) {
        job->rows[row] = const_cast<png_bytep>(pixels) + size_t(row) * width * 4;
    }
    if (!RunStep(job, "[write_png_file] Error during writing bytes\n", [&] { png_write_image(job->png, job->rows); })) {
        return false;
    }
    return RunStep(job, "[write_png_file] Error during end of write\n", [&] { png_write_end(job->png, nullptr); });
}

}  // namespace

bool Image_WritePNGToPath(const char* path, const uint8_t* pixels, int width, int height) {
    if (!path || !*path) return false;
    const std::string target(path);
    File_CreateDirectoriesForPath(target);
    auto* job = new WriteJob();
    bool written = pixels && width > 0 && height > 0 && EncodeTo(job, pixels, width, height);
    if (job->png) png_destroy_write_struct(&job->png, job->info ? &job->info : nullptr);
    MemoryManager::Free(job->rows);
    if (written) {
        HostFsReplacement replacement;
        written = replacement.Begin(LoadSave_PlaceOf(target)) &&
                  replacement.Write(job->bytes.data(), job->bytes.size()) && replacement.Commit();
    }
    delete job;
    return written;
}

bool write_png_file(const char* fileName, const uint8_t* pixels, int width, int height) {
    if (!fileName) return false;
    char path[kSavePathCapacity] = {};
    if (LoadSave_ResolveSavePath(path, sizeof path, fileName) != 0 || path[0] == '\0') return false;
    return Image_WritePNGToPath(path, pixels, width, height);
}
