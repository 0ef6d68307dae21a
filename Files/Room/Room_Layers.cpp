/*
 * Keeps a room's layers as a list sorted by rising depth, with each layer holding a list of
 * elements such as instances, sprites, tilemaps and tiles. Records come from shared pools: they
 * are taken, given an id, linked into a list and the room's id maps, and on removal leave the maps
 * and the list before they are reset and given back. Instance elements are bound to live instances
 * when a room is prepared and unbound when it ends, and the instance's flag and layer id must
 * change together with that binding. Within a layer, active instances are put at the front and
 * deactivated ones at the back. Deleting an element can run game code, so callers look layers up
 * again by id afterwards instead of keeping pointers.
 */
#include "Files/Room/Room_Layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Object/InstanceOrder.h"
#include "Files/Room/RecordPool.h"
#include "Files/Room/RoomInstances.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "Files/Support/Support_Various.h"

// State shared by all rooms: the id counters, the chosen target room, the tilemap mask, the script
// instance and whether the pools exist.
LayerGlobals g_Layers;

namespace {

// Index 0 layers, 1..7 the element kinds, 8 tile blocks.
RecordPool& Pool(uint32_t which) {
    // The pools are built on the first call. Their order is part of the design: an element's kind
    // is used directly as the index, so a new kind must be inserted at the position of its number.
    static RecordPool pools[] = {
        MakeRecordPool<CLayer>(32),
        MakeRecordPool<CLayerBackgroundElement>(32),
        MakeRecordPool<CLayerInstanceElement>(256),
        MakeRecordPool<CLayerOldTilemapElement>(32),
        MakeRecordPool<CLayerSpriteElement>(64),
        MakeRecordPool<CLayerTilemapElement>(32),
        MakeRecordPool<CLayerParticleElement>(32),
        MakeRecordPool<CLayerTileElement>(1024),
        MakeRecordPool<CLayerTileBlock>(32),
    };
    // There is no range check here; callers must pass an index below kPoolCount.
    return pools[which];
}
// Must equal the number of entries in the array above, since creation and destruction loop up to
// it.
constexpr uint32_t kPoolCount = 9;

template <typename K, typename V>
V MapGet(HashMap<K, V>& map, int32_t key) {
    // V has to be a pointer type, because a missing key is reported as nullptr.
    auto* entry = map.FindEntry(key);
    return entry ? entry->value : nullptr;
}

template <typename K, typename V>
void MapRemove(HashMap<K, V>& map, int32_t key) {
    // A key that is not in the map is ignored, so callers need not test for it first.
    int index = map.FindIndex(key);
    if (index >= 0) map.RemoveAt(index);
}

// Clears what all element kinds share. The name is dropped without being freed, so an element must
// not be the owner of its name; Layer_InternName supplies text that outlives it. The kind is left
// alone, because LayerElement_GiveBack reads it after the reset to find the pool.
void ResetHeader(CLayerElement* element) {
    element->id = -1;
    element->initialised = false;
    element->name = nullptr;
    element->layer = nullptr;
    element->next = nullptr;
    element->previous = nullptr;
}

// The kind must be tested before the cast, as the instance member exists in instance elements
// alone.
bool IsBoundActiveInstance(const CLayerElement* element) {
    if (element->kind != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    return instance && (instance->instanceFlags & INSTANCE_DEACTIVATED) == 0;
}

// Not the opposite of the test above: an element that is no instance, or has no instance bound,
// fails both.
bool IsBoundDeactivatedInstance(const CLayerElement* element) {
    if (element->kind != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    return instance && (instance->instanceFlags & INSTANCE_DEACTIVATED) != 0;
}

// Layers and elements sit on intrusive doubly linked lists of one shape ({first, last, count} over nodes
// with previous and next): one set of operations serves both.
template <typename List>
using NodeOf = decltype(List::first);

// An element list also counts its instance elements.
void CountLinked(LayerList&, CLayer*, int32_t) {}
// This overload is chosen for element lists and the empty one above for layer lists, so the shared
// list code can call CountLinked without knowing which it has. The kind must not change while an
// element is linked, or the count would drift.
void CountLinked(LayerElementList& list, CLayerElement* node, int32_t change) {
    if (node->kind == LAYER_ELEMENT_INSTANCE) list.instances += change;
}

// Precondition for the linking functions: at is on this list and node is on none. The node's own
// links are set first, because at->previous is overwritten afterwards.
template <typename List>
void LinkBefore(List& list, NodeOf<List> at, NodeOf<List> node) {
    node->next = at;
    node->previous = at->previous;
    if (at->previous)
        at->previous->next = node;
    else
        list.first = node;
    at->previous = node;
    ++list.count;
    CountLinked(list, node, 1);
}

template <typename List>
void LinkAfter(List& list, NodeOf<List> at, NodeOf<List> node) {
    node->previous = at;
    node->next = at->next;
    if (at->next)
        at->next->previous = node;
    else
        list.last = node;
    at->next = node;
    ++list.count;
    CountLinked(list, node, 1);
}

template <typename List>
void PushBack(List& list, NodeOf<List> node) {
    // LinkAfter already updates the count, so this path returns before the counting below. What
    // follows handles the empty list, where the node becomes both first and last.
    if (list.last) {
        LinkAfter(list, list.last, node);
        return;
    }
    node->next = node->previous = nullptr;
    list.first = list.last = node;
    ++list.count;
    CountLinked(list, node, 1);
}

template <typename List>
void PushFront(List& list, NodeOf<List> node) {
    if (list.first)
        LinkBefore(list, list.first, node);
    else
        PushBack(list, node);
}

// The node must be on this very list. The tests on first and last keep the ends intact for a node
// without neighbours, but the count goes down in any case.
template <typename List>
void Unlink(List& list, NodeOf<List> node) {
    if (node->previous)
        node->previous->next = node->next;
    else if (list.first == node)
        list.first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else if (list.last == node)
        list.last = node->previous;
    // The links are cleared here, so a loop that unlinks as it walks must save its next or
    // previous node beforehand.
    node->next = node->previous = nullptr;
    --list.count;
    CountLinked(list, node, -1);
}

// Has to be called before an element is given back; otherwise Layer_FindElement could answer from
// a cached pointer to a record that has been reset or reused.
void ForgetCached(CRoom* room, const CLayerElement* element) {
    if (room->layers.lastFound == element) room->layers.lastFound = nullptr;
}

// The instance loses its layer; the element forgets the instance.
void UnbindInstanceElement(CLayerInstanceElement* element) {
    // Changes the pair of instance and element, not the room's instance map; a caller that wants
    // the map entry gone removes it itself.
    if (CInstance* instance = element->instance) {
        instance->instanceFlags &= ~INSTANCE_ON_LAYER;
        instance->layerId = -1;
    }
    element->instance = nullptr;
}

void BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element) {
    // A negative id names no instance and is not looked up. When no instance is found the element
    // stays uninitialised, so a later Layer_InitialiseElement tries again.
    CInstance* instance = element->instanceId >= 0 ? Instance_FindById(element->instanceId) : nullptr;
    if (!instance) return;
    CLayerInstanceElement* other = MapGet(room->layers.instances, instance->id);
    if ((instance->instanceFlags & INSTANCE_ON_LAYER) && other && other != element) {
        // The instance sits on another element of this room: that element goes.
        if (other->layer) Layer_UnlinkElement(other->layer, other);
        // The map entry goes before the record is given back, since the reset sets the id to -1
        // and the key would be lost.
        MapRemove(room->layers.elements, other->id);
        ForgetCached(room, other);
        other->instance = nullptr;
        LayerElement_GiveBack(other);
    }
    // Map, pointer, flag and layer id are set together; the removal functions rely on all four
    // agreeing. The element keeps its place in the list, which is why Layer_PrepareRoom sorts
    // afterwards.
    room->layers.instances.Insert(instance->id, element);
    element->instance = instance;
    instance->instanceFlags |= INSTANCE_ON_LAYER;
    instance->layerId = layer->id;
    element->initialised = true;
}

// Gives an id above both the loaded layers and those made at run time. With a last runtime id of 5
// and a highest loaded id of 9 the result is 10, and the next call gives 11.
int32_t NewLayerId() {
    int32_t id = std::max(g_Layers.lastRuntimeLayerId, g_Layers.highestLoadedLayerId) + 1;
    g_Layers.lastRuntimeLayerId = id;
    return id;
}

}  // namespace

void CLayerBackgroundElement::Reset() {
    ResetHeader(this);
    // The element owns its data. Deleting a null pointer does nothing, so a second reset is
    // harmless.
    delete data;
    data = nullptr;
}

// The instance itself is not told: its flag and layer id must be cleared by the caller before the
// pointer is forgotten here.
void CLayerInstanceElement::Reset() {
    ResetHeader(this);
    instanceId = -1;
    instance = nullptr;
}

CLayerOldTilemapElement::~CLayerOldTilemapElement() {
    // The tile array may be borrowed, so it is freed only when the element owns it.
    if (ownsTiles) delete[] tiles;
}

void CLayerOldTilemapElement::Reset() {
    ResetHeader(this);
    if (ownsTiles) delete[] tiles;
    tiles = nullptr;
    ownsTiles = false;
    sourceCount = 0;
    tileCount = 0;
    // The list is emptied without giving its blocks back to their pool, so
    // Layer_ReleaseOldTileBlocks has to run first, as LayerElement_GiveBack does.
    blocks = TileBlockList();
}

void CLayerSpriteElement::Reset() {
    ResetHeader(this);
    *this = CLayerSpriteElement();
}

void CLayerTilemapElement::Reset() {
    ResetHeader(this);
    // The cell array is owned by the element and freed here. The mask returns to all bits but the
    // top one, the same value LayerPools_Create gives the global mask.
    delete[] cells;
    cells = nullptr;
    tileset = -1;
    x = y = 0;
    width = height = 0;
    frame = 0;
    mask = 0x7FFFFFFF;
}

void CLayerTileElement::Reset() {
    bool keptVisible = visible;
    *this = CLayerTileElement();
    visible = keptVisible;  // every creator sets it
}

void CLayerTileBlock::Reset() {
    // All tiles are cleared, not just the used ones, so a block taken again starts blank.
    for (CRoomTile& tile : tiles) tile = CRoomTile();
    used = 0;
    next = previous = nullptr;
}

void CLayer::Reset() {
    id = -1;
    depth = 0;
    x = y = hspeed = vspeed = 0;
    visible = true;
    deleting = false;
    automatic = false;
    // Frees the layer's own copy of the name. The element list below is simply replaced, so the
    // elements must have been moved or given back by now.
    SetName(nullptr);
    beginScript = endScript = shader = -1;
    elements = LayerElementList();
    next = previous = nullptr;
}

// Keeps a private copy, so the caller's text may go away afterwards. The old name is freed before
// the copy is made, so text must not point into it. Null leaves the layer without a name.
void CLayer::SetName(const char* text) {
    delete[] name;
    name = nullptr;
    if (text) {
        size_t length = std::strlen(text);
        name = new char[length + 1];
        std::memcpy(name, text, length + 1);
    }
}

void LayerPools_Create() {
    // The pools are created once, but the script instance and the global mask below are reset on
    // each call.
    if (!g_Layers.poolsCreated) {
        for (uint32_t i = 0; i < kPoolCount; ++i) Pool(i).Create();
        g_Layers.poolsCreated = true;
    }
    Layer_DestroyScriptInstance();
    g_Layers.tilemapGlobalMask = 0x7FFFFFFF;
}

void LayerPools_Destroy() {
    // Must come before the globals are replaced, since that assignment would lose the pointer to
    // the script instance. The replacement also puts the id counters back to their defaults.
    Layer_DestroyScriptInstance();
    for (uint32_t i = 0; i < kPoolCount; ++i) Pool(i).Destroy();
    g_Layers = LayerGlobals();
}

CLayer* Layer_Take() { return static_cast<CLayer*>(Pool(0).Take()); }

// The layer must already be off the room's list and out of its map, because the reset wipes the id
// and the links.
void Layer_GiveBack(CLayer* layer) {
    layer->Reset();
    Pool(0).GiveBack(layer);
}

CLayerElement* LayerElement_Take(uint32_t kind) {
    // Refuses 0 and 8, which are pools of layers and tile blocks and not of elements.
    if (kind < 1 || kind > 7) return nullptr;
    return static_cast<CLayerElement*>(Pool(kind).Take());
}

// The element must already be out of its layer and the maps. Each kind frees different data, so
// the kind selects the matching Reset; an unknown kind returns without reaching any pool.
void LayerElement_GiveBack(CLayerElement* element) {
    switch (element->kind) {
        case LAYER_ELEMENT_BACKGROUND: static_cast<CLayerBackgroundElement*>(element)->Reset(); break;
        case LAYER_ELEMENT_INSTANCE: static_cast<CLayerInstanceElement*>(element)->Reset(); break;
        case LAYER_ELEMENT_OLD_TILEMAP: {
            auto* old = static_cast<CLayerOldTilemapElement*>(element);
            // Has to precede the reset, which forgets the block list and would leave the blocks
            // outside their pool.
            Layer_ReleaseOldTileBlocks(old);
            old->Reset();
            break;
        }
        case LAYER_ELEMENT_SPRITE: static_cast<CLayerSpriteElement*>(element)->Reset(); break;
        case LAYER_ELEMENT_TILEMAP: static_cast<CLayerTilemapElement*>(element)->Reset(); break;
        case LAYER_ELEMENT_PARTICLES: static_cast<CLayerParticleElement*>(element)->Reset(); break;
        case LAYER_ELEMENT_TILE: static_cast<CLayerTileElement*>(element)->Reset(); break;
        default: return;
    }
    Pool(element->kind).GiveBack(element);
}

CLayerTileBlock* TileBlock_Take() { return static_cast<CLayerTileBlock*>(Pool(8).Take()); }

void TileBlock_GiveBack(CLayerTileBlock* block) {
    block->Reset();
    Pool(8).GiveBack(block);
}

int32_t LayerPool_FreeCount(uint32_t which) { return which < kPoolCount ? Pool(which).FreeCount() : 0; }

void Layer_EnsureScriptInstance() {
    // Made on first demand and then kept until Layer_DestroyScriptInstance. It has no object: its
    // index is -1 and its object pointer null.
    if (g_Layers.scriptInstance) return;
    auto* instance = new CInstance(0, 0, 0, -1, false);
    instance->objectIndex = -1;
    instance->object = nullptr;
    g_Layers.scriptInstance = instance;
}

void Layer_DestroyScriptInstance() {
    delete g_Layers.scriptInstance;
    g_Layers.scriptInstance = nullptr;
}

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name) {
    if (!room) return nullptr;
    CLayer* layer = Layer_Take();
    // The id must be set before the insertion, which uses it as the map key.
    layer->id = NewLayerId();
    layer->depth = depth;
    layer->SetName(name);
    Layer_InsertInRoom(room, layer);
    return layer;
}

