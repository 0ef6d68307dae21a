/*
 * Maps small integer ids to device textures, and creates, looks up and frees those textures by id.
 * Most creation calls make a device texture from their kind of input and hand it to one helper,
 * which takes a slot and records the image size and texel size. Lookups pass through
 * GR_Texture_GetLoaded, which turns a bad id into null. The records are allocated singly and
 * reused after a free, so a pointer to one stays valid when the array of pointers grows. Clearing
 * the table alone forgets the textures without freeing them; shutdown frees them first.
 */
#include "Files/Graphics/TextureTable.h"

#include <cstring>
#include <vector>

#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Image/Bitmap.h"
#include "Platform/MemoryManager.h"

TextureTable g_TextureTable;
bool g_SurfaceDepthEnabled = true;

namespace {

// Surface formats: 0 8-bit RGBA, 1 16-bit float, 2 32-bit float (the device's codes 9 and 10).
int DeviceFormatForSurface(int surfaceFormat) {
    // A surface format other than 1 or 2 falls back to code 6, the one alpha textures use, rather
    // than being refused.
    switch (surfaceFormat) {
        case 1: return 9;
        case 2: return 10;
        default: return 6;
    }
}

// Fills a slot with a device texture whose image is width × height.
int Register(TextureD3D* texture, int width, int height) {
    // Callers pass a creation result straight in, so a failed creation ends here as -1 before a
    // slot is taken.
    if (!texture) return -1;
    int id = GR_Texture_AllocEntry();
    TextureEntry* e = g_TextureTable.entries[id];
    e->texture = texture;
    e->width = static_cast<int16_t>(width);
    e->height = static_cast<int16_t>(height);
    // Texel size follows the device texture, which may be larger than the image. An image 100 wide
    // on a texture 128 wide gets 1/128, and its width fraction is then 100/128 = 0.78125.
    e->texelWidth = texture->width > 0 ? 1.0f / static_cast<float>(texture->width) : 1.0f;
    e->texelHeight = texture->height > 0 ? 1.0f / static_cast<float>(texture->height) : 1.0f;
    e->loaded = 1;
    texture->textureId = id;
    return id;
}

uint8_t* CopyBlock(const uint8_t* block, size_t size) {
    auto* copy = static_cast<uint8_t*>(Mem_Alloc(size));
    std::memcpy(copy, block, size);
    return copy;
}

// A record made from a copy of an encoded image, which the record then owns.
TextureD3D* FromEncodedCopy(const uint8_t* block, size_t size, TextureSizeInfo* info) {
    if (!block || size == 0) return nullptr;
    uint8_t* copy = CopyBlock(block, size);
    TextureD3D* t = GR_D3D_CreateTextureFromData(copy, size, info, true);
    // The record takes over the copy only when creation succeeds; on failure the copy still
    // belongs to this function.
    if (!t) Mem_Free(copy);
    return t;
}

}  // namespace

// Scans from 0 for a record that isn't loaded, which gives the lowest free id: with 0 and 2 free
// out of three, the next two creations get 0 and then 2. The slot comes back unmarked, so the
// caller must set `loaded` before asking for another, or it gets the same id again.
int GR_Texture_AllocEntry() {
    TextureTable& table = g_TextureTable;
    for (int i = 0; i < table.capacity; ++i) {
        if (!table.entries[i]->loaded) {
            *table.entries[i] = TextureEntry{};
            if (i >= table.count) table.count = i + 1;
            return i;
        }
    }
    // Just the array of pointers may move here. The records stay where they are, so a
    // TextureEntry* held by a caller survives the growth.
    auto** grown = static_cast<TextureEntry**>(
        Mem_ReAlloc(table.entries, sizeof(TextureEntry*) * static_cast<size_t>(table.capacity + 1)));
    table.entries = grown;
    table.entries[table.capacity] = new TextureEntry{};
    int id = table.capacity++;
    table.count = table.capacity;
    return id;
}

