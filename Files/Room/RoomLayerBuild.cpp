/*
 * Builds the layers of a room and their elements from three sources: loaded room records, the
 * layers of another room, and a saved state stream, which it also writes. Each path takes a layer
 * from the pool, fills it, takes elements by kind, links them to layer and room, and puts the
 * layer in the room's list and id map. Copies keep the ids of their source, while elements read
 * from a stream get fresh ones from the shared counter in g_Layers. The stream has no field tags,
 * so writer and reader must agree on every field and its order. A read that runs short takes its
 * layer back out of the room.
 */
#include "Files/Room/RoomLayerBuild.h"

#include <algorithm>
#include <cstring>

#include "Files/Room/Room.h"
#include "Files/Room/RoomChunk.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomStateStream.h"

namespace {

// The cast is unchecked, so T must be the class that belongs to kind.
template <typename T>
T* TakeElement(uint32_t kind) {
    return static_cast<T*>(LayerElement_Take(kind));
}

// A packed colour holds alpha in its top byte and the blend colour in the low 24 bits. 0x80FF0000
// splits into blend 0xFF0000 and alpha 128 / 255, about 0.5.
int32_t BlendOf(uint32_t colour) { return static_cast<int32_t>(colour & 0xFFFFFF); }
float AlphaOf(uint32_t colour) { return static_cast<float>(colour >> 24) / 255.0f; }

// Adds at the tail whatever the depth, so layers appended in the order of another room's list keep
// that order. The id must be set beforehand, as it is the key in the map.
void AppendToRoom(CRoom* room, CLayer* layer) {
    LayerList& list = room->layers.list;
    layer->next = nullptr;
    layer->previous = list.last;
    if (list.last)
        list.last->next = layer;
    else
        list.first = layer;
    list.last = layer;
    ++list.count;
    room->layers.layers.Insert(layer->id, layer);
}

// Takes a layer that a failed read left half built back out of the room.
void DiscardLayer(CRoom* room, CLayer* layer) {
    // Takes the head until the list is empty. Each element is unlinked and dropped from the
    // lookups before it is given back, so nothing in the room still points at it.
    while (CLayerElement* element = layer->elements.first) {
        Layer_UnlinkElement(layer, element);
        int index = room->layers.elements.FindIndex(element->id);
        // Removes the map entry only when it holds this very element; an entry for another element
        // under the same id stays.
        if (index >= 0 && room->layers.elements.entries[index].value == element) room->layers.elements.RemoveAt(index);
        // The cached result of the last lookup must not outlive the element.
        if (room->layers.lastFound == element) room->layers.lastFound = nullptr;
        LayerElement_GiveBack(element);
    }
    int index = room->layers.layers.FindIndex(layer->id);
    // The layer's id came from the stream and may match that of another layer, so the entry is
    // removed only if it is this one.
    if (index >= 0 && room->layers.layers.entries[index].value == layer) room->layers.layers.RemoveAt(index);
    LayerList& list = room->layers.list;
    // Joins the two neighbours; where one is missing, the head or tail of the list moves instead.
    if (layer->previous)
        layer->previous->next = layer->next;
    else
        list.first = layer->next;
    if (layer->next)
        layer->next->previous = layer->previous;
    else
        list.last = layer->previous;
    --list.count;
    // Comes last, because the steps above still read the layer's id and links.
    Layer_GiveBack(layer);
}

// Makes an unlinked copy with the id and name filled in; the caller links it. Null means there is
// nothing to copy: a background without data, an old tilemap with neither tiles nor blocks, or an
// unknown kind. Those tests come before an element is taken, so none is left over.
CLayerElement* CopyElement(const CLayerElement* from, const CLayer* fromLayer, CLayer* toLayer) {
    CLayerElement* made = nullptr;
    switch (from->kind) {
        case LAYER_ELEMENT_BACKGROUND: {
            auto* source = static_cast<const CLayerBackgroundElement*>(from);
            if (!source->data) return nullptr;
            auto* copy = TakeElement<CLayerBackgroundElement>(LAYER_ELEMENT_BACKGROUND);
            // The copy gets its own data, so changes to a running room's background do not reach
            // the room it was copied from.
            copy->data = new CLayerBackgroundData(*source->data);
            made = copy;
            break;
        }
        case LAYER_ELEMENT_INSTANCE: {
            auto* copy = TakeElement<CLayerInstanceElement>(LAYER_ELEMENT_INSTANCE);
            // Carries only the id; no link to a running instance is copied.
            copy->instanceId = static_cast<const CLayerInstanceElement*>(from)->instanceId;
            made = copy;
            break;
        }
        case LAYER_ELEMENT_OLD_TILEMAP: {
            auto* source = static_cast<const CLayerOldTilemapElement*>(from);
            if (!source->tiles && !source->blocks.first) return nullptr;
            auto* copy = TakeElement<CLayerOldTilemapElement>(LAYER_ELEMENT_OLD_TILEMAP);
            if (source->tiles) {
                // Allocates at least one record, so the copy has an array even when the count is
                // 0; the copy below then moves nothing.
                copy->tiles = new RoomTileRecord[source->sourceCount > 0 ? source->sourceCount : 1];
                std::copy(source->tiles, source->tiles + source->sourceCount, copy->tiles);
                // The array was allocated here for this element, unlike one it might merely refer
                // to.
                copy->ownsTiles = true;
                copy->sourceCount = source->sourceCount;
            }
            for (const CLayerTileBlock* block = source->blocks.first; block; block = block->next) {
                // This made hides the outer one, which receives the finished element after the
                // loop. Blocks are appended at the tail, so they keep their order.
                CLayerTileBlock* made = TileBlock_Take();
                std::copy(std::begin(block->tiles), std::end(block->tiles), std::begin(made->tiles));
                made->used = block->used;
                made->previous = copy->blocks.last;
                if (copy->blocks.last)
                    copy->blocks.last->next = made;
                else
                    copy->blocks.first = made;
                copy->blocks.last = made;
                ++copy->blocks.count;
            }
            // The tile blocks came across ready built, so the copy is flagged as initialised. With
            // source tiles alone the flag is left as the element was taken.
            if (source->blocks.first) copy->initialised = true;
            made = copy;
            break;
        }
        case LAYER_ELEMENT_SPRITE: {
            auto* source = static_cast<const CLayerSpriteElement*>(from);
            auto* copy = TakeElement<CLayerSpriteElement>(LAYER_ELEMENT_SPRITE);
            copy->spriteIndex = source->spriteIndex;
            copy->imageIndex = source->imageIndex;
            copy->imageSpeed = source->imageSpeed;
            copy->speedType = source->speedType;
            copy->xscale = source->xscale;
            copy->yscale = source->yscale;
            copy->angle = source->angle;
            copy->blend = source->blend;
            copy->alpha = source->alpha;
            copy->x = source->x;
            copy->y = source->y;
            made = copy;
            break;
        }
        case LAYER_ELEMENT_TILEMAP: {
            auto* source = static_cast<const CLayerTilemapElement*>(from);
            auto* copy = TakeElement<CLayerTilemapElement>(LAYER_ELEMENT_TILEMAP);
            copy->tileset = source->tileset;
            copy->x = source->x;
            copy->y = source->y;
            copy->width = source->width;
            copy->height = source->height;
            copy->frame = source->frame;
            copy->mask = source->mask;
            // Multiplied in 64 bits, since a product such as 70000 by 70000 does not fit in 32.
            int64_t cells = int64_t{source->width} * source->height;
            if (source->cells && cells > 0) {
                copy->cells = new uint32_t[static_cast<size_t>(cells)];
                std::copy(source->cells, source->cells + cells, copy->cells);
            }
            made = copy;
            break;
        }
        case LAYER_ELEMENT_PARTICLES: {
            auto* copy = TakeElement<CLayerParticleElement>(LAYER_ELEMENT_PARTICLES);
            // Copies the index, not the particle system, so both elements name the same system.
            copy->systemIndex = static_cast<const CLayerParticleElement*>(from)->systemIndex;
            made = copy;
            break;
        }
        case LAYER_ELEMENT_TILE: {
            auto* source = static_cast<const CLayerTileElement*>(from);
            auto* copy = TakeElement<CLayerTileElement>(LAYER_ELEMENT_TILE);
            copy->visible = source->visible;
            copy->spriteIndex = source->spriteIndex;
            copy->x = source->x;
            copy->y = source->y;
            copy->width = source->width;
            copy->height = source->height;
            copy->left = source->left;
            copy->top = source->top;
            copy->xscale = source->xscale;
            copy->yscale = source->yscale;
            copy->reserved = source->reserved;
            copy->blend = source->blend;
            copy->alpha = source->alpha;
            made = copy;
            break;
        }
        default: return nullptr;
    }
    // The source id is kept, so an id known from the source room also finds the element in the
    // copy.
    made->id = from->id;
    // Elements named after their layer follow the copy's own name.
    made->name = from->name && from->name == fromLayer->name ? toLayer->name : from->name;
    return made;
}

}  // namespace

