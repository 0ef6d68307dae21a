#include "Files/Sprite/SpriteServices.h"

#include <memory>

#include "Files/DataStructures/DsMap.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Image/Bitmap.h"
#include "Files/Image/Bitmap32.h"

namespace {

// --- downloads, until the HTTP layer installs its own ------------------------------------------------

bool NoHttp(const char*, int, SpriteDownloadCompletion, SpriteDownloadFree, void*) { return false; }
void NoHttpReports() {}

}  // namespace

SpriteHostServices g_SpriteHost;

void SpriteServices_Reset() { g_SpriteHost = {NoHttp, NoHttpReports}; }

namespace {
// The defaults are in place before main() runs.
const bool g_ServicesReady = (SpriteServices_Reset(), true);
}  // namespace

// The intermediate TBitmap belongs to this function and is freed on return, whether or not the
// texture could be made.
int SpriteTexture_Create(const CBitmap32* bitmap) {
    if (!bitmap || !bitmap->IsValid()) return -1;
    std::unique_ptr<TBitmap> image(bitmap->CreateTBitmap());
    return image ? GR_Texture_CreateFromBitmap(image.get()) : -1;
}

// Either output pointer may be null; on failure both outputs keep their old values.
bool SpriteTexture_Size(int id, int* width, int* height) {
    TextureD3D* texture = GR_Texture_Get(id);
    if (!texture) return false;
    if (width) *width = texture->width;
    if (height) *height = texture->height;
    return true;
}

uint32_t* SpriteTexture_ReadPixels(int id, int x, int y, int width, int height) {
    return reinterpret_cast<uint32_t*>(GR_D3D_GetTexturePixels(GR_Texture_Get(id), x, y, width, height));
}

void SpriteTexture_Prefetch(int id) { GR_D3D_PrefetchTexture(GR_Texture_Get(id)); }
void SpriteTexture_Flush(int id) { GR_D3D_FlushTexture(GR_Texture_Get(id)); }

int Sprite_MakeLoadResultMap(const char* url, int index, int httpStatus, int status) {
    // A null URL is stored as an empty string, so the map has all four keys.
    const DsMapPair pairs[] = {
        {"filename", 0, url ? url : ""},
        {"id", double(index), nullptr},
        {"http_status", double(httpStatus), nullptr},
        {"status", double(status), nullptr},
    };
    return DsMap_CreateWithPairs(int32_t(sizeof pairs / sizeof pairs[0]), pairs);
}
