// PNG images (texture pages of data files, sprite_add and friends from the save area or the
// network): the size query and the decode, with the halving of a global texture scale.
#include <climits>

#include "Files/Image/Image.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/ImageSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    int width = 0, height = 0;
    Image_GetPNGSize(data, int(size), &width, &height);
    g_TextureGlobalScale = size % 2 ? 2 : 1;
    if (uint8_t* pixels = Image_DecodePNG(data, int(size), &width, &height, true)) {
        volatile uint8_t last = pixels[size_t(width) * height * 4 - 1];
        (void)last;
    }
    Image_ReleasePNG();
    g_TextureGlobalScale = 1;
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() { return {{"small.png", FuzzImage_PNG(4, 3)}, {"line.png", FuzzImage_PNG(17, 1)}}; }