CLayer* Layer_CreateAutomatic(CRoom* room, int32_t depth) {
    CLayer* layer = Layer_Create(room, depth, nullptr);
    if (layer) layer->automatic = true;
    return layer;
}

void Layer_InsertInRoom(CRoom* room, CLayer* layer) {
    if (!room || !layer) return;
    LayerList& list = room->layers.list;
    // Stops at the first layer of greater depth, so a new layer lands behind those of equal depth.
    // With depths 0, 100 and 300, inserting another 100 puts it just before the 300.
    CLayer* at = list.first;
    while (at && at->depth <= layer->depth) at = at->next;
    if (at)
        LinkBefore(list, at, layer);
    else
        PushBack(list, layer);
    room->layers.layers.Insert(layer->id, layer);
}

CLayer* Layer_FindById(CRoom* room, int32_t id) { return room ? MapGet(room->layers.layers, id) : nullptr; }

// Walks from the smallest depth, so the first match wins when names repeat. Layers without a name
// are skipped.
CLayer* Layer_FindByName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* at = room->layers.list.first; at; at = at->next) {
        if (at->name && Text_CompareAsciiNoCase(at->name, name) == 0) return at;
    }
    return nullptr;
}

CLayer* Layer_FindByDepth(CRoom* room, int32_t depth, bool automaticOnly) {
    if (!room) return nullptr;
    for (CLayer* at = room->layers.list.first; at; at = at->next) {
        // The list is sorted by depth, so once a greater one is met no later layer can match.
        if (at->depth > depth) break;
        if (at->depth == depth && (!automaticOnly || at->automatic)) return at;
    }
    return nullptr;
}

