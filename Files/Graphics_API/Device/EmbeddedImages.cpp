/*
 * Reads a packed image table in place: a count word, then a size and an offset for each image,
 * with offsets measured from the table's start. Registering a table also works out its extent,
 * which the ownership test relies on.
 */
#include "Files/Graphics_API/Device/EmbeddedImages.h"

#include <algorithm>

#include "Files/Graphics_API/Device/TexturesM.h"

namespace {

const uint8_t* g_table = nullptr;
int g_count = 0;
size_t g_extent = 0;  // bytes from the table's start to the end of its last image

// Reading byte by byte needs no alignment and gives the same value on any host byte order.
uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

void EmbeddedImages_SetTable(const uint8_t* table) {
    g_table = table;
    g_count = table ? static_cast<int>(LoadLE32(table)) : 0;
    g_extent = 0;
    for (int i = 0; i < g_count; ++i) {
        // For image 1 the size is at byte 12 and the offset at byte 16.
        size_t end = static_cast<size_t>(LoadLE32(table + 8 + 8 * i)) + LoadLE32(table + 4 + 8 * i);
        g_extent = std::max(g_extent, end);
    }
}

int EmbeddedImages_Count() { return g_count; }

bool EmbeddedImages_Contains(const void* pointer) {
    auto* p = static_cast<const uint8_t*>(pointer);
    // The range starts at the table itself, so its header counts as contained too.
    return g_table && p >= g_table && p < g_table + g_extent;
}

const uint8_t* EmbeddedImages_Image(int n, size_t* size) {
    if (!g_table || n < 0 || n >= g_count) {
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = LoadLE32(g_table + 4 + 8 * n);
    return g_table + LoadLE32(g_table + 8 + 8 * n);
}

TextureD3D* GR_D3D_CreateEmbeddedTexture(int n) {
    size_t size = 0;
    const uint8_t* image = EmbeddedImages_Image(n, &size);
    TextureSizeInfo info;
    return GR_D3D_CreateTextureFromData(image, size, &info, true);
}
