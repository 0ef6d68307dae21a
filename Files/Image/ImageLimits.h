#pragma once
// The one size limit for images from outside (data files, the save area, the network): every
// decoder checks a width and height against it before it allocates pixels, and refuses a larger
// image as it refuses a broken one. A few hundred bytes of image can claim any size.

#include <cstdint>

// The stated cap: no side longer than the largest texture any device is allowed, and no more
// pixels than 64 Mi (256 MiB of RGBA).
constexpr int32_t kImageMaxSide = 16384;
constexpr int64_t kImageMaxPixels = int64_t(64) * 1024 * 1024;
// Ancillary PNG chunks (text, colour profiles) are never this large in a game's image.
constexpr uint32_t kImageMaxChunkBytes = 8u * 1024 * 1024;

// The device's largest texture side, set when the graphics device starts (0: no device yet, only
// the stated cap applies).
void Image_SetDeviceMaxSide(int32_t side);
// The longest side accepted now: the smaller of the stated cap and the device's limit.
int32_t Image_MaxSide();
// True when an image of this size may be decoded (both sides at least 1).
bool Image_SizeAllowed(int64_t width, int64_t height);

// A decoding library's own blocks (chunk buffers, tables) never exceed the chunk cap: a request
// for more is refused, which the library reports as a broken image. Counts the refusals so far.
bool Image_LibraryBlockAllowed(uint64_t bytes);
uint64_t Image_LibraryBlocksRefused();
