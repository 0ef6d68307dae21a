// JPEG decoding through libjpeg's version-62 interface, fed from memory. The library's standard error
// handler ends the process; a JPEG comes from outside (a download, a user's file), so fatal decoding
// errors jump back here instead and the decode returns null. Data that ends early is such an error.

#include "Files/Image/Image.h"
#include "Files/Image/ImageLimits.h"

#include "Platform/MemoryManager.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace {

constexpr const char* kSource = "Files/Graphics_API/JPEG_Main";

struct ReturningErrorManager {
    jpeg_error_mgr standard;  // first, so the library's pointer to it is a pointer to this
    jmp_buf returnPoint;
};

// Prints the library's message as the standard handler would, then returns to the decoder.
void ErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<ReturningErrorManager*>(info->err);
    (*info->err->output_message)(info);
    longjmp(errors->returnPoint, 1);
}

void SourceNothing(j_decompress_ptr) {}

// All data was handed over at the start: a request for more means the data ended early.
boolean SourceFill(j_decompress_ptr info) {
    ERREXIT(info, JERR_INPUT_EOF);
    return FALSE;
}

void SourceSkip(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    size_t skip = size_t(count);
    if (skip > source->bytes_in_buffer) ERREXIT(info, JERR_INPUT_EOF);
    source->next_input_byte += skip;
    source->bytes_in_buffer -= skip;
}

void ConvertRow(const uint8_t* row, int components, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x, out += 4) {
        switch (components) {
            case 1:
                out[0] = out[1] = out[2] = row[x];
                out[3] = 0xFF;
                break;
            case 3:
                std::memcpy(out, row + x * 3, 3);
                out[3] = 0xFF;
                break;
            case 4: std::memcpy(out, row + x * 4, 4); break;
            default: break;  // left 0
        }
    }
}

// Everything the error path must free lives here, outside the frame that longjmp restores.
struct DecodeJob {
    jpeg_decompress_struct info;
    ReturningErrorManager errors;
    jpeg_source_mgr source;
    uint8_t* row = nullptr;
    uint8_t* pixels = nullptr;
};

}  // namespace

uint8_t* Image_DecodeJPEG(const void* data, int size, int* width, int* height) {
    if (!data || size <= 0) return nullptr;
    auto* job = new DecodeJob();
    job->info.err = jpeg_std_error(&job->errors.standard);
    job->errors.standard.error_exit = ErrorExit;

    if (setjmp(job->errors.returnPoint)) {
        jpeg_destroy_decompress(&job->info);
        MemoryManager::Free(job->row);
        MemoryManager::Free(job->pixels);
        delete job;
        return nullptr;
    }

    jpeg_create_decompress(&job->info);
    job->source.next_input_byte = static_cast<const JOCTET*>(data);
    job->source.bytes_in_buffer = size_t(size);
    job->source.init_source = SourceNothing;
    job->source.fill_input_buffer = SourceFill;
    job->source.skip_input_data = SourceSkip;
    job->source.resync_to_restart = jpeg_resync_to_restart;
    job->source.term_source = SourceNothing;
    job->info.src = &job->source;

    // A tables-only stream may come first; read again for the image.
    int header = jpeg_read_header(&job->info, FALSE);
    while (header == JPEG_HEADER_TABLES_ONLY) header = jpeg_read_header(&job->info, FALSE);
    if (header != JPEG_HEADER_OK) longjmp(job->errors.returnPoint, 1);
    if (!Image_SizeAllowed(job->info.image_width, job->info.image_height)) longjmp(job->errors.returnPoint, 1);

    jpeg_start_decompress(&job->info);
    const int w = static_cast<int>(job->info.output_width);
    const int h = static_cast<int>(job->info.output_height);
    const int components = job->info.output_components;
    job->row = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(w) * components, kSource, __LINE__, false));
    job->pixels = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(w) * h * 4, kSource, __LINE__, true));
    if (!job->row || !job->pixels) longjmp(job->errors.returnPoint, 1);

    while (job->info.output_scanline < job->info.output_height) {
        size_t y = job->info.output_scanline;
        JSAMPROW rows[1] = {job->row};
        if (jpeg_read_scanlines(&job->info, rows, 1) != 1) longjmp(job->errors.returnPoint, 1);
        ConvertRow(job->row, components, w, job->pixels + y * size_t(w) * 4);
    }
    jpeg_finish_decompress(&job->info);
    jpeg_destroy_decompress(&job->info);
    MemoryManager::Free(job->row);
    uint8_t* pixels = job->pixels;
    delete job;
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}
