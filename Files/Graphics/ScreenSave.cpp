/*
 * Converts four-byte pixels in place for saved screens, widening both dimensions before
 * multiplying them so that the pixel count cannot overflow an int.
 */
#include "Files/Graphics/ScreenSave.h"

#include <algorithm>

void Image_ForceOpaque(uint8_t* pixels, int width, int height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
}

void Image_SwapRedBlue(uint8_t* pixels, int width, int height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}
