#pragma once
// Backgrounds: images used for the legacy room backgrounds and tiles and, in the newer engine model,
// as tilesets of tilemaps. Backgrounds of the game data file ("BGND" chunk) draw from a rectangle
// of a texture page; backgrounds made while the game runs keep a bitmap and a texture of their own
// with a page entry that covers it. The table holds them by index with their names.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/File/ChunkReceiver.h"
#include "Files/Graphics/BackgroundImage.h"
#include "Files/Sprite/SpriteServices.h"

class CBitmap32;
class IBitmap;
struct TexturePageEntry;

class CBackground final : public IBackgroundImage {
public:
    CBackground();
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Frees the bitmap, an owned entry and the texture; size, flags and tileset geometry back to 0.
    void Free();
    // A background of the data file: its page entry (not owned) and tileset fields.
    bool LoadFromChunk(const struct BackgroundChunkRecord& record);
    void Assign(const CBackground& source);
    void CreateColour(int width, int height, uint32_t colour, bool preload);
    void CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind, bool preload);
    void CreateFromImage(const IBitmap* image, bool removeBackground, bool smooth, bool preload, bool keepAlpha);
    // Decodes JPEG, GIF or PNG by signature; false when none decoded.
    bool LoadFromEncoded(const uint8_t* bytes, int size, bool removeBackground, bool smooth, bool preload,
                         bool keepAlpha);
    // Always true; an unreadable or undecodable file leaves an empty background and a console line.
    bool LoadFromFile(const char* path, bool removeBackground, bool smooth, bool preload, bool keepAlpha);
    void CreateTexture();
    void MakeOwnEntry();
    void FreeTexture();
    bool ExtractBitmap();
    void SetAlphaFrom(const CBackground& other);

    // The entry to draw with: the page entry, or null when the background only has a texture id.
    TexturePageEntry* Entry() const { return entry; }
    int TextureId() const { return textureId; }
    const CBitmap32* Bitmap() const { return bitmap; }
    // Whether the background has anything to draw from.
    bool HasTexture() const { return entry != nullptr || textureId >= 0; }
    // Tileset data that the tile drawers can divide by.
    bool HasTilesetGeometry() const { return tileWidth > 0 && tileHeight > 0 && tileColumns > 0 && framesPerTile > 0; }
    // The page cell shown for a tile index at an animation frame; 0 (draw nothing) outside the table.
    int32_t TileCell(int64_t tileIndex, int64_t frame) const;

    // --- drawing (BackgroundDraw.cpp); angles in degrees -------------------------------------
    bool Draw(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) const override;
    bool DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const override;
    bool DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  uint32_t colour, float alpha) const override;
    bool DrawSimple(float x, float y) const override;
    bool DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha) const override;
    bool DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left, float top,
                   float width, float height, uint32_t colour, float alpha) const override;

    int32_t width = 0, height = 0;
    bool transparent = false, smooth = false, preload = false;
    int32_t textureId = -1;
    CBitmap32* bitmap = nullptr;        // owned
    TexturePageEntry* entry = nullptr;  // the page table's, or owned (ownsEntry)
    bool ownsEntry = false;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t borderX = 0, borderY = 0;
    int32_t tileColumns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int64_t frameTime = 0;         // microseconds per animation frame
    std::vector<int32_t> tileIds;  // tileCount × framesPerTile page cell ids
};

// One entry of the "BGND" chunk as read from the file.
struct BackgroundChunkRecord {
    bool present = false;
    const char* name = nullptr;
    bool transparent = false, smooth = false, preload = false;
    uint32_t entryOffset = 0;
    int32_t tilesetVersion = 0;
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, tileColumns = 0, framesPerTile = 0, tileCount = 0;
    int64_t frameTime = 0;
    std::vector<int32_t> tileIds;
};

// Reads the chunk; tileset fields only in the newer model and for a tileset version above 1. The
// tile id table must lie inside the file. False (with the reason in the reader) when damaged.
bool BackgroundChunk_Parse(ChunkReader& chunk, const GameFileInfo& info, std::vector<BackgroundChunkRecord>& out);

// --- the background table ---------------------------------------------------------------------

// Puts the older model's background lookup of the drawing built-ins in place.
void Background_Init();
// What rooms ask of a background: its size (false when it does not exist), and its tileset's frame
// time and frames per tile (false when it is no tileset).
bool Background_Size(int32_t index, int32_t* width, int32_t* height);
bool Background_TilesetTiming(int32_t index, int64_t* frameTime, int32_t* framesPerTile);
bool Background_Load(ChunkReader& chunk, const GameFileInfo& info);
void Background_InitTextures();
CBackground* Background_Data(int index);
bool Background_Exists(int index);
int Background_Find(const char* name);
const char* Background_GetName(int index);
int Background_Count();
int Background_NewSlot();
int Background_Add(const char* path, bool removeBackground, bool smooth, bool preload);
int Background_AddAlpha(const char* path, bool preload);
bool Background_Replace(int index, const char* path, bool removeBackground, bool smooth, bool preload);
bool Background_ReplaceAlpha(int index, const char* path, bool preload);
bool Background_Assign(int target, int source);
int Background_Duplicate(int index);
bool Background_Delete(int index);
void Background_DeleteAll();
void Background_Free();
void Background_Shutdown();

// Request kind of background downloads.
constexpr int kBackgroundDownloadKind = 6;
int Background_AddAsyncCompletion(const SpriteDownloadResult& result, void* context, int* mapId);
