/*
 * Keeps a room's live contents (instances, tiles, views, layers, physics world) in step with the
 * placement records it can be built from. Assign copies the settings and layers of another room,
 * then builds instances and tiles from its records or copies its live ones. A live instance is
 * held in several places at once, the active or inactive list, the id map, a layer and the
 * collision tree, so creation and deletion must deal with each. Destroying and deactivating only
 * set flags; RemoveMarkedInstances and ApplyActivationChanges later carry them out on the lists.
 */
#include "Files/Room/Room.h"

#include <algorithm>

#include "Files/Code/Code_Main.h"
#include "Files/Collision/CollisionTree.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Room/RoomInstances.h"
#include "Files/Object/InstanceOrder.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomLayerBuild.h"
#include "Files/Room/RoomTable.h"

int32_t g_RoomHeaderVersion = 17;

namespace {

// These stand in until real services are installed. A null world makes the physicsWorld tests in
// this file skip the physics steps.
void* NoWorld(float, int32_t, int32_t, int32_t) { return nullptr; }
void* NoCopy(void*) { return nullptr; }
void NoDestroy(void*) {}
double ThirtyFps() { return 30.0; }
float SixtyFps() { return 60.0f; }

constexpr RoomServices kDefaultServices = {
    NoWorld, NoCopy, NoDestroy, ThirtyFps, SixtyFps,
};

// Objects without a collision mark of their own take the second mark when an ancestor has either,
// so that collision queries on the ancestor see their instances.
void InheritCollisionMark(CInstance* instance) {
    // With no mark on the object or its parent but one on the grandparent, the object gets
    // OBJECT_QUERIED. The mark stays on the object, so its later instances return at this test.
    CObject* object = instance->object;
    if (!object || (object->flags & (OBJECT_HAS_COLLISIONS | OBJECT_QUERIED))) return;
    for (CObject* at = object->parent; at; at = at->parent) {
        if (at->flags & (OBJECT_HAS_COLLISIONS | OBJECT_QUERIED)) {
            object->flags |= OBJECT_QUERIED;
            return;
        }
    }
}

void JoinObjectLists(CInstance* instance) {
    // listedUnder remembers which object's lists hold the instance. It prevents a second entry,
    // and lets LeaveObjectLists remove the instance from those same lists.
    if (instance->listedUnder || !instance->object) return;
    instance->object->AddInstance(instance);
    instance->listedUnder = instance->object;
}

void LeaveObjectLists(CInstance* instance) {
    if (!instance->listedUnder) return;
    instance->listedUnder->RemoveInstance(instance);
    instance->listedUnder = nullptr;
}

// Makes the given room current for a scope (its events act on it) and restores the previous one.
class CurrentRoomScope {
public:
    // The room and index are saved before the switch. The index is left unchanged while the other
    // room is current.
    explicit CurrentRoomScope(CRoom* room) : m_room(Room_Current()), m_index(Room_CurrentIndex()) {
        if (room != m_room) Room_SetCurrent(room, m_index);
    }
    ~CurrentRoomScope() {
        if (Room_Current() != m_room) Room_SetCurrent(m_room, m_index);
    }
    CurrentRoomScope(const CurrentRoomScope&) = delete;
    CurrentRoomScope& operator=(const CurrentRoomScope&) = delete;

private:
    CRoom* m_room;
    int32_t m_index;
};

bool TileContains(const CRoomTile& tile, float px, float py) {
    float x1 = tile.x, x2 = tile.x + static_cast<float>(tile.width) * tile.xscale;
    float y1 = tile.y, y2 = tile.y + static_cast<float>(tile.height) * tile.yscale;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // The near edges are inclusive and the far ones exclusive, so a point on the border of two
    // adjoining tiles belongs to one of them. The swaps above keep this true for negative scales:
    // x 100, width 32 and xscale -1 cover 68 up to but not including 100.
    return px >= x1 && px < x2 && py >= y1 && py < y2;
}

template <typename Keep>
void EraseTilesUnless(std::vector<CRoomTile>& tiles, Keep keep) {
    // remove_if keeps the order of the remaining tiles, so a list sorted by depth stays sorted.
    tiles.erase(std::remove_if(tiles.begin(), tiles.end(), [&](const CRoomTile& t) { return !keep(t); }), tiles.end());
    // Clearing a vector keeps its capacity; swapping with a new one gives the memory back.
    if (tiles.empty()) std::vector<CRoomTile>().swap(tiles);
}

}  // namespace

