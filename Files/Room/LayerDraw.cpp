// The drawers of layer elements and of the legacy room content (tiles, instances and particle
// systems merged by depth).

#include "Files/Room/LayerDraw.h"

#include <algorithm>

#include "Files/Background/Background.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

// Each pointer is tested on its own by the wrappers below, so a partly installed set works too.
ParticleDrawServices g_ParticleDraw;

namespace {

// The loops compare with a strict greater-than, so a depth of exactly this value also ends the
// particle walk.
constexpr float kNoParticleDepth = -1e8f;
// Legacy items deeper than this are drawn here, in front of the legacy backgrounds (12000).
constexpr float kDeepestLegacyItem = 11000.0f;

// The fields are six of four bytes each, which is the stride of 24 that FillTarget passes; a new
// field means changing that number too.
struct ColourVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// Replaces the top byte of the colour with alpha. The product is truncated, so 0.5 gives 127 and
// 0xFF8040 becomes 0x7FFF8040. The clamp keeps an alpha above 1 from wrapping round to a faint
// one.
uint32_t WithAlpha(uint32_t blend, float alpha) {
    const int byte = std::clamp(static_cast<int>(alpha * 255.0f), 0, 255);
    return (blend & 0xFFFFFFu) | static_cast<uint32_t>(byte) << 24;
}

// A tile rectangle (scales may be negative) touches the area.
bool TileTouches(const DrawArea& area, float x, float y, const CRoomTile& tile) {
    // A negative scale puts the second corner before the first: x 100, width 32 and xscale -1 give
    // 68, hence the sorting on the next line. Edges are inclusive, so a tile that only shares a
    // border with the area counts as touching.
    const float x2 = x + tile.width * tile.xscale, y2 = y + tile.height * tile.yscale;
    const float minX = std::min(x, x2), maxX = std::max(x, x2), minY = std::min(y, y2), maxY = std::max(y, y2);
    return area.right >= minX && area.bottom >= minY && maxX >= area.left && maxY >= area.top;
}

// A tile of a layer: frame 0 of a sprite (the newer model's legacy tiles name sprites).
void DrawLayerTile(const DrawArea& area, CLayer* layer, const CRoomTile& tile) {
    if (!tile.visible) return;
    CSprite* sprite = Sprite_Data(tile.backgroundIndex);
    if (!sprite) return;
    // Stored positions are relative to the layer, so moving a layer moves its tiles without
    // rewriting them. The area test has to use the shifted position.
    const float x = tile.x + layer->x, y = tile.y + layer->y;
    if (!TileTouches(area, x, y, tile)) return;
    sprite->DrawPart(0, static_cast<float>(tile.left), static_cast<float>(tile.top), static_cast<float>(tile.width),
                     static_cast<float>(tile.height), x, y, tile.xscale, tile.yscale, static_cast<uint32_t>(tile.blend),
                     tile.alpha);
}

// Fills the whole target with a colour: a clip-space quad under identity matrices.
void FillTarget(uint32_t colour) {
    // SetMatrices replaces all three matrices at once, so all three are saved for restoring after
    // the quad.
    float world[16], view[16], projection[16];
    GR_D3D_GetMatrix(Transform_World, world);
    GR_D3D_GetMatrix(Transform_View, view);
    GR_D3D_GetMatrix(Transform_Projection, projection);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GR_D3D_SetMatrices(identity, identity, identity);
    StateManager_PushState();
    StateManager_SetRenderState(RS_CullMode, 0);
    auto* v =
        static_cast<ColourVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, g_GRState.whiteTexture, 24, 6));
    // Clip space runs from -1 to 1 on both axes, so these corners cover the target whatever its
    // size. The order below makes two triangles that share the diagonal from corner 0 to corner 2.
    const float px[4] = {-1, 1, 1, -1}, py[4] = {1, 1, -1, -1};
    constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) v[i] = {0.5f, 0.5f, colour, px[kOrder[i]], py[kOrder[i]], 0.0f};
    // The quad must be submitted while the identity matrices and the pushed state are still in
    // force; restoring them first would place it in room space.
    VertexBuilder_Flush();
    GR_D3D_SetMatrices(world, view, projection);
    StateManager_PopState();
}

// A depth of 15000 is drawn at 11000, while 500 stays as it is. Only the drawing depth is capped:
// the merge below compares the uncapped values.
float LegacyDepth(float depth) { return std::min(depth, kDeepestLegacyItem); }

// The previous drawable instance from `instance` (inclusive), walking toward the front.
CInstance* DrawableFrom(CInstance* instance) {
    while (instance && !Instance_IsDrawable(instance)) instance = instance->previousInRoom;
    return instance;
}

