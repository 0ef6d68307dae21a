#pragma once
// The drawers of what a view shows: one per kind of layer element (background, instance, legacy
// tile block, single tile, tilemap), the single-tile drawer behind draw_tile, and for rooms
// without layers the merge of legacy tiles, instances and particle systems by depth. Each draws
// for an area (left, top, right, bottom in room coordinates); layer elements are offset by their
// layer's x and y.

#include <cstdint>

class CInstance;
class CLayer;
class CRoom;
class CBackground;
struct CLayerElement;
struct CLayerTilemapElement;

struct DrawArea {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Particle systems belong to the graphics side, which installs these; until then a room has none.
struct ParticleDrawServices {
    void (*drawSystem)(int32_t system) = nullptr;
    // The deepest depth that has a system, then the next one below a depth; -1e8 or less: none.
    float (*maxDepth)() = nullptr;
    float (*nextDepth)(float depth) = nullptr;
    void (*drawAtDepth)(float depth) = nullptr;
    int32_t (*systemCount)() = nullptr;
};
extern ParticleDrawServices g_ParticleDraw;

// Visible and neither destroyed nor deactivated.
bool Instance_IsDrawable(const CInstance* instance);
// Its draw event when its object has one (recorded as the instance being drawn), else its sprite.
void Instance_Draw(CInstance* instance);

void Layer_DrawBackgroundElement(const DrawArea& area, CRoom* room, CLayer* layer, CLayerElement* element);
// True when the element's instance is deactivated (the layer's drawing stops there).
bool Layer_DrawInstanceElement(const DrawArea& area, CLayer* layer, CLayerElement* element);
void Layer_DrawOldTilemapElement(const DrawArea& area, CLayer* layer, CLayerElement* element);
void Layer_DrawTileElement(const DrawArea& area, CLayer* layer, CLayerElement* element);
// With a layer: at the element's position plus the layer's, at the current depth. Without one
// (draw_tilemap): at (x, y) and the given depth.
void Layer_DrawTilemapElement(const DrawArea& area, CLayer* layer, CLayerTilemapElement* tilemap, float x, float y,
                              float depth);
// One tile (draw_tile).
void Tilemap_DrawTile(const DrawArea* area, CBackground* tileset, uint32_t word, int32_t frame, float x, float y,
                      float depth);

// Rooms without layers.
void Room_DrawDepthSorted(const DrawArea& area, CRoom* room);
void Room_DrawInstances(CRoom* room);
void Room_DrawInstancesAndParticles(const DrawArea& area, CRoom* room);