RoomServices g_RoomServices = kDefaultServices;

void RoomServices_Reset() { g_RoomServices = kDefaultServices; }

CRoom::CRoom() { Reset(); }

CRoom::~CRoom() { Clear(); }

void CRoom::Clear() {
    // Clean-up events run before anything is released, so their code still finds the room's
    // instances and layers.
    if (g_InstanceNewerModel && instances.active.first) {
        CurrentRoomScope scope(this);
        const InstanceOrder order = InstanceList_Order(instances.active);
        // Events can change the active list, so the walk goes over a copy of it.
        const std::vector<CInstance*> members(order.items, order.items + order.count);
        for (size_t i = 0; i < members.size(); ++i) {
            if (i + kInstancePrefetchDistance < members.size())
                Instance_Prefetch(members[i + kInstancePrefetchDistance]);
            CInstance* instance = members[i];
            uint32_t flags = instance->instanceFlags;
            // Persistent instances get no clean-up event here; CleanUpPersistent performs theirs.
            if (flags & (INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_PERSISTENT)) continue;
            if (!InstanceList_Holds(instances.active, instance)) continue;  // a clean-up event removed it
            Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
        }
    }
    placements.reset();
    caption.clear();
    creationCodeText.clear();
    Reset();
    // The world goes after Reset, which deletes the instances, so no instance outlives the world
    // it was given. Reset itself leaves the world alone.
    if (physicsWorld) g_RoomServices.destroyPhysicsWorld(physicsWorld);
    physicsWorld = nullptr;
    // Keeps the current-room pointer from outliving a room that the destructor is clearing.
    if (Room_Current() == this) Room_SetCurrent(nullptr, -1);
}

// Returns the settings to their defaults and empties the room, but keeps the name, the physics
// world, the privateRecord mark and the creation code text.
void CRoom::Reset() {
    placements.reset();
    caption.clear();
    speed = 30;
    width = 640;
    height = 480;
    persistent = false;
    colour = 0xC0C0C0;
    showColour = true;
    for (CRoomBackground& background : backgrounds) background = CRoomBackground();
    viewsEnabled = false;
    clearViewBackground = false;
    clearDisplayBuffer = false;
    for (CRoomView& view : views) {
        // The surface outlives the reset. The camera does so only in the older model; in the newer
        // one Assign gives each view a clone of its own.
        int32_t surface = view.surfaceId;
        int32_t camera = view.cameraId;
        view = CRoomView();
        view.surfaceId = surface;
        view.cameraId = g_InstanceNewerModel ? -1 : camera;
    }
    creationCode = -1;
    physicsEnabled = false;
    gravityX = gravityY = 0;
    pixelsToMetres = 0;
    // Instances are deleted before the layers are freed below, because each deletion takes the
    // instance out of its layer.
    DeleteActiveInstances();
    DeleteDeactivatedInstances();
    createdIds.clear();
    std::vector<CRoomTile>().swap(tiles);
    lastTileIndex = -1;
    Layer_FreeRoomLayers(this);
    // The collision tree is global and not part of the room, so constructing or resetting a room
    // empties it as well.
    CollisionTree_Reset();
    CollisionTree_Rebuild(true);
    g_CollisionAllObjectsInserted = false;
}

void CRoom::SetName(const char* text) { name = text ? text : ""; }

