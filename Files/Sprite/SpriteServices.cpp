#include "Files/Sprite/SpriteServices.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Files/DataStructures/DsMap.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Image/Bitmap.h"
#include "Files/Image/Bitmap32.h"
#include "Platform/MemoryManager.h"

namespace {

// --- the processor-side texture store -----------------------------------------------------------

struct CpuTexture {
    std::unique_ptr<CBitmap32> pixels;
    bool resident = false;
};

std::vector<CpuTexture>& CpuTextures() {
    static std::vector<CpuTexture> textures;
    return textures;
}

CpuTexture* CpuFind(int id) {
    auto& textures = CpuTextures();
    if (id < 0 || id >= static_cast<int>(textures.size()) || !textures[id].pixels) return nullptr;
    return &textures[id];
}

int CpuCreate(const CBitmap32* bitmap) {
    if (!bitmap || !bitmap->IsValid()) return -1;
    auto& textures = CpuTextures();
    textures.push_back({std::make_unique<CBitmap32>(*bitmap), false});
    return static_cast<int>(textures.size()) - 1;
}

void CpuFree(int id) {
    if (CpuTexture* texture = CpuFind(id)) texture->pixels.reset();
}

bool CpuSize(int id, int* width, int* height) {
    CpuTexture* texture = CpuFind(id);
    if (!texture) return false;
    if (width) *width = texture->pixels->GetWidth();
    if (height) *height = texture->pixels->GetHeight();
    return true;
}

uint32_t* CpuRead(int id, int x, int y, int width, int height) {
    CpuTexture* texture = CpuFind(id);
    if (!texture || width <= 0 || height <= 0) return nullptr;
    const CBitmap32& source = *texture->pixels;
    if (x >= source.GetWidth() || y >= source.GetHeight() || x + width <= 0 || y + height <= 0) return nullptr;
    auto* block = static_cast<uint32_t*>(Mem_Alloc(size_t(width) * size_t(height) * 4));
    if (!block) return nullptr;
    for (int row = 0; row < height; ++row) {
        int sy = y + row;
        if (sy < 0 || sy >= source.GetHeight()) continue;
        for (int column = 0; column < width; ++column) {
            int sx = x + column;
            if (sx >= 0 && sx < source.GetWidth()) block[size_t(row) * width + column] = source.Pixel(sx, sy);
        }
    }
    return block;
}

void CpuPrefetch(int id) {
    if (CpuTexture* texture = CpuFind(id)) texture->resident = true;
}

void CpuFlush(int id) {
    if (CpuTexture* texture = CpuFind(id)) texture->resident = false;
}

void NoBatch() {}

// --- the runner's texture table ----------------------------------------------------------------------

int TableCreate(const CBitmap32* bitmap) {
    if (!bitmap || !bitmap->IsValid()) return -1;
    std::unique_ptr<TBitmap> image(bitmap->CreateTBitmap());
    return image ? GR_Texture_CreateFromBitmap(image.get()) : -1;
}

bool TableSize(int id, int* width, int* height) {
    TextureD3D* texture = GR_Texture_Get(id);
    if (!texture) return false;
    if (width) *width = texture->width;
    if (height) *height = texture->height;
    return true;
}

uint32_t* TableRead(int id, int x, int y, int width, int height) {
    return reinterpret_cast<uint32_t*>(GR_D3D_GetTexturePixels(GR_Texture_Get(id), x, y, width, height));
}

void TablePrefetch(int id) { GR_D3D_PrefetchTexture(GR_Texture_Get(id)); }
void TableFlush(int id) { GR_D3D_FlushTexture(GR_Texture_Get(id)); }

// --- downloads, until the HTTP layer installs its own ------------------------------------------------

bool NoHttp(const char*, int, SpriteDownloadCompletion, SpriteDownloadFree, void*) { return false; }
void NoHttpReports() {}

}  // namespace

SpriteTextureServices g_SpriteTextures;
SpriteHostServices g_SpriteHost;

void SpriteServices_Reset() {
    CpuTextures().clear();
    g_SpriteTextures = {TableCreate,   GR_Texture_Free, TableSize,          TableRead,
                        TablePrefetch, TableFlush,      VertexBuilder_Flush};
    g_SpriteHost = {NoHttp, NoHttpReports};
}

namespace {
// The defaults are in place before main() runs.
const bool g_ServicesReady = (SpriteServices_Reset(), true);
}  // namespace

int Sprite_MakeLoadResultMap(const char* url, int index, int httpStatus, int status) {
    const DsMapPair pairs[] = {
        {"filename", 0, url ? url : ""},
        {"id", double(index), nullptr},
        {"http_status", double(httpStatus), nullptr},
        {"status", double(status), nullptr},
    };
    return DsMap_CreateWithPairs(int32_t(sizeof pairs / sizeof pairs[0]), pairs);
}

void SpriteTextures_UseCpuStore() {
    CpuTextures().clear();
    g_SpriteTextures = {CpuCreate, CpuFree, CpuSize, CpuRead, CpuPrefetch, CpuFlush, NoBatch};
}

int SpriteTextures_CpuCount() {
    int count = 0;
    for (const CpuTexture& texture : CpuTextures()) count += texture.pixels != nullptr;
    return count;
}

bool SpriteTextures_CpuResident(int textureId) {
    CpuTexture* texture = CpuFind(textureId);
    return texture && texture->resident;
}

const CBitmap32* SpriteTextures_CpuPixels(int textureId) {
    CpuTexture* texture = CpuFind(textureId);
    return texture ? texture->pixels.get() : nullptr;
}