// Turns each record into one layer, in record order. The layer's kind decides which elements it
// gets; an unknown kind still gives a layer, but an empty one. Elements are linked first and the
// layer enters the room afterwards.
void Layer_LoadRoomLayers(CRoom* room, const std::vector<RoomLayerRecord>& records) {
    if (!room) return;
    if (!g_Layers.poolsCreated) LayerPools_Create();
    for (const RoomLayerRecord& record : records) {
        CLayer* layer = Layer_Take();
        // The name is set before the elements are made, because background and tilemap elements
        // take over the layer's name pointer. CopyElement later compares that pointer to recognise
        // them.
        layer->SetName(record.name);
        layer->id = record.id;
        layer->depth = record.depth;
        layer->x = record.x;
        layer->y = record.y;
        layer->hspeed = record.hspeed;
        layer->vspeed = record.vspeed;
        layer->visible = record.visible;
        switch (record.kind) {
            case ROOM_LAYER_BACKGROUND: {
                auto* element = TakeElement<CLayerBackgroundElement>(LAYER_ELEMENT_BACKGROUND);
                auto* data = new CLayerBackgroundData();
                data->visible = record.backgroundVisible;
                data->foreground = record.foreground;
                data->spriteIndex = record.spriteIndex;
                data->htiled = record.htiled;
                data->vtiled = record.vtiled;
                data->stretch = record.stretch;
                data->blend = BlendOf(record.colour);
                data->alpha = AlphaOf(record.colour);
                data->imageIndex = record.imageIndex;
                data->imageSpeed = record.imageSpeed;
                data->speedType = record.speedType;
                element->data = data;
                element->name = layer->name;
                Layer_AddElement(room, layer, element, false);
                break;
            }
            case ROOM_LAYER_INSTANCES:
                // One element for each instance id in the record. Only the id is stored here, so
                // the instances need not exist yet.
                for (int32_t instanceId : record.instanceIds) {
                    auto* element = TakeElement<CLayerInstanceElement>(LAYER_ELEMENT_INSTANCE);
                    element->instanceId = instanceId;
                    element->id = g_Layers.nextElementId++;
                    Layer_LinkElement(room, layer, element, false);
                }
                break;
            case ROOM_LAYER_ASSETS:
                // Tiles are linked before sprites, whatever order they had in relation to each
                // other in the room data.
                for (const RoomTileRecord& tile : record.assetTiles) {
                    auto* element = TakeElement<CLayerTileElement>(LAYER_ELEMENT_TILE);
                    element->x = static_cast<float>(tile.x);
                    element->y = static_cast<float>(tile.y);
                    element->spriteIndex = tile.backgroundIndex;
                    element->left = tile.left;
                    element->top = tile.top;
                    element->width = tile.width;
                    element->height = tile.height;
                    element->xscale = tile.xscale;
                    element->yscale = tile.yscale;
                    element->blend = BlendOf(tile.colour);
                    element->alpha = AlphaOf(tile.colour);
                    element->reserved = 0;
                    element->visible = true;
                    Layer_AddElement(room, layer, element, false);
                }
                for (const RoomAssetSprite& sprite : record.assetSprites) {
                    auto* element = TakeElement<CLayerSpriteElement>(LAYER_ELEMENT_SPRITE);
                    element->name = Layer_InternName(sprite.name);
                    element->spriteIndex = sprite.spriteIndex;
                    element->imageIndex = sprite.imageIndex;
                    element->imageSpeed = sprite.imageSpeed;
                    element->speedType = sprite.speedType;
                    element->xscale = sprite.xscale;
                    element->yscale = sprite.yscale;
                    element->angle = sprite.angle;
                    element->blend = BlendOf(sprite.colour);
                    element->alpha = AlphaOf(sprite.colour);
                    element->x = static_cast<float>(sprite.x);
                    element->y = static_cast<float>(sprite.y);
                    element->id = g_Layers.nextElementId++;
                    Layer_LinkElement(room, layer, element, false);
                }
                break;
            case ROOM_LAYER_TILEMAP: {
                auto* element = TakeElement<CLayerTilemapElement>(LAYER_ELEMENT_TILEMAP);
                element->tileset = record.tileset;
                element->width = record.tilemapWidth;
                element->height = record.tilemapHeight;
                // The array is sized by the record, while the copier and the writer index it by
                // width times height, so the record must hold that many cells. With no cells in
                // the record nothing is allocated.
                if (!record.cells.empty()) {
                    element->cells = new uint32_t[record.cells.size()];
                    std::copy(record.cells.begin(), record.cells.end(), element->cells);
                }
                element->name = layer->name;
                Layer_AddElement(room, layer, element, false);
                break;
            }
            default: break;
        }
        Layer_InsertInRoom(room, layer);
        // Keeps the largest id over all rooms loaded: ids 4, 9 and 7 leave 9.
        g_Layers.highestLoadedLayerId = std::max(g_Layers.highestLoadedLayerId, layer->id);
    }
}

