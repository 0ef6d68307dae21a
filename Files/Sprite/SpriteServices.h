#pragma once
// What the sprite code needs from subsystems that are built around it: textures, files, instances,
// screen and surface grabs, downloads and asynchronous result maps. Each owner installs its own
// functions when it starts; until then grabs and downloads fail and nothing outside the sprite
// table is told of changes. Textures are the runner's texture table; files come from the save area
// and the bundle of the file layer.

#include <cstdint>
#include <string>

class CBitmap32;
class CInstance;
class IBitmap;

// A finished download, as the HTTP layer hands it to the completion callback.
struct SpriteDownloadResult {
    std::string url;
    int httpStatus = 0;
    const uint8_t* bytes = nullptr;
    int size = 0;
};

// Called by the HTTP layer on the main thread when a request ends; returns the asynchronous event
// number to fire with the map written to mapId.
using SpriteDownloadCompletion = int (*)(const SpriteDownloadResult& result, void* context, int* mapId);
using SpriteDownloadFree = void (*)(void* context);

struct SpriteTextureServices {
    // A new texture holding the bitmap's pixels; -1 for a null or invalid bitmap.
    int (*createFromBitmap)(const CBitmap32* bitmap);
    void (*free)(int textureId);
    // The texture's size; false when no texture has that id.
    bool (*size)(int textureId, int* width, int* height);
    // A new block (Mem_Alloc) of width x height pixels (bytes red, green, blue, alpha) read from the
    // texture, zero where the area leaves it; null when nothing of the area lies inside.
    uint32_t* (*readPixels)(int textureId, int x, int y, int width, int height);
    // Residency: make the device texture now, or release it keeping the pixels.
    void (*prefetch)(int textureId);
    void (*flush)(int textureId);
    // Submits the running vertex batch (before textures are released).
    void (*flushBatch)();
};

struct SpriteFileServices {
    bool (*saveFileExists)(const char* name);
    bool (*bundleFileExists)(const char* name);
    // Full paths for reading (empty when refused).
    std::string (*resolveSavePath)(const char* name);
    std::string (*resolveBundlePath)(const char* name);
    // The whole file; false when missing or unreadable.
    bool (*loadSaveFile)(const char* name, std::string& bytes);
    bool (*loadBundleFile)(const char* name, std::string& bytes);
};

struct SpriteHostServices {
    // Every instance drawing or colliding with the sprite recomputes its box.
    void (*invalidateInstancesForSprite)(int spriteIndex);
    // The image index of an instance (self of a built-in); 0 without one.
    double (*imageIndexOf)(CInstance* instance);
    // New 32-bit images (deleted by the caller), null on failure.
    IBitmap* (*grabScreen)(int x, int y, int width, int height);
    bool (*surfaceExists)(int surface);
    IBitmap* (*grabSurface)(int surface, int x, int y, int width, int height);
    // Starts an asynchronous GET; false when it cannot start (the context is then freed by the
    // caller through `free`).
    bool (*httpGet)(const char* url, int requestKind, SpriteDownloadCompletion completion, SpriteDownloadFree free,
                    void* context);
    // Switches on the console line for failed requests.
    void (*httpReportErrors)();
    // A new ds_map with the image-load result: "filename", "id", "http_status", "status".
    int (*makeLoadResultMap)(const char* url, int spriteIndex, int httpStatus, int status);
};

extern SpriteTextureServices g_SpriteTextures;
extern SpriteFileServices g_SpriteFiles;
extern SpriteHostServices g_SpriteHost;

// Puts every service back to its default.
void SpriteServices_Reset();

// A processor-side texture store in place of the texture table, for tests that run without a
// graphics device (read-back and residency then work on plain pixel copies).
void SpriteTextures_UseCpuStore();
int SpriteTextures_CpuCount();                   // textures made and not freed
bool SpriteTextures_CpuResident(int textureId);  // made resident and not flushed since
const CBitmap32* SpriteTextures_CpuPixels(int textureId);
