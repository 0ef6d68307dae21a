#pragma once
// The texture table: every device texture that drawing code may name is registered here under a
// small integer id. Sprites, backgrounds, fonts and tile sets own texture-page entries that point
// at these ids; surfaces and run-time fonts add textures of their own. A freed id is reused by the
// next creation (lowest first); the table only shrinks at shutdown.

#include <cstddef>
#include <cstdint>

struct TextureD3D;
class TBitmap;

struct TextureEntry {
    TextureD3D* texture = nullptr;  // null when not loaded
    int16_t width = 0;              // of the image placed on the texture
    int16_t height = 0;
    float texelWidth = 0.0f;  // 1 / width of the device texture as created
    float texelHeight = 0.0f;
    uint8_t loaded = 0;  // 1 while the entry holds a texture
};

struct TextureTable {
    TextureEntry** entries = nullptr;
    int32_t count = 0;     // highest index in use + 1
    int32_t capacity = 0;  // records that exist
};
extern TextureTable g_TextureTable;

// Surface depth buffers (surface_depth_disable clears it): render targets made while it is set get
// a depth-stencil buffer.
extern bool g_SurfaceDepthEnabled;

// Creation: each returns the new id, or -1.
int GR_Texture_AllocEntry();
// A page image of the game data file (PNG or "RAW "); with allowDownscale false the global texture
// scale never shrinks it. The block stays where it is (it belongs to the game data).
int GR_Texture_CreateFromPage(const uint8_t* block, size_t size, bool allowDownscale);
// Raw 32-bit pixels when size = width × height × 4, else an encoded image (copied).
int GR_Texture_CreateFromData(int width, int height, const uint8_t* block, size_t size);
// An encoded image (copied); width and height are the decoded image's.
int GR_Texture_CreateFromImage(const uint8_t* block, size_t size);
int GR_Texture_CreateFromBitmap(TBitmap* bitmap);
// White pixels with the given alpha bytes (one per pixel, rows of `width`).
int GR_Texture_CreateFromAlpha(int width, int height, const uint8_t* alpha);
int GR_Texture_CreateRenderTarget(int width, int height, bool renderTarget, bool special, int surfaceFormat);
int GR_Texture_AddExisting(TextureD3D* texture, int width, int height);

// Queries: a bad id gives null, false or 1.0, never an error.
bool GR_Texture_Exists(int id);
TextureD3D* GR_Texture_Get(int id);
TextureEntry* GR_Texture_GetLoaded(int id);
float GR_Texture_GetWidthFraction(int id);
float GR_Texture_GetHeightFraction(int id);

void GR_Texture_Free(int id);
void GR_Texture_Preload(int id);
void GR_Texture_SetPriority(int id, int priority);
// Releases the GPU objects of every texture; those kept on flush-all only when `all`.
void GR_Texture_FlushAll(bool all);
// Forgets every entry without touching device textures (device start-up).
void GR_Texture_ClearTable();
// Frees every loaded texture and the table.
void GR_Texture_Shutdown();