void CRoom::CreateEmptyRecord() {
    placements = std::make_shared<RoomPlacements>();
    placements->tilesPresent = true;
    // From now on Assign gives this room its own copy of the placements instead of sharing the
    // source's.
    privateRecord = true;
}

void CRoom::Assign(CRoom* source, bool reset, bool fromPlacements) {
    // The reset comes before the null test, so a null source with reset set leaves an empty
    // default room. Without reset, the instances already here stay and the source's are added to
    // them.
    if (reset) Reset();
    if (!source) return;
    caption = source->caption;
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    creationCodeText = source->creationCodeText;
    creationCode = source->creationCode;
    physicsEnabled = source->physicsEnabled;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;
    for (int i = 0; i < kRoomBackgroundCount; ++i) backgrounds[i] = source->backgrounds[i];
    viewsEnabled = source->viewsEnabled;
    clearViewBackground = source->clearViewBackground;
    clearDisplayBuffer = source->clearDisplayBuffer;
    for (int i = 0; i < kRoomViewCount; ++i) {
        const CRoomView& from = source->views[i];
        CRoomView& to = views[i];
        // The view's surface stays with this room and is not taken from the source.
        int32_t surface = to.surfaceId, camera = to.cameraId;
        to = from;
        to.surfaceId = surface;
        to.cameraId = camera;
        if (g_InstanceNewerModel) {
            // With its own clone, a room can move its camera without moving the source's. A failed
            // clone leaves -1.
            CCamera* clone = g_CameraManager.CloneCamera(from.cameraId);
            to.cameraId = clone ? clone->GetID() : -1;
        }
    }
    if (source->physicsWorld) {
        // A source without a world leaves this room's world as it is; otherwise the old one is
        // destroyed before its pointer is overwritten.
        if (physicsWorld) g_RoomServices.destroyPhysicsWorld(physicsWorld);
        physicsWorld = g_RoomServices.copyPhysicsWorld(source->physicsWorld);
    }
    // The layers have to be in place before the instances are built below, since each instance
    // looks up its layer in this room by id.
    Layer_CopyRoomLayers(this, source);

    if (!privateRecord) {
        // Both rooms now point to the same record, so a record added through one also shows in the
        // other.
        placements = source->placements;
    } else {
        auto copy = std::make_shared<RoomPlacements>();
        if (source->placements) {
            copy->speed = source->placements->speed;
            if (source->placements->instancesPresent) copy->instances = source->placements->instances;
            if (source->placements->tilesPresent) copy->tiles = source->placements->tiles;
        }
        // Both lists are marked as present even when the source had none, so the private record
        // counts as complete though empty.
        copy->instancesPresent = copy->tilesPresent = true;
        placements = copy;
    }

    const RoomPlacements* from = source->placements.get();
    if (fromPlacements && from) {
        if (from->instancesPresent && !from->instances.empty()) {
            createdIds.clear();
            createdIds.reserve(from->instances.size());
            for (const RoomInstanceRecord& p : from->instances) {
                // A record without an object makes no instance, and its id is left out of
                // createdIds.
                if (p.objectIndex < 0) continue;
                // The id comes from the record and not from the counter, so a placed instance has
                // the same id each time the room is built.
                auto* instance =
                    new CInstance(static_cast<float>(p.x), static_cast<float>(p.y), p.id, p.objectIndex, true);
                instance->creationCode = p.creationCode;
                instance->preCreateCode = p.preCreateCode;
                instance->SetImageXScale(p.xscale);
                instance->SetImageYScale(p.yscale);
                instance->imageSpeed = p.imageSpeed;
                instance->imageIndex = static_cast<float>(p.imageIndex);
                instance->SetImageBlend(p.colour & 0xFFFFFF);
                // The top byte is alpha and the low three are the blend: 0x80FF0000 gives blend
                // 0xFF0000 and alpha 128/255, about 0.5.
                instance->SetImageAlpha(static_cast<float>(p.colour >> 24) / 255.0f);
                instance->SetImageAngle(p.angle);
                g_CurrentEvent.object = p.objectIndex;
                if (physicsWorld) instance->RebuildPhysics(physicsWorld);
                // An id that leads to no layer leaves the instance without one, but it still joins
                // the room.
                if (CLayer* layer = Layer_FindById(this, Layer_GetInstanceLayerId(this, p.id))) {
                    Layer_AddInstanceToLayer(this, layer, instance);
                }
                InstanceList_AddByDepth(&instances.active, instance);
                Instance_AddToIdMap(instance);
                CollisionTree_AddInstance(instance);
                createdIds.push_back(p.id);
            }
        }
        std::vector<CRoomTile> built;
        if (from->tilesPresent) {
            built.reserve(from->tiles.size());
            for (const RoomTileRecord& r : from->tiles) {
                CRoomTile tile;
                tile.x = static_cast<float>(r.x);
                tile.y = static_cast<float>(r.y);
                tile.depth = static_cast<float>(r.depth);
                tile.backgroundIndex = r.backgroundIndex;
                tile.left = r.left;
                tile.top = r.top;
                tile.width = r.width;
                tile.height = r.height;
                tile.id = r.id;
                tile.xscale = r.xscale;
                tile.yscale = r.yscale;
                tile.blend = static_cast<int32_t>(r.colour & 0xFFFFFF);
                tile.alpha = static_cast<float>(r.colour >> 24) / 255.0f;
                tile.visible = true;
                built.push_back(tile);
            }
        }
        // The swap replaces all earlier tiles, so a record without tiles leaves the room with
        // none.
        tiles.swap(built);
    } else if (!fromPlacements && !privateRecord) {
        // Live tiles are copied only when the caller did not ask for placements and the room has
        // no private record. In the remaining cases the room keeps the tiles it has.
        tiles = source->tiles;
    }

    for (CInstance* at = source->instances.active.first; at; at = at->nextInRoom) {
        auto* copy = new CInstance(0, 0, 0, 0, false);
        // The new instance is blank until Assign fills it, so this must come before the insertion
        // by depth and the entry in the id map.
        copy->Assign(at, true);
        InstanceList_AddByDepth(&instances.active, copy);
        Instance_AddToIdMap(copy);
    }
    for (CInstance* at = source->instances.inactive.first; at; at = at->nextInRoom) {
        auto* copy = new CInstance(0, 0, 0, 0, false);
        copy->Assign(at, false);
        // Inactive instances are simply appended; their place by depth is found when
        // ApplyActivationChanges moves them back.
        InstanceList_Append(&instances.inactive, copy);
        Instance_AddToIdMap(copy);
    }
}