CRoom* Layer_GetTargetRoom() {
    // -1 means that no target is chosen. A target whose room has no data also falls back to the
    // current room.
    if (g_Layers.targetRoom != -1) {
        if (CRoom* room = Room_Data(g_Layers.targetRoom)) return room;
    }
    return Room_Current();
}

// Changes the depth and moves the layer just as far as the order requires. A merge gives the layer
// back to its pool, so the caller must not use its pointer after a call with merge set.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge) {
    if (!room || !layer || layer->depth == depth) return;
    LayerList& list = room->layers.list;
    int32_t before = layer->depth;
    layer->depth = depth;
    if (depth < before) {
        // Moving towards the front: after the last layer of smaller depth.
        CLayer* at = layer->previous;
        while (at && at->depth >= depth) at = at->previous;
        if (at) {
            // The layer already stands directly behind that neighbour, so the new depth alone is
            // enough. In the list 100, 200, 300, changing 300 to 150 passes the 200 and relinks
            // behind the 100.
            if (at == layer->previous) return;
            Unlink(list, layer);
            LinkAfter(list, at, layer);
        } else if (list.first != layer) {
            Unlink(list, layer);
            PushFront(list, layer);
        }
        return;
    }
    // Moving towards the back: in front of the first layer of greater depth, merging into an
    // automatic layer of exactly that depth when asked.
    for (CLayer* at = layer->next; at; at = at->next) {
        if (at->depth > depth) {
            // Nothing lies between the old place and the new one, so no relinking is needed.
            if (at == layer->next) return;
            Unlink(list, layer);
            LinkBefore(list, at, layer);
            return;
        }
        if (at->depth == depth && merge && at->automatic && layer->automatic) {
            // The elements are pointed at their new layer first, and bound instances get its id.
            // The room's maps lead to elements and not to layers, so their entries stay valid.
            for (CLayerElement* e = layer->elements.first; e; e = e->next) {
                e->layer = at;
                if (e->kind == LAYER_ELEMENT_INSTANCE) {
                    if (CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance)
                        instance->layerId = at->id;
                }
            }
            if (layer->elements.first) {
                // Joins the whole chain to the end of the other list in one step, then adds both
                // counts by hand because PushBack is not involved.
                layer->elements.first->previous = at->elements.last;
                if (at->elements.last)
                    at->elements.last->next = layer->elements.first;
                else
                    at->elements.first = layer->elements.first;
                at->elements.last = layer->elements.last;
                at->elements.count += layer->elements.count;
                at->elements.instances += layer->elements.instances;
            }
            layer->elements = LayerElementList();
            // The joined chain may put active instances behind the other layer's deactivated ones,
            // so the order is restored here.
            Layer_SortDeactivated(at);
            Unlink(list, layer);
            MapRemove(room->layers.layers, layer->id);
            Layer_GiveBack(layer);
            return;
        }
    }
    // No layer of greater depth was found, so the layer belongs at the end.
    if (list.last != layer) {
        Unlink(list, layer);
        PushBack(list, layer);
    }
}