// The next visible tile from position i (deepest first).
int NextVisibleTile(const CRoom& room, int i) {
    while (i < static_cast<int>(room.tiles.size()) && !room.tiles[i].visible) ++i;
    // Equals the tile count when no visible tile is left, which the merge takes as the end.
    return i;
}

float FirstParticleDepth() { return g_ParticleDraw.maxDepth ? g_ParticleDraw.maxDepth() : kNoParticleDepth; }
// The installed function has to return a smaller depth each time, since the particle loops end
// only when the value sinks to kNoParticleDepth.
float NextParticleDepth(float depth) {
    return g_ParticleDraw.nextDepth ? g_ParticleDraw.nextDepth(depth) : kNoParticleDepth;
}
void DrawParticlesAt(float depth) {
    if (g_ParticleDraw.drawAtDepth) g_ParticleDraw.drawAtDepth(depth);
}

}  // namespace

bool Instance_IsDrawable(const CInstance* instance) {
    constexpr uint32_t kState = INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE;
    // One masked comparison checks that the visible bit is set and the other two are clear. Null
    // gives false.
    return instance && (instance->instanceFlags & kState) == INSTANCE_VISIBLE;
}

void Instance_Draw(CInstance* instance) {
    if (instance->object && instance->object->HasEvent(EVENT_DRAW, 0)) {
        // Drawing can nest when a draw event draws another instance, so the outer one is
        // remembered and put back instead of being reset to null.
        CInstance* const previous = Sprite_DrawInstance;
        Sprite_DrawInstance = instance;
        Instance_PerformEvent(instance, instance, EVENT_DRAW, 0);
        Sprite_DrawInstance = previous;
        return;
    }
    // Reached only without a draw event: an object that has one must draw its own sprite.
    CSprite* sprite = Sprite_Data(instance->spriteIndex);
    if (!sprite) return;
    if (instance->instanceFlags & INSTANCE_PLAIN_DRAW) {
        sprite->DrawInstanceSimple(instance);
    } else {
        sprite->DrawInstance(instance);
    }
}

void Layer_DrawBackgroundElement(const DrawArea& area, CRoom* room, CLayer* layer, CLayerElement* element) {
    auto* background = static_cast<CLayerBackgroundElement*>(element);
    const CLayerBackgroundData* data = background->data;
    if (!data || !data->visible) return;
    CSprite* sprite = Sprite_Data(data->spriteIndex);
    if (!sprite) {
        // Without a sprite the colour covers the whole target; the area and the layer's offset
        // play no part.
        FillTarget(WithAlpha(static_cast<uint32_t>(data->blend), data->alpha));
        return;
    }
    float xscale = data->xscale, yscale = data->yscale;
    // Stretching replaces the element's own scale: a sprite 256 wide in a room 1024 wide gets
    // xscale 4. The size tests keep the division from meeting a zero.
    if (data->stretch && room && sprite->width > 0 && sprite->height > 0) {
        xscale = static_cast<float>(room->width) / sprite->width;
        yscale = static_cast<float>(room->height) / sprite->height;
    }
    // The origin belongs to the sprite that other drawers share. It is zeroed so that tiling
    // starts at the sprite's top left corner, and it must be put back before leaving, or later
    // draws of that sprite would shift.
    const int32_t xOrigin = sprite->xOrigin, yOrigin = sprite->yOrigin;
    sprite->xOrigin = sprite->yOrigin = 0;
    sprite->DrawTiled(static_cast<int>(data->imageIndex), layer->x, layer->y, xscale, yscale, data->htiled,
                      data->vtiled, area.left, area.top, area.right - area.left, area.bottom - area.top,
                      static_cast<uint32_t>(data->blend), data->alpha);
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
}

bool Layer_DrawInstanceElement(const DrawArea&, CLayer*, CLayerElement* element) {
    CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
    if (!instance) return false;
    if (Instance_IsDrawable(instance)) Instance_Draw(instance);
    // The flag is read after drawing, so an instance that deactivates itself in its draw event
    // also stops the layer.
    return (instance->instanceFlags & INSTANCE_DEACTIVATED) != 0;
}

void Layer_DrawOldTilemapElement(const DrawArea& area, CLayer* layer, CLayerElement* element) {
    auto* tiles = static_cast<CLayerOldTilemapElement*>(element);
    for (CLayerTileBlock* block = tiles->blocks.first; block; block = block->next) {
        // Only the first `used` entries of a block hold tiles. They are drawn in stored order,
        // without sorting by depth.
        for (int32_t i = 0; i < block->used; ++i) DrawLayerTile(area, layer, block->tiles[i]);
    }
}