CInstance* CRoom::CreateInstance(float x, float y, int32_t objectIndex) {
    auto* instance = new CInstance(x, y, ++g_InstanceIdCounter, objectIndex, true);
    if (physicsWorld) instance->RebuildPhysics(physicsWorld);
    InstanceList_AddByDepth(&instances.active, instance);
    Instance_AddToIdMap(instance);
    Layer_AddInstance(this, instance);
    // The mark is set before the instance enters the collision tree, so the object already carries
    // it at that point.
    InheritCollisionMark(instance);
    CollisionTree_AddInstance(instance);
    return instance;
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex) {
    auto* instance = new CInstance(x, y, ++g_InstanceIdCounter, objectIndex, true);
    // The depth must be set before the insertion below, which sorts by it.
    instance->depth = static_cast<float>(depth);
    if (physicsWorld) instance->RebuildPhysics(physicsWorld);
    InstanceList_AddByDepth(&instances.active, instance);
    Instance_AddToIdMap(instance);
    Layer_AddInstance(this, instance);
    InheritCollisionMark(instance);
    CollisionTree_AddInstance(instance);
    return instance;
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex) {
    // Leaves before the id counter is raised, so a failed call uses up no id.
    if (!layer) return nullptr;
    auto* instance = new CInstance(x, y, ++g_InstanceIdCounter, objectIndex, true);
    instance->depth = static_cast<float>(layer->depth);
    if (physicsWorld) instance->RebuildPhysics(physicsWorld);
    InstanceList_AddByDepth(&instances.active, instance);
    Instance_AddToIdMap(instance);
    Layer_AddInstanceToLayer(this, layer, instance);
    InheritCollisionMark(instance);
    CollisionTree_AddInstance(instance);
    return instance;
}

