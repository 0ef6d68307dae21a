// Tilemap cells: resizing, tileset geometry and the cell under a pixel.

#include "Files/Room/Tilemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Background/Background.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Support/Support_Math.h"

void Tilemap_Resize(CLayerTilemapElement* tilemap, int32_t width, int32_t height) {
    if (!tilemap || (width == tilemap->width && height == tilemap->height)) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The trailing parentheses zero the array, so cells outside the old map hold the empty tile.
    // The cast makes the product size_t and keeps it from overflowing 32 bits.
    auto* cells = new uint32_t[static_cast<size_t>(width) * height]();
    const int32_t rows = std::min(height, tilemap->height), columns = std::min(width, tilemap->width);
    if (tilemap->cells) {
        // Rows are copied one at a time because the row length changes: going from 4 × 3 to 6 × 2
        // copies 2 rows of 4 cells, and row 1 moves from index 4 to index 6.
        for (int32_t row = 0; row < rows; ++row) {
            std::memcpy(cells + static_cast<size_t>(row) * width,
                        tilemap->cells + static_cast<size_t>(row) * tilemap->width, sizeof(uint32_t) * columns);
        }
    }
    // Cells read from the game data are the element's own copy here, so the old array is always ours.
    delete[] tilemap->cells;
    tilemap->cells = cells;
    tilemap->width = width;
    tilemap->height = height;
}

bool Tileset_GetTileUVs(const CBackground& tileset, TilesetUVs* out) {
    *out = TilesetUVs{};
    if (!tileset.HasTilesetGeometry()) return false;
    const TexturePageEntry* entry = tileset.Entry();
    // A texture of the tileset's own takes precedence over its page entry. The image then starts
    // at the texture's corner, so neither a page offset nor a ratio applies.
    const bool ownTexture = tileset.TextureId() >= 0;
    const int32_t textureId = ownTexture ? tileset.TextureId() : (entry ? entry->texture : -1);
    const TextureEntry* texture = GR_Texture_GetLoaded(textureId);
    if (!texture || !texture->texture) return false;
    out->textureId = textureId;
    out->texture = texture->texture;
    const float texelU = texture->texelWidth, texelV = texture->texelHeight;
    if (ownTexture) {
        out->tileU = tileset.tileWidth * texelU;
        out->tileV = tileset.tileHeight * texelV;
        // Each tile has a border on both sides: with 16 pixel tiles and a border of 2, the step is
        // 20 and the tiles start at 2, 22, 42.
        out->stepU = (tileset.tileWidth + 2 * tileset.borderX) * texelU;
        out->stepV = (tileset.tileHeight + 2 * tileset.borderY) * texelV;
        out->originU = tileset.borderX * texelU;
        out->originV = tileset.borderY * texelV;
        out->simple = true;
        return true;
    }
    if (!entry || entry->bw <= 0 || entry->bh <= 0) return false;
    // Page pixels per image pixel. An image 512 wide kept at 256 has a ratio of 0.5, so a 16 pixel
    // tile takes 8 pixels on the page.
    out->ratioX = static_cast<float>(entry->w) / entry->bw;
    out->ratioY = static_cast<float>(entry->h) / entry->bh;
    const bool trimmed = entry->xoffset != 0 || entry->yoffset != 0 || entry->tw != entry->bw || entry->th != entry->bh;
    // Still a success: the texture and ratios are filled in, but simple stays false and the tile
    // rectangle stays 0, so callers must test simple before using it.
    if (trimmed) return true;
    out->tileU = tileset.tileWidth * out->ratioX * texelU;
    out->tileV = tileset.tileHeight * out->ratioY * texelV;
    out->stepU = (tileset.tileWidth + 2 * tileset.borderX) * out->ratioX * texelU;
    out->stepV = (tileset.tileHeight + 2 * tileset.borderY) * out->ratioY * texelV;
    // The entry's position is already in page pixels, so only the border is scaled.
    out->originU = (entry->x + tileset.borderX * out->ratioX) * texelU;
    out->originV = (entry->y + tileset.borderY * out->ratioY) * texelV;
    out->simple = true;
    return true;
}

bool Tilemap_CellAtPixel(const CLayerTilemapElement& tilemap, const CBackground& tileset, float originX, float originY,
                         float x, float y, int32_t* cellX, int32_t* cellY) {
    const float px = x - originX, py = y - originY;
    // A tileset without tile sizes has no cells: every pixel lies outside (and nothing divides by 0).
    if (px < 0 || py < 0 || px >= static_cast<float>(tileset.tileWidth) * tilemap.width ||
        py >= static_cast<float>(tileset.tileHeight) * tilemap.height) {
        return false;
    }
    const float reciprocalX = 1.0f / tileset.tileWidth, reciprocalY = 1.0f / tileset.tileHeight;
    // With 16 pixel tiles, px = 35 gives 2.19 and so column 2. The clamp below holds the cell
    // inside the map however the reciprocal was rounded.
    const int32_t column = Math_CoordinateFloor(static_cast<double>(px) * reciprocalX);
    const int32_t row = Math_CoordinateFloor(static_cast<double>(py) * reciprocalY);
    *cellX = std::clamp(column, 0, std::max(tilemap.width - 1, 0));
    *cellY = std::clamp(row, 0, std::max(tilemap.height - 1, 0));
    return true;
}
