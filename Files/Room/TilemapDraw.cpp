// Drawing tilemaps and single tiles. On a simple tileset (untrimmed on its page) only the cells
// that can be visible are visited and their quads are written straight into the vertex batch; a
// trimmed tileset is drawn cell by cell through the background's general draw.

#include <algorithm>
#include <cmath>

#include "Files/Background/Background.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Tilemap.h"

namespace {

struct TileVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(TileVertex) == 24, "the batch's textured vertex");

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Where a page cell lies on the tileset's texture.
struct CellUVs {
    float u0, v0, u1, v1;
};

CellUVs CellRect(const TilesetUVs& uvs, const CBackground& tileset, int32_t cell) {
    const int32_t column = cell % tileset.tileColumns, row = cell / tileset.tileColumns;
    const float u0 = uvs.originU + column * uvs.stepU, v0 = uvs.originV + row * uvs.stepV;
    return {u0, v0, u0 + uvs.tileU, v0 + uvs.tileV};
}

// Six vertices of one tile at (x, y): mirror swaps the texture's left and right, flip its top and
// bottom, and rotate turns it a quarter clockwise (the -90 degrees of the general draw).
void WriteTile(TileVertex* v, const CellUVs& r, uint32_t word, float x, float y, float w, float h, float z) {
    // Texture corners shown at the screen's top-left, top-right, bottom-right, bottom-left.
    float u[4] = {r.u0, r.u1, r.u1, r.u0};
    float t[4] = {r.v0, r.v0, r.v1, r.v1};
    if (word & kTileMirror) {
        std::swap(u[0], u[1]);
        std::swap(u[2], u[3]);
    }
    if (word & kTileFlip) {
        std::swap(t[0], t[3]);
        std::swap(t[1], t[2]);
    }
    if (word & kTileRotate) {
        const float su[4] = {u[3], u[0], u[1], u[2]}, st[4] = {t[3], t[0], t[1], t[2]};
        std::copy(su, su + 4, u);
        std::copy(st, st + 4, t);
    }
    const float px[4] = {x, x + w, x + w, x}, py[4] = {y, y, y + h, y + h};
    constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int k = kOrder[i];
        v[i] = {u[k], t[k], kWhite, px[k], py[k], z};
    }
}

// One tile through the background's general draw: the scales and the position are chosen so that
// the turned tile covers its cell.
void DrawTileGeneral(const CBackground& tileset, int32_t cell, uint32_t word, float x, float y) {
    const int32_t column = cell % tileset.tileColumns, row = cell / tileset.tileColumns;
    const float w = static_cast<float>(tileset.tileWidth), h = static_cast<float>(tileset.tileHeight);
    const float left = column * (w + 2 * tileset.borderX) + tileset.borderX;
    const float top = row * (h + 2 * tileset.borderY) + tileset.borderY;
    const float xscale = (word & kTileMirror) ? -1.0f : 1.0f, yscale = (word & kTileFlip) ? -1.0f : 1.0f;
    float px = x, py = y, angle = 0;
    if (word & kTileRotate) {
        // Turned by -90 degrees about (px, py), a local point (a, b) lands at (px - b, py + a).
        angle = -90.0f;
        px += yscale > 0 ? h : 0;
        py += xscale < 0 ? w : 0;
    } else {
        px += xscale < 0 ? w : 0;
        py += yscale < 0 ? h : 0;
    }
    tileset.DrawGeneral(left, top, w, h, px, py, xscale, yscale, angle, kWhite, kWhite, kWhite, kWhite, 1.0f);
}

// The page cell of a (masked) word at a frame; 0 when nothing is to be drawn. Indices outside the
// tileset's table draw nothing.
int32_t PageCell(const CBackground& tileset, uint32_t word, int64_t frame) {
    const uint32_t index = TileWord_Index(word);
    if (index == 0) return 0;
    return tileset.TileCell(index, frame);
}