// For an instance that already exists: it keeps its id, and its physics is not rebuilt.
void CRoom::AddInstance(CInstance* instance) {
    InstanceList_AddByDepth(&instances.active, instance);
    Instance_AddToIdMap(instance);
    Layer_AddInstance(this, instance);
    InheritCollisionMark(instance);
    CollisionTree_AddInstance(instance);
}

void CRoom::DeleteInstance(CInstance* instance) {
    Layer_RemoveInstance(this, instance);
    Instance_RemoveFromIdMap(instance);
    InstanceList* list = (instance->instanceFlags & INSTANCE_DEACTIVATED) ? &instances.inactive : &instances.active;
    // The deactivated flag can change before ApplyActivationChanges moves the instance, so the
    // flag may point to the wrong list. The other list is then the one that holds it.
    if (!InstanceList_Holds(*list, instance))
        list = list == &instances.active ? &instances.inactive : &instances.active;
    InstanceList_Remove(list, instance);
    delete instance;
}

// Takes the instance out of the lists only. It is not deleted, and its id map entry and layer stay
// as they are.
void CRoom::UnlinkInstance(CInstance* instance) {
    if (InstanceList_Holds(instances.inactive, instance)) InstanceList_Remove(&instances.inactive, instance);
    if (InstanceList_Holds(instances.active, instance)) InstanceList_Remove(&instances.active, instance);
}

// A deletion reads the instance's slots in hashed maps, scattered once the room is large: a walk
// that deletes asks for them a few instances ahead.
void CRoom::PrefetchDeletion(const CInstance* instance, LookAhead stage) {
    Layer_PrefetchInstanceRemoval(this, instance, stage);
    Instance_PrefetchRemoval(instance, stage);
}

void CRoom::DeleteActiveInstances() {
    // Deleting an instance touches no other, so the list empties from its head in list order.
    auto ahead = [&](const CInstance* at, LookAhead stage) { PrefetchDeletion(at, stage); };
    InstanceList_WalkAhead(instances.active, ahead, [&](CInstance* instance) {
        Layer_RemoveInstance(this, instance);
        Instance_RemoveFromIdMap(instance);
        InstanceList_Remove(&instances.active, instance);
        delete instance;
    });
}

void CRoom::DeleteDeactivatedInstances() {
    // Takes the head anew each time, so the loop ends only because each pass removes that head
    // from the list.
    while (CInstance* instance = instances.inactive.first) {
        Layer_RemoveInstance(this, instance);
        Instance_RemoveFromIdMap(instance);
        InstanceList_Remove(&instances.inactive, instance);
        delete instance;
    }
}

void CRoom::RemoveMarkedInstances() {
    int32_t marked = g_InstancesMarkedDestroyed;
    // For more than 250 removals the tree is emptied first and rebuilt once afterwards; exactly
    // 250 still keeps it.
    bool rebuild = CollisionTree_InUse() && marked > 250;
    if (rebuild) CollisionTree_Reset();
    // The count decides whether the list is walked at all, so code that marks an instance must
    // raise it too.
    if (marked > 0) {
        auto ahead = [&](const CInstance* at, LookAhead stage) {
            if (at->instanceFlags & INSTANCE_MARKED) PrefetchDeletion(at, stage);
        };
        InstanceList_WalkAhead(instances.active, ahead, [&](CInstance* at) {
            if ((at->instanceFlags & INSTANCE_MARKED) == 0) return;
            // The pending depth changes hold pointers to instances, so the entry must go before
            // the instance is deleted.
            Instance_PendingDepthChange.Remove(at);
            DeleteInstance(at);
        });
    }
    if (rebuild) CollisionTree_Rebuild(false);
    g_InstancesMarkedDestroyed = 0;
}