void Layer_DrawTileElement(const DrawArea& area, CLayer* layer, CLayerElement* element) {
    const auto* tile = static_cast<CLayerTileElement*>(element);
    // Copying into a room tile lets a single tile share the visibility test, culling and drawing
    // of block tiles. Depth and id stay at their defaults because DrawLayerTile reads neither.
    CRoomTile placed;
    placed.visible = tile->visible;
    placed.backgroundIndex = tile->spriteIndex;
    placed.x = tile->x;
    placed.y = tile->y;
    placed.left = tile->left;
    placed.top = tile->top;
    placed.width = tile->width;
    placed.height = tile->height;
    placed.xscale = tile->xscale;
    placed.yscale = tile->yscale;
    placed.blend = tile->blend;
    placed.alpha = tile->alpha;
    DrawLayerTile(area, layer, placed);
}

void Room_DrawDepthSorted(const DrawArea& area, CRoom* room) {
    // The end of the active list is the deepest instance. The merge also needs the tiles sorted
    // deepest first, as CRoom::SortTiles leaves them.
    CInstance* instance = DrawableFrom(room->instances.active.last);
    int tile = NextVisibleTile(*room, 0);
    const int tileCount = static_cast<int>(room->tiles.size());
    float particleDepth = FirstParticleDepth();
    for (;;) {
        const bool particles = particleDepth > kNoParticleDepth;
        if (!instance && tile >= tileCount && !particles) break;
        // The deepest item goes first. Ties are settled by the mix of strict and inclusive
        // comparisons: with an instance, particles and a tile all at depth 100, the instance is
        // drawn first, then the particles, then the tile in front.
        if (particles && (!instance || particleDepth > instance->depth) &&
            (tile >= tileCount || particleDepth >= room->tiles[tile].depth)) {
            GR_SetDepth(LegacyDepth(particleDepth));
            DrawParticlesAt(particleDepth);
            particleDepth = NextParticleDepth(particleDepth);
        } else if (instance && (tile >= tileCount || room->tiles[tile].depth <= instance->depth)) {
            GR_SetDepth(LegacyDepth(instance->depth));
            Instance_Draw(instance);
            instance = DrawableFrom(instance->previousInRoom);
        } else {
            // A tile is certain to be left here, since the two branches above take every case
            // where the tiles have run out.
            const CRoomTile& t = room->tiles[tile];
            GR_SetDepth(LegacyDepth(t.depth));
            const CBackground* background = Background_Data(t.backgroundIndex);
            if (background && TileTouches(area, t.x, t.y, t)) {
                background->DrawPart(static_cast<float>(t.left), static_cast<float>(t.top), static_cast<float>(t.width),
                                     static_cast<float>(t.height), t.x, t.y, t.xscale, t.yscale,
                                     static_cast<uint32_t>(t.blend), t.alpha);
            }
            tile = NextVisibleTile(*room, tile + 1);
        }
    }
}

void Room_DrawInstances(CRoom* room) {
    const bool mode3D = GR_Get3DMode();
    for (CInstance* instance = DrawableFrom(room->instances.active.last); instance;
         instance = DrawableFrom(instance->previousInRoom)) {
        // Outside 3D mode no depth is set, and the order of drawing alone puts nearer instances on
        // top.
        if (mode3D) GR_SetDepth(LegacyDepth(instance->depth));
        Instance_Draw(instance);
    }
}

void Room_DrawInstancesAndParticles(const DrawArea&, CRoom* room) {
    const bool mode3D = GR_Get3DMode();
    float particleDepth = FirstParticleDepth();
    for (CInstance* instance = DrawableFrom(room->instances.active.last); instance;
         instance = DrawableFrom(instance->previousInRoom)) {
        // Draws the systems strictly deeper than the instance; at equal depth the instance comes
        // first. With systems at 300 and 100 and one instance at 200, 300 is drawn here and 100 by
        // the last loop.
        while (particleDepth > kNoParticleDepth && particleDepth > instance->depth) {
            if (mode3D) GR_SetDepth(LegacyDepth(particleDepth));
            DrawParticlesAt(particleDepth);
            particleDepth = NextParticleDepth(particleDepth);
        }
        if (mode3D) GR_SetDepth(LegacyDepth(instance->depth));
        Instance_Draw(instance);
    }
    while (particleDepth > kNoParticleDepth) {
        if (mode3D) GR_SetDepth(LegacyDepth(particleDepth));
        DrawParticlesAt(particleDepth);
        particleDepth = NextParticleDepth(particleDepth);
    }
}
