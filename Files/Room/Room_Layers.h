#pragma once
// Layers and their elements. In the newer engine model a room holds what it shows on layers: each
// layer is a depth-ordered container of elements (a background, an instance, a list of room-style
// tiles, a sprite, a tilemap, a particle system or a single tile). Records come from per-type pools
// and are found through the room's three id maps (layers, elements, instances). Everything here
// runs on the main thread.

#include <cstdint>

#include "Files/Object/SequentialIdMap.h"

class CInstance;
class CRoom;
enum class LookAhead;

enum LayerElementKind : uint32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_OLD_TILEMAP = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLES = 6,
    LAYER_ELEMENT_TILE = 7,
};

// An instance id that never destroys its instance when its element is deleted.
constexpr int32_t LAYER_RESERVED_INSTANCE_ID = -14;

class CLayer;

// The header every element kind begins with.
struct CLayerElement {
    uint32_t kind;
    int32_t id = -1;
    bool initialised = false;
    const char* name = nullptr;  // not owned: the layer's name or a text of the game data
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* previous = nullptr;

    explicit CLayerElement(uint32_t k) : kind(k) {}
    virtual ~CLayerElement() = default;
};

// The settings of a background element.
struct CLayerBackgroundData {
    bool visible = false;
    bool foreground = false;
    int32_t spriteIndex = 0;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1.0f;
    float yscale = 1.0f;
    bool stretch = false;
    int32_t blend = 0;
    float alpha = 0.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 0.0f;
    int32_t speedType = 0;
};

struct CLayerBackgroundElement : CLayerElement {
    CLayerBackgroundData* data = nullptr;  // owned
    CLayerBackgroundElement() : CLayerElement(LAYER_ELEMENT_BACKGROUND) {}
    ~CLayerBackgroundElement() override { delete data; }
    void Reset();
};

struct CLayerInstanceElement : CLayerElement {
    int32_t instanceId = -1;
    CInstance* instance = nullptr;  // bound instance
    CLayerInstanceElement() : CLayerElement(LAYER_ELEMENT_INSTANCE) {}
    void Reset();
};

// A legacy tile (the room's tile array and the tile blocks of old tilemap elements).
struct CRoomTile {
    float x = 0, y = 0;
    int32_t backgroundIndex = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    float depth = 0;
    int32_t id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    bool visible = true;
};

constexpr int32_t kTileBlockSize = 32;
struct CLayerTileBlock {
    CRoomTile tiles[kTileBlockSize];
    int32_t used = 0;
    CLayerTileBlock* next = nullptr;
    CLayerTileBlock* previous = nullptr;
    void Reset();
};
struct TileBlockList {
    CLayerTileBlock* first = nullptr;
    CLayerTileBlock* last = nullptr;
    int32_t count = 0;
};

// A room tile placement as the ROOM chunk stores it (48 bytes).
struct RoomTileRecord {
    int32_t x, y, backgroundIndex, left, top, width, height, depth, id;
    float xscale, yscale;
    uint32_t colour;  // blend in the low 24 bits, alpha in the high byte
};

struct CLayerOldTilemapElement : CLayerElement {
    // The placements it shows; owned by the element when made by a room copy.
    RoomTileRecord* tiles = nullptr;
    int32_t sourceCount = 0;
    bool ownsTiles = false;
    int32_t tileCount = 0;
    TileBlockList blocks;
    CLayerOldTilemapElement() : CLayerElement(LAYER_ELEMENT_OLD_TILEMAP) {}
    ~CLayerOldTilemapElement() override;
    void Reset();
};

struct CLayerSpriteElement : CLayerElement {
    int32_t spriteIndex = -1;
    float imageIndex = 0, imageSpeed = 1, xscale = 1, yscale = 1, angle = 0;
    int32_t speedType = 0;
    int32_t blend = -1;
    float alpha = 1, x = 0, y = 0;
    CLayerSpriteElement() : CLayerElement(LAYER_ELEMENT_SPRITE) {}
    void Reset();
};

struct CLayerTilemapElement : CLayerElement {
    int32_t tileset = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float frame = 0;
    uint32_t* cells = nullptr;  // width × height tile words, row by row; owned
    uint32_t mask = 0x7FFFFFFF;
    CLayerTilemapElement() : CLayerElement(LAYER_ELEMENT_TILEMAP) {}
    ~CLayerTilemapElement() override { delete[] cells; }
    void Reset();
};

struct CLayerParticleElement : CLayerElement {
    int32_t systemIndex = -1;
    CLayerParticleElement() : CLayerElement(LAYER_ELEMENT_PARTICLES) {}
    void Reset() { systemIndex = -1; }
};

struct CLayerTileElement : CLayerElement {
    bool visible = true;
    int32_t spriteIndex = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float xscale = 1, yscale = 1, reserved = 0;
    int32_t blend = -1;
    float alpha = 1;
    int32_t left = 0, top = 0;
    CLayerTileElement() : CLayerElement(LAYER_ELEMENT_TILE) {}
    void Reset();
};

struct LayerElementList {
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;
    int32_t instances = 0;  // of them instance elements, which have nothing to animate
};

class CLayer {
public:
    void Reset();
    void SetName(const char* text);  // copies; null leaves none
    const char* Name() const { return name; }

