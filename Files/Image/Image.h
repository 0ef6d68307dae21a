#pragma once
// Image decoding (PNG, JPEG, GIF held in memory) and PNG writing. Every decoder gives 32-bit pixels
// with the bytes red, green, blue, alpha in memory, rows from the top, width x height words with no
// row padding. Decoders never read past the data they are given: short or broken data fails the
// decode and the game goes on.

#include <cstddef>
#include <cstdint>

// The global texture scale (a power of two, 1 at start), set by texture_global_scale. PNG decoding
// halves images while it is 2 or more and scaling is allowed.
extern int g_TextureGlobalScale;

// Decodes a PNG into a block held by the decoder until Image_ReleasePNG. While an image is held a
// call decodes nothing and returns the held image again; callers release after every decode.
// On failure: null, and -1 in both sizes.
uint8_t* Image_DecodePNG(const void* data, int size, int* width, int* height, bool allowScaling);
void Image_ReleasePNG();
// The size from the PNG header without decoding pixels (a held image gives its own size and is
// released). False with -1 in both when the data is no readable PNG.
bool Image_GetPNGSize(const void* data, int size, int* width, int* height);

// A new block of the logical screen's size (the caller frees it through the memory manager), or null.
uint8_t* Image_DecodeGIF(const void* data, int size, int* width, int* height);
// A new block (the caller frees it through the memory manager), or null.
uint8_t* Image_DecodeJPEG(const void* data, int size, int* width, int* height);

// Writes an 8-bit RGBA PNG into the save area; true when the whole file was written.
bool write_png_file(const char* fileName, const uint8_t* pixels, int width, int height);
// Writes an 8-bit RGBA PNG to a full path: the file is written beside the target and renamed into
// place, so a failure leaves an older file untouched.
bool Image_WritePNGToPath(const char* path, const uint8_t* pixels, int width, int height);