// Replaces the layers of live with copies of those of source. The old layers are freed before
// source is walked, so the two must be different rooms.
void Layer_CopyRoomLayers(CRoom* live, CRoom* source) {
    if (!live || !source) return;
    Layer_FreeRoomLayers(live);
    for (CLayer* from = source->layers.list.first; from; from = from->next) {
        CLayer* layer = Layer_Take();
        layer->id = from->id;
        layer->depth = from->depth;
        layer->x = from->x;
        layer->y = from->y;
        layer->hspeed = from->hspeed;
        layer->vspeed = from->vspeed;
        layer->visible = from->visible;
        layer->beginScript = from->beginScript;
        layer->endScript = from->endScript;
        layer->shader = from->shader;
        // -1 stands for no script. A layer with either script needs the instance that scripts run
        // on.
        if (layer->beginScript != -1 || layer->endScript != -1) Layer_EnsureScriptInstance();
        // Must come before the elements are copied, since CopyElement reads the new layer's name
        // for elements named after their layer.
        layer->SetName(from->name);
        for (const CLayerElement* element = from->elements.first; element; element = element->next) {
            // Elements with nothing to copy come back null and are left out of the new layer.
            if (CLayerElement* copy = CopyElement(element, from, layer)) Layer_LinkElement(live, layer, copy, false);
        }
        AppendToRoom(live, layer);
    }
}