void CRoom::ApplyActivationChanges() {
    CInstance* next = nullptr;
    for (CInstance* at = instances.inactive.first; at; at = next) {
        // Moving an instance to the other list rewrites its link, so the successor is read first.
        next = at->nextInRoom;
        if (at->instanceFlags & INSTANCE_DEACTIVATED) continue;
        InstanceList_Remove(&instances.inactive, at);
        InstanceList_AddByDepth(&instances.active, at);
        JoinObjectLists(at);
        Layer_RelinkInstance(this, at);
    }
    // Instances the first loop brought in have the flag clear, so this pass leaves them where they
    // are.
    for (CInstance* at = instances.active.first; at; at = next) {
        next = at->nextInRoom;
        if ((at->instanceFlags & INSTANCE_DEACTIVATED) == 0) continue;
        InstanceList_Remove(&instances.active, at);
        InstanceList_Append(&instances.inactive, at);
        LeaveObjectLists(at);
        Layer_RelinkInstance(this, at);
    }
}

void CRoom::CleanUpPersistent() {
    std::vector<CInstance*> members;
    for (CInstance* at = instances.active.first; at; at = at->nextInRoom) {
        if (at->instanceFlags & INSTANCE_PERSISTENT) members.push_back(at);
    }
    for (CInstance* instance : members) {
        // An earlier instance's event may have removed this one, so membership is checked again
        // before its own event.
        if (InstanceList_Holds(instances.active, instance)) Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
    }
}

int32_t CRoom::AddInstanceRecord(float x, float y, int32_t objectIndex) {
    if (!placements) placements = std::make_shared<RoomPlacements>();
    placements->instancesPresent = true;
    RoomInstanceRecord record{};
    // The fraction is dropped toward zero: 10.7 becomes 10 and -10.7 becomes -10.
    record.x = static_cast<int32_t>(x);
    record.y = static_cast<int32_t>(y);
    record.objectIndex = objectIndex;
    record.id = ++g_InstanceIdCounter;
    // No creation code: position 0 of the code table is some other entry's code.
    record.creationCode = -1;
    record.xscale = record.yscale = record.imageSpeed = 1.0f;
    record.imageIndex = 0;
    // Assign splits this into a white blend and an alpha of 1.
    record.colour = 0xFFFFFFFF;
    record.angle = 0;
    record.preCreateCode = -1;
    placements->instances.push_back(record);
    // No live instance exists yet; one appears when a room is assigned from these placements.
    return record.id;
}

int32_t CRoom::AddTile(const CRoomTile& tile) {
    // A full list gets room for ten more tiles, so the next nine additions need no reallocation.
    if (tiles.size() == tiles.capacity()) tiles.reserve(tiles.size() + 10);
    tiles.push_back(tile);
    tiles.back().id = ++g_TileIdCounter;
    lastTileIndex = static_cast<int32_t>(tiles.size()) - 1;
    // This is the position in the list, not the id that AddTileRecord returns. The tile is
    // appended without regard to depth, so SortTiles has to run before drawing by depth.
    return lastTileIndex;
}

int32_t CRoom::AddTileRecord(int32_t x, int32_t y, int32_t background, int32_t left, int32_t top, int32_t w, int32_t h,
                             int32_t depth, float xscale, float yscale, uint32_t tileColour) {
    if (!placements) placements = std::make_shared<RoomPlacements>();
    placements->tilesPresent = true;
    RoomTileRecord record{x, y, background, left, top, w, h, depth, ++g_TileIdCounter, xscale, yscale, tileColour};
    placements->tiles.push_back(record);
    return record.id;
}