// Takes the element off the list alone. Its layer pointer and the room's map entries stay, so the
// caller must link it again or finish the removal.
void Layer_UnlinkElement(CLayer* layer, CLayerElement* element) {
    if (!layer || !element) return;
    Unlink(layer->elements, element);
}

// The element's id, and for an instance its instance id, must be set beforehand, since both serve
// as map keys here.
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd) {
    if (!room || !layer || !element) return;
    LayerElementList& list = layer->elements;
    if (atEnd) {
        PushBack(list, element);
    } else if (element->kind == LAYER_ELEMENT_INSTANCE || !list.first || !IsBoundActiveInstance(list.first)) {
        // Instances go to the very front. Other kinds do too, unless the list opens with an active
        // instance.
        PushFront(list, element);
    } else {
        // Skips the leading run of active instances. With instances A and B followed by sprite S,
        // a new tile T gives A, B, T, S.
        CLayerElement* at = list.first;
        while (at->next && IsBoundActiveInstance(at->next)) at = at->next;
        LinkAfter(list, at, element);
    }
    element->layer = layer;
    room->layers.elements.Insert(element->id, element);
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
        room->layers.instances.Insert(instanceElement->instanceId, instanceElement);
    }
}

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool initialiseNow) {
    if (!room || !layer || !element) return -1;
    // An id is used up for each element added, and it must exist before linking stores the element
    // under it.
    element->id = g_Layers.nextElementId++;
    Layer_LinkElement(room, layer, element, false);
    if (initialiseNow) Layer_InitialiseElement(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool initialiseNow,
                                bool automaticOnly) {
    if (!room || !element) return -1;
    // Any layer of this depth is accepted, automatic or not; automaticOnly decides here whether a
    // missing layer may be created. On -1 nothing was linked and the caller still holds the
    // element.
    CLayer* layer = Layer_FindByDepth(room, depth, false);
    if (!layer) {
        if (!automaticOnly) return -1;
        layer = Layer_CreateAutomatic(room, depth);
    }
    return Layer_AddElement(room, layer, element, initialiseNow);
}

CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** outLayer) {
    if (!room) return nullptr;
    // A one-entry cache spares the map lookup when the same element is asked for repeatedly. A
    // failed lookup leaves the cache as it was.
    CLayerElement* element = room->layers.lastFound;
    if (!element || element->id != id) {
        element = MapGet(room->layers.elements, id);
        if (element) room->layers.lastFound = element;
    }
    if (outLayer) *outLayer = element ? element->layer : nullptr;
    return element;
}

CLayerElement* Layer_FindElementInLayer(CLayer* layer, int32_t id) {
    if (!layer) return nullptr;
    for (CLayerElement* at = layer->elements.first; at; at = at->next) {
        if (at->id == id) return at;
    }
    return nullptr;
}

CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name) {
    if (!layer || !name) return nullptr;
    for (CLayerElement* at = layer->elements.first; at; at = at->next) {
        if (at->name && Text_CompareAsciiNoCase(at->name, name) == 0) return at;
    }
    return nullptr;
}