// Writes the layer's own fields, then four groups in fixed order: backgrounds, tilemaps, sprites
// and tiles, each led by its count. Instance, old tilemap and particle elements are not written,
// nor are element ids. A change here needs the same change in Layer_ReadFromBuffer.
void Layer_WriteToBuffer(CLayer* layer, RoomStateStream& out) {
    out.S32(layer->id);
    out.String(layer->name);
    out.S32(layer->depth);
    out.F32(layer->x);
    out.F32(layer->y);
    out.F32(layer->hspeed);
    out.F32(layer->vspeed);
    out.Bool(layer->visible);
    out.Bool(layer->automatic);
    out.S32(layer->beginScript);
    out.S32(layer->endScript);
    out.S32(layer->shader);

    // The count goes out ahead of its group, so this test must match the one in the loop that
    // writes the group. A background without data is neither counted nor written; otherwise the
    // reader would take the following fields for a background.
    auto countOf = [layer](uint32_t kind) {
        int32_t n = 0;
        for (CLayerElement* e = layer->elements.first; e; e = e->next) {
            if (e->kind == kind && (kind != LAYER_ELEMENT_BACKGROUND || static_cast<CLayerBackgroundElement*>(e)->data))
                ++n;
        }
        return n;
    };
    out.S32(countOf(LAYER_ELEMENT_BACKGROUND));
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind != LAYER_ELEMENT_BACKGROUND || !static_cast<CLayerBackgroundElement*>(e)->data) continue;
        const CLayerBackgroundData& d = *static_cast<CLayerBackgroundElement*>(e)->data;
        out.Bool(d.visible);
        out.Bool(d.foreground);
        out.S32(d.spriteIndex);
        out.Bool(d.htiled);
        out.Bool(d.vtiled);
        out.F32(d.xscale);
        out.F32(d.yscale);
        out.Bool(d.stretch);
        out.S32(d.blend);
        out.F32(d.alpha);
        out.F32(d.imageIndex);
        out.F32(d.imageSpeed);
        out.S32(d.speedType);
    }
    out.S32(countOf(LAYER_ELEMENT_TILEMAP));
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind != LAYER_ELEMENT_TILEMAP) continue;
        auto* t = static_cast<CLayerTilemapElement*>(e);
        out.S32(t->tileset);
        out.String(t->name);
        out.F32(t->x);
        out.F32(t->y);
        out.S32(t->width);
        out.S32(t->height);
        out.F32(t->frame);
        // The number of cells always follows from width and height: 4 by 3 writes 12 values, as
        // zeros if the element has no array. A size of zero or less writes none, and the reader
        // applies the same rule.
        if (t->width > 0 && t->height > 0) {
            for (int64_t i = 0; i < int64_t{t->width} * t->height; ++i) out.U32(t->cells ? t->cells[i] : 0);
        }
        out.U32(t->mask);
    }
    out.S32(countOf(LAYER_ELEMENT_SPRITE));
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind != LAYER_ELEMENT_SPRITE) continue;
        auto* s = static_cast<CLayerSpriteElement*>(e);
        out.S32(s->spriteIndex);
        out.F32(s->imageSpeed);
        out.S32(s->speedType);
        out.F32(s->xscale);
        out.F32(s->yscale);
        out.F32(s->angle);
        // Sent as unsigned but read back as signed for sprites; the 32 bits are the same.
        out.U32(static_cast<uint32_t>(s->blend));
        out.F32(s->alpha);
        out.F32(s->x);
        out.F32(s->y);
    }
    out.S32(countOf(LAYER_ELEMENT_TILE));
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind != LAYER_ELEMENT_TILE) continue;
        auto* t = static_cast<CLayerTileElement*>(e);
        out.Bool(t->visible);
        out.S32(t->spriteIndex);
        out.F32(t->x);
        out.F32(t->y);
        out.S32(t->width);
        out.S32(t->height);
        out.F32(t->xscale);
        out.F32(t->yscale);
        out.F32(t->reserved);
        out.U32(static_cast<uint32_t>(t->blend));
        out.F32(t->alpha);
        out.S32(t->left);
        out.S32(t->top);
    }
}