void CRoom::ClearTileRecords() {
    if (!placements) placements = std::make_shared<RoomPlacements>();
    placements->tiles.clear();
    // The list stays marked as present, so it counts as a list that is empty and not as a missing
    // one.
    placements->tilesPresent = true;
}

void CRoom::DeleteTile(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(tiles.size())) return;
    tiles.erase(tiles.begin() + index);
    if (tiles.empty()) std::vector<CRoomTile>().swap(tiles);
}

int32_t CRoom::FindTile(int32_t id) {
    int32_t count = static_cast<int32_t>(tiles.size());
    // The last hit is tried first. Its range and id are both checked, so deleting or sorting tiles
    // need not update lastTileIndex.
    if (lastTileIndex >= 0 && lastTileIndex < count && tiles[lastTileIndex].id == id) return lastTileIndex;
    for (int32_t i = 0; i < count; ++i) {
        if (tiles[i].id == id) return lastTileIndex = i;
    }
    return -1;
}

int32_t CRoom::FindTileAt(float depth, float x, float y) {
    int32_t found = -1;
    float best = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(tiles.size()); ++i) {
        const CRoomTile& tile = tiles[i];
        if (tile.depth != depth || !TileContains(tile, x, y)) continue;
        float cx = tile.x + static_cast<float>(tile.width) * tile.xscale / 2.0f - x;
        float cy = tile.y + static_cast<float>(tile.height) * tile.yscale / 2.0f - y;
        float distance = cx * cx + cy * cy;
        // Of several tiles under the point, the one with the nearest centre wins, by squared
        // distance. For the point (10, 10), a tile centred at (16, 16) scores 72 and one at (6, 6)
        // scores 32, so the second is found. A tie keeps the earlier tile.
        if (found < 0 || distance < best) {
            found = i;
            best = distance;
        }
    }
    if (found >= 0) lastTileIndex = found;
    return found;
}

void CRoom::DeleteTilesAt(float depth, float x, float y) {
    // Removes every tile under the point at this depth, where FindTileAt picks just one.
    EraseTilesUnless(tiles, [&](const CRoomTile& t) { return !(t.depth == depth && TileContains(t, x, y)); });
}

void CRoom::DeleteTilesAtDepth(float depth) {
    EraseTilesUnless(tiles, [&](const CRoomTile& t) { return t.depth != depth; });
}

void CRoom::ShiftTilesAtDepth(float depth, float dx, float dy) {
    for (CRoomTile& tile : tiles) {
        if (tile.depth == depth) {
            tile.x += dx;
            tile.y += dy;
        }
    }
}

void CRoom::ShowTilesAtDepth(float depth, bool visible) {
    for (CRoomTile& tile : tiles) {
        if (tile.depth == depth) tile.visible = visible;
    }
}

void CRoom::ChangeTileDepth(float depth, float newDepth) {
    for (CRoomTile& tile : tiles) {
        // The tiles keep their places in the list, so SortTiles is needed before the next drawing
        // by depth.
        if (tile.depth == depth) tile.depth = newDepth;
    }
}

void CRoom::SortTiles() {
    // Deepest first, as Room_DrawDepthSorted expects. The stable sort keeps tiles of equal depth
    // in their earlier order, so which one covers the other does not change.
    std::stable_sort(tiles.begin(), tiles.end(),
                     [](const CRoomTile& a, const CRoomTile& b) { return a.depth > b.depth; });
}

void CRoom::ScrollBackgrounds() {
    for (CRoomBackground& background : backgrounds) {
        // Adds one step of speed per call. The position is not wrapped here and goes on growing.
        background.x += background.hspeed;
        background.y += background.vspeed;
    }
}
