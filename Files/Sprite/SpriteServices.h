#pragma once
// What the sprite code needs from subsystems that are built around it: the textures of its frames,
// in the runner's texture table, and downloads, which the HTTP layer installs when it starts (until
// then downloads fail).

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

// A new texture holding the bitmap's pixels; -1 for a null or invalid bitmap. It is freed with
// GR_Texture_Free.
int SpriteTexture_Create(const CBitmap32* bitmap);
// The texture's size; false when no texture has that id.
bool SpriteTexture_Size(int textureId, int* width, int* height);
// A new block (Mem_Alloc) of width x height pixels (bytes red, green, blue, alpha) read from the
// texture, zero where the area leaves it; null when nothing of the area lies inside.
uint32_t* SpriteTexture_ReadPixels(int textureId, int x, int y, int width, int height);
// Residency: make the device texture now, or release it keeping the pixels. The running vertex
// batch is submitted (VertexBuilder_Flush) before textures are released.
void SpriteTexture_Prefetch(int textureId);
void SpriteTexture_Flush(int textureId);

struct SpriteHostServices {
    // Starts an asynchronous GET; false when it cannot start (the context is then freed by the
    // caller through `free`).
    bool (*httpGet)(const char* url, int requestKind, SpriteDownloadCompletion completion, SpriteDownloadFree free,
                    void* context);
    // Switches on the console line for failed requests.
    void (*httpReportErrors)();
};

extern SpriteHostServices g_SpriteHost;

// Puts every service back to its default.
void SpriteServices_Reset();

// A new ds_map with an image download's result, for the image-loaded event: "filename" (the URL),
// "id" (the sprite or background index), "http_status" and "status".
int Sprite_MakeLoadResultMap(const char* url, int index, int httpStatus, int status);