// Reads what Layer_WriteToBuffer wrote and adds it to the room as one layer. Returns false without
// a room or when the stream runs short, and then the room does not keep the layer. Element ids
// handed out before a failure are not taken back.
bool Layer_ReadFromBuffer(CRoom* room, RoomStateStream& in) {
    if (!room) return false;
    if (!g_Layers.poolsCreated) LayerPools_Create();
    CLayer* layer = Layer_Take();
    layer->id = in.ReadS32();
    std::string name = in.ReadString();
    layer->SetName(name.c_str());
    layer->depth = in.ReadS32();
    layer->x = in.ReadF32();
    layer->y = in.ReadF32();
    layer->hspeed = in.ReadF32();
    layer->vspeed = in.ReadF32();
    layer->visible = in.ReadBool();
    layer->automatic = in.ReadBool();
    layer->beginScript = in.ReadS32();
    layer->endScript = in.ReadS32();
    layer->shader = in.ReadS32();
    // The layer is not in the room yet, so giving it back is enough. Testing here also keeps
    // half-read script numbers from being acted on.
    if (in.Short()) {
        Layer_GiveBack(layer);
        return false;
    }
    if (layer->beginScript != -1 || layer->endScript != -1) Layer_EnsureScriptInstance();
    // From here on the room refers to the layer, so a failure has to go through DiscardLayer.
    Layer_InsertInRoom(room, layer);
    // Only elements of the room being played are initialised at once; in other rooms they are just
    // linked.
    bool current = room == Room_Current();
    auto add = [&](CLayerElement* element) {
        // The stream carries no element ids, so each gets a new one. It is set before linking,
        // because the room finds elements by id.
        element->id = g_Layers.nextElementId++;
        Layer_LinkElement(room, layer, element, false);
        if (current) Layer_InitialiseElement(room, layer, element);
    };

    // Passes the least size of one background: 13 fields at 4 bytes, 52 in all. Keep the factor in
    // step with the fields read below.
    int32_t count = in.ReadCount(13 * 4);
    // Stops as soon as the stream runs short, so a large count cannot go on making elements from
    // data that is not there.
    for (int32_t i = 0; i < count && !in.Short(); ++i) {
        auto* data = new CLayerBackgroundData();
        data->visible = in.ReadBool();
        data->foreground = in.ReadBool();
        data->spriteIndex = in.ReadS32();
        data->htiled = in.ReadBool();
        data->vtiled = in.ReadBool();
        data->xscale = in.ReadF32();
        data->yscale = in.ReadF32();
        data->stretch = in.ReadBool();
        data->blend = in.ReadS32();
        data->alpha = in.ReadF32();
        data->imageIndex = in.ReadF32();
        data->imageSpeed = in.ReadF32();
        data->speedType = in.ReadS32();
        auto* element = TakeElement<CLayerBackgroundElement>(LAYER_ELEMENT_BACKGROUND);
        element->data = data;
        element->name = layer->name;
        add(element);
    }
    // Eight fields, with the name counted at 4 bytes as its least size; the cells come on top and
    // are checked separately.
    count = in.ReadCount(8 * 4);
    for (int32_t i = 0; i < count && !in.Short(); ++i) {
        auto* element = TakeElement<CLayerTilemapElement>(LAYER_ELEMENT_TILEMAP);
        element->tileset = in.ReadS32();
        std::string tilemapName = in.ReadString();
        element->name = Layer_InternName(tilemapName.c_str());
        element->x = in.ReadF32();
        element->y = in.ReadF32();
        int32_t w = in.ReadS32(), h = in.ReadS32();
        element->frame = in.ReadF32();
        int64_t cells = w > 0 && h > 0 ? int64_t{w} * h : 0;
        // The bytes left in the stream bound the cell array before it is allocated. A size of 1000
        // by 1000 needs 4,000,000 bytes; with 500 left the stream is marked short and nothing is
        // allocated.
        int64_t left = static_cast<int64_t>(in.Buffer()->m_UsedSize) - in.Buffer()->m_Position;
        if (cells * 4 > left) in.MarkShort();  // more cells than the record holds
        if (!in.Short()) {
            // Width and height are stored only after the check, so an element from a damaged
            // record does not claim cells it lacks.
            element->width = w;
            element->height = h;
            if (cells > 0) {
                element->cells = new uint32_t[static_cast<size_t>(cells)];
                for (int64_t c = 0; c < cells; ++c) element->cells[c] = in.ReadU32();
            }
            element->mask = in.ReadU32();
        }
        // Added even when the stream ran short, so that DiscardLayer finds the element in the
        // layer and gives it back.
        add(element);
    }
    // Ten fields of 4 bytes, 40 for each sprite.
    count = in.ReadCount(10 * 4);
    for (int32_t i = 0; i < count && !in.Short(); ++i) {
        auto* element = TakeElement<CLayerSpriteElement>(LAYER_ELEMENT_SPRITE);
        element->spriteIndex = in.ReadS32();
        element->imageSpeed = in.ReadF32();
        element->speedType = in.ReadS32();
        element->xscale = in.ReadF32();
        element->yscale = in.ReadF32();
        element->angle = in.ReadF32();
        element->blend = in.ReadS32();
        element->alpha = in.ReadF32();
        element->x = in.ReadF32();
        element->y = in.ReadF32();
        add(element);
    }
    // Thirteen fields of 4 bytes, 52 for each tile. left and top come last, after alpha, as in the
    // writer.
    count = in.ReadCount(13 * 4);
    for (int32_t i = 0; i < count && !in.Short(); ++i) {
        auto* element = TakeElement<CLayerTileElement>(LAYER_ELEMENT_TILE);
        element->visible = in.ReadBool();
        element->spriteIndex = in.ReadS32();
        element->x = in.ReadF32();
        element->y = in.ReadF32();
        element->width = in.ReadS32();
        element->height = in.ReadS32();
        element->xscale = in.ReadF32();
        element->yscale = in.ReadF32();
        element->reserved = in.ReadF32();
        element->blend = static_cast<int32_t>(in.ReadU32());
        element->alpha = in.ReadF32();
        element->left = in.ReadS32();
        element->top = in.ReadS32();
        add(element);
    }
    // One test serves all four groups, as it relies on the stream staying short once it has run
    // out. Even a layer that lacks only its last field is removed whole.
    if (in.Short()) {
        DiscardLayer(room, layer);
        return false;
    }
    return true;
}
