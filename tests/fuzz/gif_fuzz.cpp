// GIF images (sprite_add, background_add): the first frame placed on the logical screen.
#include <climits>

#include "Files/Image/Image.h"
#include "Platform/MemoryManager.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/ImageSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoder takes its length as an int, so a larger size would not survive the cast.
    if (size > INT_MAX) return 0;
    int width = 0, height = 0;
    if (uint8_t* pixels = Image_DecodeGIF(data, int(size), &width, &height)) {
        // Reading the final RGBA byte checks the buffer against the reported size: 5 x 4 gives
        // index 79. Volatile keeps the read.
        volatile uint8_t last = pixels[size_t(width) * height * 4 - 1];
        (void)last;
        MemoryManager::Free(pixels);
    }
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    return {{"small.gif", FuzzImage_GIF(5, 4, false)}, {"interlaced.gif", FuzzImage_GIF(3, 9, true)}};
}
