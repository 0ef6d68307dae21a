#pragma once
// What the sprite code needs from subsystems that are built around it: textures and downloads. The
// HTTP layer installs its downloads when it starts; until then downloads fail. Textures are the
// runner's texture table.

#include <cstdint>
#include <string>

class CBitmap32;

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

struct SpriteHostServices {
    // Starts an asynchronous GET; false when it cannot start (the context is then freed by the
    // caller through `free`).
    bool (*httpGet)(const char* url, int requestKind, SpriteDownloadCompletion completion, SpriteDownloadFree free,
                    void* context);
    // Switches on the console line for failed requests.
    void (*httpReportErrors)();
};

extern SpriteTextureServices g_SpriteTextures;
extern SpriteHostServices g_SpriteHost;

// Puts every service back to its default.
void SpriteServices_Reset();

// A new ds_map with an image download's result, for the image-loaded event: "filename" (the URL),
// "id" (the sprite or background index), "http_status" and "status".
int Sprite_MakeLoadResultMap(const char* url, int index, int httpStatus, int status);

// A processor-side texture store in place of the texture table, for tests that run without a
// graphics device (read-back and residency then work on plain pixel copies).
void SpriteTextures_UseCpuStore();
int SpriteTextures_CpuCount();                   // textures made and not freed
bool SpriteTextures_CpuResident(int textureId);  // made resident and not flushed since
const CBitmap32* SpriteTextures_CpuPixels(int textureId);
