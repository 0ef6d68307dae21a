#pragma once
// Tilemaps and tile words. A tilemap element covers a rectangle of equal cells; each cell holds a
// 32-bit tile word naming a tile of a tileset (a background) and how it is turned. This module
// keeps the word's layout, resizing, the tileset geometry the drawers address tiles with, and the
// lookup of cells under a pixel.

#include <cstdint>

class CBackground;
struct CLayerTilemapElement;
struct TextureD3D;

// The tile word.
constexpr uint32_t kTileIndexMask = 0x7FFFF;     // bits 0-18; 0 is the empty tile
constexpr uint32_t kTileKeepMask = 0xFFF80000u;  // everything but the index
constexpr uint32_t kTileMirror = 0x10000000u;    // drawn with a horizontal scale of -1
constexpr uint32_t kTileFlip = 0x20000000u;      // drawn with a vertical scale of -1
constexpr uint32_t kTileRotate = 0x40000000u;    // drawn turned by -90 degrees

inline uint32_t TileWord_Index(uint32_t word) { return word & kTileIndexMask; }
inline uint32_t TileWord_SetIndex(uint32_t word, uint32_t index) { return (word & kTileKeepMask) | index; }
inline uint32_t TileWord_SetFlag(uint32_t word, uint32_t flag, bool on) { return on ? word | flag : word & ~flag; }

// Replaces the cell array with one of the new size (each side at least 1), keeping the cells that
// both share. Nothing when the size is unchanged.
void Tilemap_Resize(CLayerTilemapElement* tilemap, int32_t width, int32_t height);

// How the tile drawers address a tileset's tiles on its texture. Simple tilesets are untrimmed on
// their page, so a tile's texture rectangle follows from its cell by arithmetic; trimmed ones are
// drawn tile by tile through the background's general draw.
struct TilesetUVs {
    int32_t textureId = -1;  // -1: nothing to draw
    TextureD3D* texture = nullptr;
    float originU = 0, originV = 0;  // top-left of the first tile
    float tileU = 0, tileV = 0;      // one tile
    float stepU = 0, stepV = 0;      // from one tile to the next (tile plus both borders)
    float ratioX = 1, ratioY = 1;
    bool simple = false;
};
// False when the background has no texture or no tileset data the drawers can divide by (a
// background made at run time has tile sizes of 0).
bool Tileset_GetTileUVs(const CBackground& tileset, TilesetUVs* out);

// The cell under a pixel of a tilemap whose pixel origin is (originX, originY): false outside
// the map. The cell is clamped into the map.
bool Tilemap_CellAtPixel(const CLayerTilemapElement& tilemap, const CBackground& tileset, float originX, float originY,
                         float x, float y, int32_t* cellX, int32_t* cellY);