    int32_t id = -1;
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    bool deleting = false;
    bool automatic = false;
    char* name = nullptr;  // owned
    int32_t beginScript = -1, endScript = -1, shader = -1;
    LayerElementList elements;
    CLayer* next = nullptr;
    CLayer* previous = nullptr;
};

struct LayerList {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
};

// A room's layer bookkeeping (a member of CRoom).
struct RoomLayers {
    LayerList list;
    IntHashMap<CLayer*> layers{128};
    SequentialIdMap<CLayerElement*> elements{128};
    SequentialIdMap<CLayerInstanceElement*> instances{128};
    CLayerElement* lastFound = nullptr;
};

// Runner-wide layer state.
struct LayerGlobals {
    bool poolsCreated = false;
    int32_t lastRuntimeLayerId = 0;
    int32_t highestLoadedLayerId = 0;
    int32_t nextElementId = 0;
    int32_t targetRoom = -1;
    CInstance* scriptInstance = nullptr;  // self of layer scripts
    bool drawDepthForced = false;
    float forcedDrawDepth = 0;
    uint32_t tilemapGlobalMask = 0x7FFFFFFF;
};
extern LayerGlobals g_Layers;

// Pools.
void LayerPools_Create();
// Gives every pooled record back to the heap and clears the runner-wide state (shutdown, tests).
void LayerPools_Destroy();
CLayer* Layer_Take();
void Layer_GiveBack(CLayer* layer);
CLayerElement* LayerElement_Take(uint32_t kind);
void LayerElement_GiveBack(CLayerElement* element);
CLayerTileBlock* TileBlock_Take();
void TileBlock_GiveBack(CLayerTileBlock* block);
// Counts of records in each pool's free list (tests and diagnostics).
int32_t LayerPool_FreeCount(uint32_t kind);  // 0 layers, 1..7 element kinds, 8 tile blocks

// Makes the layer-script instance when there is none; destroys it.
void Layer_EnsureScriptInstance();
void Layer_DestroyScriptInstance();

// Operations on a room's layers; a null room, layer or element makes them return at once.
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
CLayer* Layer_CreateAutomatic(CRoom* room, int32_t depth);
void Layer_InsertInRoom(CRoom* room, CLayer* layer);
CLayer* Layer_FindById(CRoom* room, int32_t id);
CLayer* Layer_FindByName(CRoom* room, const char* name);
CLayer* Layer_FindByDepth(CRoom* room, int32_t depth, bool automaticOnly);
CRoom* Layer_GetTargetRoom();
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool initialiseNow);
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool initialiseNow,
                                bool automaticOnly);
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd);
CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** outLayer = nullptr);
CLayerElement* Layer_FindElementInLayer(CLayer* layer, int32_t id);
CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name);
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId);
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* newLayer);
void Layer_DeleteElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void Layer_RemoveElement(CRoom* room, int32_t elementId, bool deleteEmptyAutomatic, bool destroyInstance);
void Layer_Delete(CRoom* room, int32_t layerId);
void Layer_FreeRoomLayers(CRoom* room);
void Layer_AddInstance(CRoom* room, CInstance* instance);
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
// Asks for what removing the instance from its layer reads, a stage at a time ahead of the
// removal: its slot in the instance-element map, then its element, then the element's neighbours
// and its slot in the element map.
void Layer_PrefetchInstanceRemoval(CRoom* room, const CInstance* instance, LookAhead stage);
void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, CInstance* instance);
// Moves an instance onto a layer (layer_add_instance). Nothing when it is already there; the
// layer is looked up again after the instance leaves its old one, which may delete an emptied
// automatic layer.
void Layer_MoveInstanceToLayer(CRoom* room, CInstance* instance, int32_t layerId);
// The instance's layer as its `layer` variable reads it: the id of its layer while it stands on
// one of the room's layers that the runner did not make by itself for a depth; -1 otherwise.
int32_t Layer_InstanceLayerOf(CRoom* room, const CInstance* instance);
// Its `layer` variable written: the instance leaves its layer and joins the room's layer with that
// id, taking its depth; with an id no layer of the room has it stays on none.
void Layer_SetInstanceLayer(CRoom* room, CInstance* instance, int32_t layerId);
// Deletes every instance element of a layer and destroys their live instances (layer_destroy_instances);
// a deactivated instance only loses its element. Destroy events may change the layer, so the element
// ids are collected first and the layer and each element are looked up again.
void Layer_DestroyInstances(CRoom* room, int32_t layerId);
void Layer_RemoveInstanceIdFromLayer(CRoom* room, CLayer* layer, int32_t instanceId);
void Layer_RelinkInstance(CRoom* room, CInstance* instance);
void Layer_SortDeactivated(CLayer* layer);
void Layer_InitialiseElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_DeinitElement(CLayerElement* element);
void Layer_PrepareRoom(CRoom* room);
void Layer_RoomEnd(CRoom* room);
void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance);
// Unlinks an element from its layer's list without deleting it.
void Layer_UnlinkElement(CLayer* layer, CLayerElement* element);

// A lasting copy of a name for elements (which never own theirs): names read from the room data
// or a saved game live until the program ends.
const char* Layer_InternName(const char* text);

// Old tilemap blocks (built when the element is initialised).
void Layer_BuildOldTiles(CRoom* room, CLayer* layer, CLayerOldTilemapElement* element);
void Layer_ReleaseOldTileBlocks(CLayerOldTilemapElement* element);