// The block is passed on without a copy, so it has to outlive the texture made from it.
int GR_Texture_CreateFromPage(const uint8_t* block, size_t size, bool allowDownscale) {
    TextureSizeInfo info;
    TextureD3D* t = GR_D3D_CreateTextureFromData(block, size, &info, allowDownscale);
    return Register(t, info.width, info.height);
}

int GR_Texture_CreateFromData(int width, int height, const uint8_t* block, size_t size) {
    if (!block || width <= 0 || height <= 0) return -1;
    TextureSizeInfo info;
    TextureD3D* t;
    // The product is formed in 64 bits so that large sizes can't wrap into a false match. A 2 × 2
    // image needs exactly 16 bytes to count as raw; 15 bytes go to the image decoder.
    if (static_cast<uint64_t>(size) == static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4) {
        t = GR_D3D_CreateTextureFromPixels(block, width, height, &info);
    } else {
        t = FromEncodedCopy(block, size, &info);
    }
    return Register(t, width, height);
}

int GR_Texture_CreateFromImage(const uint8_t* block, size_t size) {
    TextureSizeInfo info;
    TextureD3D* t = FromEncodedCopy(block, size, &info);
    return Register(t, info.width, info.height);
}

int GR_Texture_CreateFromBitmap(TBitmap* bitmap) {
    if (!bitmap || bitmap->GetPixelFormat() != kPixelFormat32Bit) return -1;
    int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0) return -1;
    // Rows are packed without gaps, so the total is exactly w × h × 4 and
    // GR_Texture_CreateFromData takes its raw-pixel path. The buffer starts zeroed, so a row that
    // can't be read stays zero.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = nullptr;
        uint8_t* lock = bitmap->GetScanLine(y, &row, nullptr);
        if (row) std::memcpy(pixels.data() + static_cast<size_t>(y) * w * 4, row, static_cast<size_t>(w) * 4);
        bitmap->ReleaseScanLine(lock);
    }
    return GR_Texture_CreateFromData(w, h, pixels.data(), pixels.size());
}

int GR_Texture_CreateFromAlpha(int width, int height, const uint8_t* alpha) {
    if (!alpha || width <= 0 || height <= 0) return -1;
    TextureD3D* t = GR_D3D_CreateTexture(width, height, 1, 0, 6);
    int id = Register(t, width, height);
    if (!t->pixels) {
        GR_Texture_Free(id);
        return -1;
    }
    // The device texture can be larger than the image, and the loops below fill only the image's
    // part, so the rest is cleared first.
    std::memset(t->pixels, 0, static_cast<size_t>(t->width) * t->height * 4);
    for (int y = 0; y < height; ++y) {
        // Output rows advance by the device width and input rows by the image width. For a 3 × 2
        // image on a texture 4 wide, pixel (2, 1) reads alpha[5] and writes from byte 24.
        uint8_t* out = t->pixels + static_cast<size_t>(y) * t->width * 4;
        for (int x = 0; x < width; ++x) {
            out[x * 4 + 0] = out[x * 4 + 1] = out[x * 4 + 2] = 0xFF;
            out[x * 4 + 3] = alpha[static_cast<size_t>(y) * width + x];
        }
    }
    return id;
}

int GR_Texture_CreateRenderTarget(int width, int height, bool renderTarget, bool special, int surfaceFormat) {
    uint32_t flags = 0;
    // Depth and `special` apply to render targets alone. Without `renderTarget` the flags stay 0,
    // and the result is an ordinary texture whose size may be rounded up.
    if (renderTarget) {
        flags = TextureCreate_RenderTarget;
        if (g_SurfaceDepthEnabled) flags |= TextureCreate_Depth;
        if (special) flags |= 8;
    }
    TextureD3D* t = GR_D3D_CreateTexture(width, height, 1, flags, DeviceFormatForSurface(surfaceFormat));
    return Register(t, width, height);
}