int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId) {
    if (!room) return -1;
    // Uses the map and not the instance record, so it also answers for an element whose instance
    // is not bound.
    CLayerInstanceElement* element = MapGet(room->layers.instances, instanceId);
    return element && element->layer ? element->layer->id : -1;
}

void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* newLayer) {
    if (!room || !element || !newLayer || element->layer == newLayer) return;
    Layer_UnlinkElement(element->layer, element);
    CInstance* instance = nullptr;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        instance = static_cast<CLayerInstanceElement*>(element)->instance;
        if (instance) {
            instance->layerId = newLayer->id;
            instance->instanceFlags |= INSTANCE_ON_LAYER;
        }
    }
    Layer_LinkElement(room, newLayer, element, false);
    // Linking placed the element at the front; this second step sends a deactivated instance to
    // the back. It works through the flag, which is why the flag is set above.
    if (instance) Layer_RelinkInstance(room, instance);
}

// The element is gone after this call. The order is maps, binding, list, pool and, last, the
// destroy event.
void Layer_DeleteElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance) {
    if (!room || !layer || !element) return;
    MapRemove(room->layers.elements, element->id);
    ForgetCached(room, element);
    // Only an element bound to a live instance destroys it: an element of a room that is not
    // running holds an id that may name an instance of the current room.
    bool bound = element->kind == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(element)->instance;
    Layer_DeinitElement(element);
    // The element leaves the layer before any destroy event runs, so that game code run by the
    // event never meets it half deleted.
    Layer_UnlinkElement(layer, element);
    int32_t destroyId = -1;
    switch (element->kind) {
        case LAYER_ELEMENT_INSTANCE: {
            auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
            // Another element may have taken over this instance id in the map; its entry must
            // survive.
            if (MapGet(room->layers.instances, instanceElement->instanceId) == instanceElement) {
                MapRemove(room->layers.instances, instanceElement->instanceId);
            }
            UnbindInstanceElement(instanceElement);
            if (destroyInstance && bound && instanceElement->instanceId != LAYER_RESERVED_INSTANCE_ID) {
                // The id is copied out because giving the record back resets it to -1 before it is
                // needed.
                destroyId = instanceElement->instanceId;
            }
            break;
        }
        default: break;  // owned data goes with the record's reset
    }
    LayerElement_GiveBack(element);
    if (destroyId >= 0) Instance_DestroyTarget(nullptr, nullptr, destroyId, true);
}

void Layer_RemoveElement(CRoom* room, int32_t elementId, bool deleteEmptyAutomatic, bool destroyInstance) {
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_FindElement(room, elementId, &layer);
    if (!element || !layer) return;
    // Saved because both pointers may be stale once the element is deleted.
    int32_t layerId = layer->id;
    Layer_DeleteElement(room, layer, element, destroyInstance);
    // Destroy events may have changed the room: look the layer up again.
    layer = Layer_FindById(room, layerId);
    if (deleteEmptyAutomatic && layer && layer->automatic && layer->elements.count == 0) Layer_Delete(room, layerId);
}

void Layer_Delete(CRoom* room, int32_t layerId) {
    CLayer* layer = Layer_FindById(room, layerId);
    // The flag stops a second deletion of the same layer, which a destroy event run by the loop
    // below could ask for. The loop restarts from the first element each time, so it also clears
    // elements added meanwhile.
    if (!layer || layer->deleting) return;
    layer->deleting = true;
    while (layer->elements.first) Layer_DeleteElement(room, layer, layer->elements.first, true);
    Unlink(room->layers.list, layer);
    MapRemove(room->layers.layers, layer->id);
    Layer_GiveBack(layer);
}

// Empties the room without running any destroy event: instances are unbound and live on. The maps
// hold stale pointers during the loop, so nothing may look anything up until they are set up again
// below.
void Layer_FreeRoomLayers(CRoom* room) {
    if (!room) return;
    while (CLayer* layer = room->layers.list.first) {
        while (CLayerElement* element = layer->elements.first) {
            Layer_UnlinkElement(layer, element);
            if (element->kind == LAYER_ELEMENT_INSTANCE) {
                UnbindInstanceElement(static_cast<CLayerInstanceElement*>(element));
            }
            LayerElement_GiveBack(element);
        }
        Unlink(room->layers.list, layer);
        Layer_GiveBack(layer);
    }
    // The maps start small again: clearing them at the size a large room grew them to writes
    // megabytes, and the room is most often on its way out.
    room->layers.layers.Init(128);
    room->layers.elements.Init(128);
    room->layers.instances.Init(128);
    room->layers.lastFound = nullptr;
}

// Prefers the layer the instance already names. Failing that it uses an automatic layer at its
// depth, cut to a whole number: 99.7 looks for depth 99. A layer that is not automatic is passed
// over even when its depth matches.
void Layer_AddInstance(CRoom* room, CInstance* instance) {
    if (!room || !instance || !g_InstanceNewerModel) return;
    if (instance->instanceFlags & INSTANCE_ON_LAYER) return;
    CLayer* layer = instance->layerId != -1 ? Layer_FindById(room, instance->layerId) : nullptr;
    if (!layer) {
        int32_t depth = static_cast<int32_t>(instance->depth);
        layer = Layer_FindByDepth(room, depth, true);
        if (!layer) layer = Layer_CreateAutomatic(room, depth);
    }
    Layer_AddInstanceToLayer(room, layer, instance);
}

