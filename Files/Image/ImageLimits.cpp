/*
 * Holds the device's side limit and a count of refused library blocks, and answers the decoders'
 * size checks from them and the fixed caps.
 */
#include "Files/Image/ImageLimits.h"

#include <atomic>

namespace {

int32_t g_deviceMaxSide = 0;
// Only ever grows; readers compare two readings.
std::atomic<uint64_t> g_libraryBlocksRefused{0};

}  // namespace

void Image_SetDeviceMaxSide(int32_t side) { g_deviceMaxSide = side > 0 ? side : 0; }

int32_t Image_MaxSide() {
    return g_deviceMaxSide > 0 && g_deviceMaxSide < kImageMaxSide ? g_deviceMaxSide : kImageMaxSide;
}

bool Image_SizeAllowed(int64_t width, int64_t height) {
    const int64_t side = Image_MaxSide();
    // The side checks come first and keep the product small. 16384 x 4096 is exactly 64 Mi pixels
    // and passes; 16384 x 16384 fails on pixels alone.
    return width >= 1 && height >= 1 && width <= side && height <= side && width * height <= kImageMaxPixels;
}

bool Image_LibraryBlockAllowed(uint64_t bytes) {
    if (bytes <= kImageMaxChunkBytes) return true;
    g_libraryBlocksRefused.fetch_add(1, std::memory_order_relaxed);
    return false;
}

uint64_t Image_LibraryBlocksRefused() { return g_libraryBlocksRefused.load(std::memory_order_relaxed); }