// Unlike the other creation calls, this one takes texel sizes from the given width and height, not
// from the device texture. An image declared 48 wide therefore has a width fraction of 1, even on
// a texture 64 wide.
int GR_Texture_AddExisting(TextureD3D* texture, int width, int height) {
    if (!texture) return -1;
    int id = GR_Texture_AllocEntry();
    TextureEntry* e = g_TextureTable.entries[id];
    e->texture = texture;
    e->width = static_cast<int16_t>(width);
    e->height = static_cast<int16_t>(height);
    e->texelWidth = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    e->texelHeight = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
    e->loaded = 1;
    texture->textureId = id;
    return id;
}

TextureEntry* GR_Texture_GetLoaded(int id) {
    // Ids below `count` can still be free slots, hence the second check on `loaded`.
    if (id < 0 || id >= g_TextureTable.count) return nullptr;
    TextureEntry* e = g_TextureTable.entries[id];
    return e->loaded ? e : nullptr;
}

bool GR_Texture_Exists(int id) { return GR_Texture_GetLoaded(id) != nullptr; }

TextureD3D* GR_Texture_Get(int id) {
    TextureEntry* e = GR_Texture_GetLoaded(id);
    return e ? e->texture : nullptr;
}

float GR_Texture_GetWidthFraction(int id) {
    TextureEntry* e = GR_Texture_GetLoaded(id);
    return e ? static_cast<float>(e->width) * e->texelWidth : 1.0f;
}

float GR_Texture_GetHeightFraction(int id) {
    TextureEntry* e = GR_Texture_GetLoaded(id);
    return e ? static_cast<float>(e->height) * e->texelHeight : 1.0f;
}

void GR_Texture_Free(int id) {
    TextureEntry* e = GR_Texture_GetLoaded(id);
    if (!e) return;
    TextureD3D* t = e->texture;
    // A surface that is still being drawn into refuses to be freed (the back end reports it); the
    // entry then keeps naming the record that is still alive.
    if (t && t != g_ScreenTexture && GR_D3D_IsRenderTargetAnyLevel(t)) {
        GR_D3D_FreeTexture(t);
        return;
    }
    GR_D3D_FreeTexture(t);
    e->texture = nullptr;
    e->loaded = 0;
}

void GR_Texture_Preload(int id) {
    if (TextureD3D* t = GR_Texture_Get(id)) GR_D3D_TouchTexture(t);
}

void GR_Texture_SetPriority(int id, int priority) {
    if (TextureD3D* t = GR_Texture_Get(id)) GR_D3D_SetTexturePriority(t, priority);
}

void GR_Texture_FlushAll(bool all) {
    // Unbound first, so that no texture is still bound when its GPU objects go. The loop walks the
    // device's own list rather than the table, so textures without an id are covered too, and
    // table entries stay loaded.
    GR_D3D_UnbindAllTextures();
    for (TextureD3D* t = g_TextureList; t; t = t->next) {
        if ((t->flags & TextureFlag_KeepOnFlushAll) && !all) continue;
        GR_D3D_FreeGPUObjects(t);
    }
}

void GR_Texture_ClearTable() {
    TextureTable& table = g_TextureTable;
    // Runs to `capacity`, the number of records that exist, and the table is then reset so that
    // ids start from 0 again.
    for (int i = 0; i < table.capacity; ++i) delete table.entries[i];
    Mem_Free(table.entries);
    table = TextureTable{};
}

void GR_Texture_Shutdown() {
    TextureTable& table = g_TextureTable;
    for (int i = 0; i < table.count; ++i) {
        TextureEntry* e = table.entries[i];
        if (e->loaded && e->texture) GR_D3D_FreeTexture(e->texture);
        e->texture = nullptr;
        e->loaded = 0;
    }
    GR_Texture_ClearTable();
    Surface_ForgetAllRecords();  // the surface map clears itself with the textures
}
