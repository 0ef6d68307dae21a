/*
 * Bounds image sizes: each side runs from 1 to kImageMaxSide, or to a smaller positive device
 * limit, and the area may not exceed kImageMaxPixels.
 */
#include "Files/Sprite/ImageLimits.h"

namespace {

int32_t g_deviceMaxSide = 0;

}  // namespace

void Image_SetDeviceMaxSide(int32_t side) { g_deviceMaxSide = side > 0 ? side : 0; }

int32_t Image_MaxSide() {
    return g_deviceMaxSide > 0 && g_deviceMaxSide < kImageMaxSide ? g_deviceMaxSide : kImageMaxSide;
}

bool Image_SizeAllowed(int64_t width, int64_t height) {
    const int64_t side = Image_MaxSide();
    return width >= 1 && height >= 1 && width <= side && height <= side && width * height <= kImageMaxPixels;
}
