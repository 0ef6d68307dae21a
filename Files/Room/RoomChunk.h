#pragma once
// The room chunk ("ROOM") of the game data file: the parse into plain records (which the data
// tool's dump shares) and the loader that builds the room templates from them.

#include <cstdint>
#include <vector>

#include "Files/Graphics/CameraViews.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Run/GameFileReader.h"

// Room records carry a physics block from this header format version; layers from room format 2.
inline constexpr int kRoomPhysicsVersion = 6;
inline constexpr int kRoomLayersFormat = 2;

// Room flag bits (the low half of the flags word).
constexpr uint32_t ROOM_VIEWS_ENABLED = 0x1;
constexpr uint32_t ROOM_CLEAR_VIEW_BACKGROUND = 0x2;
constexpr uint32_t ROOM_KEEP_DISPLAY_BUFFER = 0x4;

enum RoomLayerKind : int32_t {
    ROOM_LAYER_BACKGROUND = 1,
    ROOM_LAYER_INSTANCES = 2,
    ROOM_LAYER_ASSETS = 3,
    ROOM_LAYER_TILEMAP = 4,
};

struct RoomBackgroundRecord {
    int32_t visible, foreground, index, x, y, htiled, vtiled, hspeed, vspeed, stretch;
};

struct RoomAssetSprite {
    const char* name = nullptr;
    int32_t spriteIndex = -1;
    int32_t x = 0, y = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1;
    int32_t speedType = 0;
    float imageIndex = 0, angle = 0;
};

struct RoomLayerRecord {
    const char* name = nullptr;
    int32_t id = 0;
    int32_t kind = 0;
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    // Background layers.
    bool backgroundVisible = false, foreground = false;
    int32_t spriteIndex = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0, imageSpeed = 0;
    int32_t speedType = 0;
    // Instance layers.
    std::vector<int32_t> instanceIds;
    // Asset layers.
    std::vector<RoomTileRecord> assetTiles;
    std::vector<RoomAssetSprite> assetSprites;
    // Tilemap layers.
    int32_t tileset = -1, tilemapWidth = 0, tilemapHeight = 0;
    std::vector<uint32_t> cells;
};

struct RoomChunkRecord {
    bool present = false;  // an offset of 0 leaves the index empty
    const char* name = nullptr;
    const char* caption = nullptr;
    int32_t width = 640, height = 480, speed = 30;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = false;
    int32_t creationCodeId = -1;
    uint32_t flags = 0;         // low 16 bits of the flags word
    int16_t formatVersion = 0;  // its high 16 bits
    std::vector<RoomBackgroundRecord> backgrounds;
    std::vector<RoomViewRecord> views;
    std::vector<RoomInstanceRecord> instances;  // code fields as the file stores them (code ids)
    std::vector<RoomTileRecord> tiles;
    bool physics = false;
    float gravityX = 0, gravityY = 0, pixelsToMetres = 0;
    std::vector<RoomLayerRecord> layers;
};

// Reads every record; offsets, counts and texts are checked against the file.
bool RoomChunk_Parse(ChunkReader& chunk, int formatVersion, std::vector<RoomChunkRecord>& out);

// Fills a template from its record: settings, backgrounds, views (with their cameras in the
// newer model), placements with their code entries, and the layers.
void Room_LoadFromRecord(CRoom* room, const RoomChunkRecord& record, int formatVersion);

// The chunk receiver: builds the room table.
bool Room_Load(ChunkReader& chunk, const GameFileInfo& info);
