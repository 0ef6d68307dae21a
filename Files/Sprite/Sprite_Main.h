#pragma once
// The sprite table: every sprite by resource index (its slot) with its name. Sprites come from the
// game data file's "SPRT" chunk and are made at run time; run-time sprites are appended at the end
// and named "__newsprite<slot>". Deleted slots stay empty and are never reused; a run-time load
// that fails gives its slot back to the next new sprite.

#include <cstdint>

#include "Files/Run/GameFileChunks.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Class.h"

// Fills the table from the chunk (the file block must outlive the sprites: frames and packed masks
// are used in place). A damaged chunk leaves the table empty and fails.
bool Sprite_Load(ChunkReader& chunk, const GameFileInfo& info);
// Makes textures and whole-texture entries for every sprite that has no entries from the data file.
void Sprite_InitTextures();

CSprite* Sprite_Data(int index);  // null outside the table or for an empty slot
bool Sprite_Exists(int index);
int Sprite_Find(const char* name);      // -1 when no sprite has the name
const char* Sprite_GetName(int index);  // "<undefined>" for a missing sprite
int Sprite_Count();                     // slots, empty ones included
int Sprite_CountExisting();

// Empties the table (before a data file is loaded).
void Sprite_Free();
// At program end: frees textures, sprites and names.
void Sprite_Shutdown();
void Sprite_Finalize();

// --- sprites made while the game runs ---------------------------------------------------------

// From a file in the save area or the bundle, or from an "http://" or "https://" address (loaded
// asynchronously: the index is returned at once and the sprite stays empty until the download
// completes). -1 on failure.
int Sprite_Add(const char* fileName, int frameCount, bool precise, bool transparent, bool smooth, bool preload,
               int xOrigin, int yOrigin);
int Sprite_AddAlpha(const char* fileName, int frameCount, bool precise, bool unused, int xOrigin, int yOrigin);
int Sprite_CreateEmpty();
bool Sprite_Replace(int index, const char* fileName, int frameCount, bool precise, bool transparent, bool smooth,
                    bool preload, int xOrigin, int yOrigin);
bool Sprite_ReplaceAlpha(int index, const char* fileName, int frameCount, bool precise, bool unused, int xOrigin,
                         int yOrigin);
int Sprite_Duplicate(int index);
bool Sprite_Assign(int destination, int source);
bool Sprite_Delete(int index);

// Request kind of sprite downloads and the asynchronous event number of their results.
constexpr int kSpriteDownloadKind = 5;
constexpr int kImageLoadedEvent = 60;

// What a sprite download remembers until it completes.
struct SpriteDownloadContext {
    int32_t spriteIndex = -1;
    int32_t frameCount = 1;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    int32_t flags = 0;  // bit 0 precise, bit 1 transparent, bit 2 smooth, bit 3 preload
};

int Sprite_AddAsyncCompletion(const SpriteDownloadResult& result, void* context, int* mapId);
void Sprite_AddAsyncFree(void* context);