void DrawSimpleCells(const DrawArea& area, const CLayerTilemapElement& map, const CBackground& tileset,
                     const TilesetUVs& uvs, uint32_t mask, float x, float y, int64_t frame) {
    const int32_t tw = tileset.tileWidth, th = tileset.tileHeight;
    const int32_t firstColumn = std::clamp(static_cast<int32_t>(area.left - x) / tw, 0, map.width);
    const int32_t lastColumn = std::clamp(static_cast<int32_t>(area.right + tw - x) / tw, 0, map.width);
    const int32_t firstRow = std::clamp(static_cast<int32_t>(area.top - y) / th, 0, map.height);
    const int32_t lastRow = std::clamp(static_cast<int32_t>(area.bottom + th - y) / th, 0, map.height);
    const float z = g_Projection.depth;
    const int runCells = VertexBuilder_GetMaxVerts() / 6;
    int64_t remaining = int64_t{lastColumn - firstColumn} * (lastRow - firstRow);
    TileVertex* run = nullptr;
    int reserved = 0, used = 0;
    for (int32_t row = firstRow; row < lastRow; ++row) {
        for (int32_t column = firstColumn; column < lastColumn; ++column, --remaining) {
            const uint32_t word = map.cells[static_cast<size_t>(row) * map.width + column] & mask;
            const int32_t cell = PageCell(tileset, word, frame);
            if (cell == 0) continue;
            if (used == reserved) {
                if (run && reserved > used) VertexBuilder_UnallocVerts((reserved - used) * 6);
                reserved = static_cast<int>(std::min<int64_t>(remaining, runCells));
                used = 0;
                run = static_cast<TileVertex*>(
                    VertexBuilder_AllocVerts(PrimitiveType_TriangleList, uvs.texture, 24, reserved * 6));
            }
            WriteTile(run + used * 6, CellRect(uvs, tileset, cell), word, column * tw + x, row * th + y,
                      static_cast<float>(tw), static_cast<float>(th), z);
            ++used;
        }
    }
    if (run && reserved > used) VertexBuilder_UnallocVerts((reserved - used) * 6);
}

}  // namespace

void Layer_DrawTilemapElement(const DrawArea& area, CLayer* layer, CLayerTilemapElement* map, float x, float y,
                              float depth) {
    if (!map || !map->cells || map->width <= 0 || map->height <= 0) return;
    CBackground* tileset = Background_Data(map->tileset);
    TilesetUVs uvs;
    if (!tileset || !tileset->HasTexture() || !Tileset_GetTileUVs(*tileset, &uvs)) return;
    const uint32_t mask = map->mask & g_Layers.tilemapGlobalMask;
    const int64_t frame = static_cast<int64_t>(map->frame) % tileset->framesPerTile;
    if (layer) {
        x = map->x + layer->x;
        y = map->y + layer->y;
    } else {
        GR_SetDepth(depth);
    }
    if (uvs.simple) {
        DrawSimpleCells(area, *map, *tileset, uvs, mask, x, y, frame);
        return;
    }
    for (int32_t row = 0; row < map->height; ++row) {
        for (int32_t column = 0; column < map->width; ++column) {
            const uint32_t word = map->cells[static_cast<size_t>(row) * map->width + column] & mask;
            const int32_t cell = PageCell(*tileset, word, frame);
            if (cell == 0) continue;
            DrawTileGeneral(*tileset, cell, word, column * tileset->tileWidth + x, row * tileset->tileHeight + y);
        }
    }
}

void Tilemap_DrawTile(const DrawArea* area, CBackground* tileset, uint32_t word, int32_t frame, float x, float y,
                      float depth) {
    TilesetUVs uvs;
    if (!area || !tileset || !Tileset_GetTileUVs(*tileset, &uvs)) return;
    word &= g_Layers.tilemapGlobalMask;
    const int32_t wrapped = ((frame % tileset->framesPerTile) + tileset->framesPerTile) % tileset->framesPerTile;
    const int32_t cell = PageCell(*tileset, word, wrapped);
    if (cell == 0) return;
    GR_SetDepth(depth);
    if (!uvs.simple) {
        DrawTileGeneral(*tileset, cell, word, x, y);
        return;
    }
    auto* v = static_cast<TileVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, uvs.texture, 24, 6));
    WriteTile(v, CellRect(uvs, *tileset, cell), word, x, y, static_cast<float>(tileset->tileWidth),
              static_cast<float>(tileset->tileHeight), g_Projection.depth);
}