// Handles three cases: an element already bound to an instance is refused, an unbound one is
// reused, and without one a new element is taken from the pool.
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance) return;
    if (instance->instanceFlags & INSTANCE_ON_LAYER) return;
    CLayerInstanceElement* element = MapGet(room->layers.instances, instance->id);
    bool reused = element != nullptr;
    if (element && element->instance) {
        ReleaseConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->id);
        return;
    }
    if (reused && element->layer) {
        layer = element->layer;  // an unbound element is reused where it stands
    } else if (!reused) {
        element = static_cast<CLayerInstanceElement*>(LayerElement_Take(LAYER_ELEMENT_INSTANCE));
        element->id = g_Layers.nextElementId++;
        element->instanceId = instance->id;
    }
    element->instance = instance;
    instance->instanceFlags |= INSTANCE_ON_LAYER;
    instance->layerId = layer->id;
    // The instance takes on the layer's depth, so a fraction in its own depth is lost here.
    instance->depth = static_cast<float>(layer->depth);
    element->initialised = true;
    bool deactivated = (instance->instanceFlags & INSTANCE_DEACTIVATED) != 0;
    // An element not yet on a layer is linked, at the back if its instance is deactivated. One
    // reused in place needs moving only in the deactivated case.
    if (!reused || !element->layer) {
        Layer_LinkElement(room, layer, element, deactivated);
    } else if (deactivated) {
        Layer_RelinkInstance(room, instance);
    }
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (!room || !instance || (instance->instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    if (CLayer* layer = Layer_FindById(room, instance->layerId)) {
        Layer_RemoveInstanceElement(room, layer, instance);
    } else {
        // The named layer no longer exists, so just the instance's own marks are cleared.
        instance->layerId = -1;
        instance->instanceFlags &= ~INSTANCE_ON_LAYER;
    }
}

// Changes nothing; it warms the cache for a removal in three steps: the map slot, the element
// record, then its neighbours. Each step reads what the one before asked for, so they should be
// spread over time and called in that order.
void Layer_PrefetchInstanceRemoval(CRoom* room, const CInstance* instance, LookAhead stage) {
    if ((instance->instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    if (stage == LookAhead::kFar) {
        HashMap_PrefetchSlot(room->layers.instances, instance->id);
        return;
    }
    const CLayerInstanceElement* element = MapGet(room->layers.instances, instance->id);
    if (!element) return;
    if (stage == LookAhead::kMid) {
        __builtin_prefetch(element);
        return;
    }
    // Removal reads the element's slot in the id map and rewrites its neighbours in the layer.
    HashMap_PrefetchSlot(room->layers.elements, element->id);
    if (element->previous) __builtin_prefetch(element->previous);
    if (element->next) __builtin_prefetch(element->next);
}

void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance) return;
    CLayerInstanceElement* element = MapGet(room->layers.instances, instance->id);
    // The flag was set without an element to match, so clearing the instance's marks is all that
    // remains.
    if (!element) {
        instance->instanceFlags &= ~INSTANCE_ON_LAYER;
        instance->layerId = -1;
        return;
    }
    if (element->layer != layer) {
        ReleaseConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->id,
                               layer->id);
        return;
    }
    // Both map entries go while the ids are still readable; the reset in LayerElement_GiveBack
    // wipes them.
    MapRemove(room->layers.elements, element->id);
    MapRemove(room->layers.instances, instance->id);
    Layer_UnlinkElement(layer, element);
    ForgetCached(room, element);
    element->instance = nullptr;
    LayerElement_GiveBack(element);
    instance->instanceFlags &= ~INSTANCE_ON_LAYER;
    instance->layerId = -1;
    // An automatic layer exists for its contents, so the last one to leave takes it along. The
    // caller's layer pointer may be dead after this.
    if (layer->automatic && layer->elements.count == 0) Layer_Delete(room, layer->id);
}

// Works from an id alone, for callers without an instance record. No instance's flag or layer id
// is changed, and an emptied automatic layer stays.
void Layer_RemoveInstanceIdFromLayer(CRoom* room, CLayer* layer, int32_t instanceId) {
    if (!room || !layer || instanceId == -1) return;
    CLayerInstanceElement* element = MapGet(room->layers.instances, instanceId);
    if (!element || element->layer != layer) return;
    MapRemove(room->layers.elements, element->id);
    MapRemove(room->layers.instances, instanceId);
    Layer_UnlinkElement(layer, element);
    ForgetCached(room, element);
    element->instance = nullptr;
    LayerElement_GiveBack(element);
}

