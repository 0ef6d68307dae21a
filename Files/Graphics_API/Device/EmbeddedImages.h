#pragma once
// The registered table of the runner's own images (layout in Files/Graphics/BuiltinImages.h),
// which the texture code reads: its blocks are never freed. The graphics area draws the table and
// registers it at start-up.

#include <cstddef>
#include <cstdint>

struct TextureD3D;

// Records the table that the texture code reads (start-up passes BuiltinImages_Default()).
void EmbeddedImages_SetTable(const uint8_t* table);
int EmbeddedImages_Count();
// True for any byte of any image of the registered table: such blocks are never freed.
bool EmbeddedImages_Contains(const void* pointer);
// The bytes of image n of the registered table; null outside it.
const uint8_t* EmbeddedImages_Image(int n, size_t* size);
// A new texture record made from image n (downscale allowed); null for an n outside the table.
TextureD3D* GR_D3D_CreateEmbeddedTexture(int n);