// Restores the element's place according to the instance's deactivated flag, so the flag must be
// set before the call. The maps need no change, as the layer stays the same.
void Layer_RelinkInstance(CRoom* room, CInstance* instance) {
    if (!room || !instance || !g_InstanceNewerModel || (instance->instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    CLayerInstanceElement* element = MapGet(room->layers.instances, instance->id);
    if (!element || !element->layer) return;
    LayerElementList& list = element->layer->elements;
    Layer_UnlinkElement(element->layer, element);
    if (instance->instanceFlags & INSTANCE_DEACTIVATED)
        PushBack(list, element);
    else
        PushFront(list, element);
}

// Moves deactivated instances to the end in one walk from the back. D1, A, D2 becomes A, D2, D1,
// so the deactivated ones come out in reverse order. The previous node is saved before each move,
// and what was moved lies behind the walk.
void Layer_SortDeactivated(CLayer* layer) {
    if (!layer) return;
    CLayerElement* at = layer->elements.last;
    for (int32_t left = layer->elements.count; left > 0 && at; --left) {
        CLayerElement* previous = at->previous;
        if (IsBoundDeactivatedInstance(at)) {
            Layer_UnlinkElement(layer, at);
            PushBack(layer->elements, at);
        }
        at = previous;
    }
}

void Layer_InitialiseElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (!room || !layer || !element || element->initialised) return;
    switch (element->kind) {
        case LAYER_ELEMENT_INSTANCE:
            // Binding can fail and leave the element uninitialised, and it can give back another
            // element of the room, so callers must not hold on to neighbouring pointers.
            BindInstanceElement(room, layer, static_cast<CLayerInstanceElement*>(element));
            break;
        case LAYER_ELEMENT_OLD_TILEMAP:
            Layer_BuildOldTiles(room, layer, static_cast<CLayerOldTilemapElement*>(element));
            break;
        case LAYER_ELEMENT_BACKGROUND:
        case LAYER_ELEMENT_SPRITE:
        case LAYER_ELEMENT_TILEMAP:
        case LAYER_ELEMENT_PARTICLES:
        case LAYER_ELEMENT_TILE: element->initialised = true; break;
        default: break;
    }
}

// The element stays on its layer and in the maps. That is what lets Layer_AddInstanceToLayer find
// it later and reuse it in place.
void Layer_DeinitElement(CLayerElement* element) {
    if (!element) return;
    if (element->kind == LAYER_ELEMENT_INSTANCE) UnbindInstanceElement(static_cast<CLayerInstanceElement*>(element));
    if (element->kind == LAYER_ELEMENT_OLD_TILEMAP) {
        Layer_ReleaseOldTileBlocks(static_cast<CLayerOldTilemapElement*>(element));
    }
    element->initialised = false;
}

void Layer_PrepareRoom(CRoom* room) {
    if (!room || !g_InstanceNewerModel) return;
    // Binding an instance can give back another element of the room, so the walk works on a
    // snapshot and skips elements that left their layer meanwhile.
    std::vector<CLayerElement*> snapshot;
    for (CLayer* layer = room->layers.list.first; layer; layer = layer->next) {
        for (CLayerElement* e = layer->elements.first; e; e = e->next) snapshot.push_back(e);
    }
    for (CLayerElement* element : snapshot) {
        // An element given back meanwhile had its layer pointer cleared by its reset, which is how
        // it is recognised.
        if (element->layer) Layer_InitialiseElement(room, element->layer, element);
    }
    // Covers the instances that no element claimed. Those bound above already carry the layer
    // flag, and Layer_AddInstance returns at once for them.
    for (InstanceList* list : {&room->instances.active, &room->instances.inactive}) {
        std::vector<CInstance*> members;
        for (CInstance* at = list->first; at; at = at->nextInRoom) members.push_back(at);
        for (CInstance* instance : members) Layer_AddInstance(room, instance);
    }
    for (CLayer* layer = room->layers.list.first; layer; layer = layer->next) Layer_SortDeactivated(layer);
}

// Drops the bindings but keeps layers, elements and map entries, so that Layer_PrepareRoom can
// bind the same elements again.
void Layer_RoomEnd(CRoom* room) {
    if (!room) return;
    // Each element's instance is looked up by id, a read of the id map and then of the record,
    // both scattered in a large room. The elements are gathered first, asking for their id-map
    // slots on the way; the second pass asks for records a few elements ahead of their use.
    constexpr size_t kAhead = 8;
    std::vector<CLayerElement*> elements;
    size_t total = 0;
    for (CLayer* layer = room->layers.list.first; layer; layer = layer->next) total += layer->elements.count;
    elements.reserve(total);
    for (CLayer* layer = room->layers.list.first; layer; layer = layer->next) {
        for (CLayerElement* element = layer->elements.first; element; element = element->next) {
            if (element->kind == LAYER_ELEMENT_INSTANCE) {
                Instance_PrefetchFindById(static_cast<CLayerInstanceElement*>(element)->instanceId);
            }
            elements.push_back(element);
        }
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        // The bound check leaves the last eight elements without a look-ahead. With 20 elements,
        // index 11 asks for number 19 and index 12 asks for nothing.
        if (i + kAhead < elements.size() && elements[i + kAhead]->kind == LAYER_ELEMENT_INSTANCE) {
            const auto* ahead = static_cast<const CLayerInstanceElement*>(elements[i + kAhead]);
            if (const CInstance* instance = Instance_FindById(ahead->instanceId)) {
                // The second argument says the memory will be written, which matches the flag and
                // layer id changes to come.
                __builtin_prefetch(&instance->layerId, 1);
                __builtin_prefetch(&instance->instanceFlags, 1);
            }
        }
        CLayerElement* element = elements[i];
        if (element->kind == LAYER_ELEMENT_INSTANCE) {
            auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
            if (CInstance* instance = Instance_FindById(instanceElement->instanceId)) {
                instance->instanceFlags &= ~INSTANCE_ON_LAYER;
                instance->layerId = -1;
            }
            instanceElement->instance = nullptr;
        } else if (element->kind == LAYER_ELEMENT_OLD_TILEMAP) {
            Layer_ReleaseOldTileBlocks(static_cast<CLayerOldTilemapElement*>(element));
        }
        // Without this, Layer_InitialiseElement would skip the element when the room is prepared
        // again.
        element->initialised = false;
    }
    Layer_DestroyScriptInstance();
}

void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance) {
    if (!room || !instance || (instance->instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    CLayer* layer = Layer_FindById(room, instance->layerId);
    if (!layer) return;
    // Depths are compared as whole numbers, so an instance at 100.9 stays on layer 100.
    int32_t depth = static_cast<int32_t>(instance->depth);
    if (depth == layer->depth) return;
    // A short move by the sole occupant of an automatic layer shifts the layer itself. On layer
    // 100, a depth of 110 moves the layer to 110, merging if an automatic one is there; a depth of
    // 150 takes the path below instead.
    if (std::fabs(instance->depth - static_cast<float>(layer->depth)) < 20.0f && layer->automatic &&
        layer->elements.count == 1) {
        if (layer->elements.first == MapGet(room->layers.instances, instance->id)) {
            Layer_SetDepth(room, layer, depth, true);
        }
        return;
    }
    float wanted = instance->depth;
    Layer_RemoveInstance(room, instance);
    // With no layer id, Layer_AddInstance picks the layer by depth. The wanted depth is put back
    // first, as it drives that choice.
    instance->layerId = -1;
    instance->depth = wanted;
    Layer_AddInstance(room, instance);
}

void Layer_BuildOldTiles(CRoom* room, CLayer* layer, CLayerOldTilemapElement* element) {
    if (!room || !layer || !element) return;
    // Gives back the blocks of an earlier build, so the function can be called repeatedly.
    Layer_ReleaseOldTileBlocks(element);
    element->tileCount = element->sourceCount;
    // Rounds up, so one tile more than a full block gives two blocks, and no tiles give none.
    int32_t blocks = (element->tileCount + kTileBlockSize - 1) / kTileBlockSize;
    for (int32_t b = 0; b < blocks; ++b) {
        CLayerTileBlock* block = TileBlock_Take();
        block->previous = element->blocks.last;
        block->next = nullptr;
        if (element->blocks.last)
            element->blocks.last->next = block;
        else
            element->blocks.first = block;
        element->blocks.last = block;
        ++element->blocks.count;
    }
    CLayerTileBlock* block = element->blocks.first;
    for (int32_t i = 0; i < element->tileCount && block; ++i) {
        const RoomTileRecord& source = element->tiles[i];
        CRoomTile& tile = block->tiles[i % kTileBlockSize];
        tile.x = static_cast<float>(source.x);
        tile.y = static_cast<float>(source.y);
        tile.depth = static_cast<float>(source.depth);
        tile.backgroundIndex = source.backgroundIndex;
        tile.left = source.left;
        tile.top = source.top;
        tile.width = source.width;
        tile.height = source.height;
        tile.id = source.id;
        tile.xscale = source.xscale;
        tile.yscale = source.yscale;
        // The low 24 bits are the blend colour and the top byte the alpha: 0x40FF0000 gives blend
        // 0xFF0000 and alpha 64 / 255, about 0.25.
        tile.blend = static_cast<int32_t>(source.colour & 0xFFFFFF);
        tile.alpha = static_cast<float>(source.colour >> 24) / 255.0f;
        tile.visible = true;
        ++block->used;
        // Moves on exactly when the block is full, which keeps the block in step with the index
        // taken modulo the block size. This relies on fresh blocks starting with used at 0.
        if (block->used == kTileBlockSize) block = block->next;
    }
    element->initialised = true;
}

void Layer_ReleaseOldTileBlocks(CLayerOldTilemapElement* element) {
    if (!element) return;
    CLayerTileBlock* block = element->blocks.first;
    while (block) {
        // Saved first, because giving the block back clears its link.
        CLayerTileBlock* next = block->next;
        TileBlock_GiveBack(block);
        block = next;
    }
    element->blocks = TileBlockList();
}

const char* Layer_InternName(const char* text) {
    if (!text) return nullptr;
    static std::unordered_set<std::string> names;
    // Equal texts share one pointer. It stays valid for the rest of the program, because nothing
    // is erased and a growing unordered_set does not move its strings.
    return names.insert(text).first->c_str();
}

void Layer_MoveInstanceToLayer(CRoom* room, CInstance* instance, int32_t layerId) {
    // The target is checked before anything is removed, so an unknown id leaves the instance where
    // it is. It is looked up again below because the removal may delete an emptied automatic
    // layer.
    if (!room || !instance || !Layer_FindById(room, layerId)) return;
    if ((instance->instanceFlags & INSTANCE_ON_LAYER) && instance->layerId == layerId) return;
    Layer_RemoveInstance(room, instance);
    if (CLayer* layer = Layer_FindById(room, layerId)) Layer_AddInstanceToLayer(room, layer, instance);
}

int32_t Layer_InstanceLayerOf(CRoom* room, const CInstance* instance) {
    if (!instance || !(instance->instanceFlags & INSTANCE_ON_LAYER)) return -1;
    // A layer the runner made by itself for a depth is no layer a script placed the instance on.
    const CLayer* layer = Layer_FindById(room, instance->layerId);
    return layer && !layer->automatic ? layer->id : -1;
}

void Layer_SetInstanceLayer(CRoom* room, CInstance* instance, int32_t layerId) {
    if (!instance) return;
    Layer_RemoveInstance(room, instance);
    // Written after the removal, which sets it to -1. The id is kept even if this room has no such
    // layer, and Layer_AddInstance will try it first later on.
    instance->layerId = layerId;
    if (CLayer* layer = Layer_FindById(room, layerId)) Layer_AddInstanceToLayer(room, layer, instance);
}

void Layer_DestroyInstances(CRoom* room, int32_t layerId) {
    CLayer* layer = Layer_FindById(room, layerId);
    if (!layer) return;
    // Ids are gathered instead of pointers, because each destroy event may delete or move elements
    // still waiting in the list.
    std::vector<int32_t> elementIds;
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind == LAYER_ELEMENT_INSTANCE) elementIds.push_back(e->id);
    }
    for (int32_t elementId : elementIds) {
        layer = Layer_FindById(room, layerId);
        if (!layer) return;
        CLayer* holder = nullptr;
        CLayerElement* element = Layer_FindElement(room, elementId, &holder);
        // An element that has moved to another layer meanwhile is spared. The layer itself and its
        // other elements remain.
        if (element && holder == layer) Layer_DeleteElement(room, layer, element, true);
    }
}
