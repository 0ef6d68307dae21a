/*
 * Moves the game from room to room, keeping a running copy of each started room in a table by
 * index. Room_Start builds the copy from the room's data, or takes up one that was kept, then
 * brings in the carried persistent instances and runs the events of the start. Room_End does the
 * reverse: it runs the closing events, copies the persistent instances into the carried list and
 * either parks a persistent room or destroys it. Both work on the current room, which
 * Room_SetCurrent publishes to the other modules, so an end has to come before the next start, as
 * in Room_Switch.
 */
#include "Files/Base/RunHooks.h"
#include "Files/Room/RoomFlow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Files/Base/ErrorHooks.h"
#include "Files/Base/ErrorLocation.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/CodeRun.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Collision/CollisionTree.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Room/RoomInstances.h"
#include "Files/Object/InstanceOrder.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomTable.h"
#include "Platform/MemoryManager.h"

void (*g_RoomAfterCreationCode)() = nullptr;
RoomParticleHooks g_RoomParticleHooks;

namespace {

CRoom* g_current = nullptr;
int32_t g_currentIndex = -1;
// Holds the RoomViews_Current function that was in place at the first Room_SetCurrent, and goes
// back there whenever no room is current.
RoomView* (*g_standInViews)() = nullptr;

// The running copies, by room index.
std::vector<std::unique_ptr<CRoom>>& RunningRooms() {
    // A slot is null while its room has no running copy. Growing the table moves only the owning
    // pointers, so a CRoom* such as g_current stays valid.
    static std::vector<std::unique_ptr<CRoom>> rooms;
    return rooms;
}

// Copies of the persistent instances that left the last room, with the names of their layers.
struct CarriedInstance {
    // Owned by the carried list until DropCarried deletes it; BringIn only reads from it.
    CInstance* copy;
    std::optional<std::string> layerName;
};
std::vector<CarriedInstance>& Carried() {
    static std::vector<CarriedInstance> carried;
    return carried;
}

void DropCarried() {
    for (CarriedInstance& c : Carried()) delete c.copy;
    Carried().clear();
}

RoomView* CurrentViews() { return g_current ? g_current->views : nullptr; }

void RemoveMarked() {
    if (g_current) g_current->RemoveMarkedInstances();
}

// Does nothing when there is no code at the position, so callers pass an instance's code positions
// unchecked.
void RunCode(int32_t position, CInstance* self) {
    CCode* code = Code_GetCode(position);
    if (!code) return;
    ScriptValue result;
    Code_ExecuteChecked(self, self, code, &result, 0);
    ScriptValue_Free(&result);
}

// Runs the code under its own event state and puts the caller's back afterwards. The code runs on
// the global object when instances are references, otherwise on a scratch instance that lives only
// for this call.
void RunRoomCreationCode(CRoom* room) {
    CCode* code = Code_GetCode(room->creationCode);
    if (!code) return;
    EventState saved = g_CurrentEvent;
    Event_SetCurrent(-2, -1, -1);
    ScriptValue result;
    if (g_InstancesAsReferences && g_GlobalObject) {
        Code_ExecuteChecked(g_GlobalObject, g_GlobalObject, code, &result, 0);
    } else {
        CInstance scratch(0, 0, 0, -1, false);
        Code_ExecuteChecked(&scratch, &scratch, code, &result, 0);
    }
    ScriptValue_Free(&result);
    Event_SetCurrent(saved.type, saved.object, saved.subtype);
}

// A persistent room taken up again: its instances rejoin the object lists and the id map.
void ResumeRoom(CRoom* room) {
    for (CInstance* at = room->instances.active.first; at; at = at->nextInRoom) {
        // Room_End cleared listedUnder when it parked the room; the test keeps an instance that is
        // still listed from being added twice.
        if (!at->listedUnder && at->object) {
            at->object->AddInstance(at);
            at->listedUnder = at->object;
        }
        Instance_AddToIdMap(at);
        // The flag may be left from a tree that has since been reset, so it is cleared before the
        // instance is added to the present one.
        at->instanceFlags &= ~INSTANCE_IN_COLLISION_TREE;
        CollisionTree_AddInstance(at);
    }
    // Deactivated instances become reachable by id again but join neither the object lists nor the
    // collision tree.
    for (CInstance* at = room->instances.inactive.first; at; at = at->nextInRoom) {
        Instance_AddToIdMap(at);
        at->instanceFlags &= ~INSTANCE_IN_COLLISION_TREE;
    }
    CollisionTree_Rebuild(false);
}

// A carried persistent instance enters the room: it takes over an instance placed under its id,
// or joins the room as a new instance; either way it gets no creation events.
void BringIn(CRoom* room, CarriedInstance& carried) {
    CInstance* copy = carried.copy;
    CLayer* layer = nullptr;
    if (carried.layerName) {
        layer = Layer_FindByName(room, carried.layerName->c_str());
        // Layers are matched by name because ids belong to the old room. If this room has no layer
        // of that name, one is made at the copy's depth cut to an integer: 150.7 gives 150.
        if (!layer) layer = Layer_Create(room, static_cast<int32_t>(copy->depth), carried.layerName->c_str());
    }
    CInstance* instance = Instance_FindById(copy->id);
    bool placed = instance != nullptr;
    if (placed) {
        if (g_InstanceNewerModel) Layer_RemoveInstance(room, instance);
        instance->Assign(copy, true);
    } else {
        instance = new CInstance(copy->x, copy->y, copy->id, copy->objectIndex, false);
        instance->Assign(copy, true);
    }
    instance->instanceFlags &= ~(INSTANCE_ON_LAYER | INSTANCE_MARKED | INSTANCE_DEACTIVATED);
    // A new instance takes the copy's flags, but not its place in the old room's collision tree:
    // marked as in the tree, an instance that does not move would never be found in this room.
    if (!placed) instance->instanceFlags &= ~INSTANCE_IN_COLLISION_TREE;
    // Tells RunCreationEvents to pass over this instance once; it clears the flag as it does so.
    instance->instanceFlags |= INSTANCE_CARRIED_PERSISTENT;
    instance->layerId = layer ? layer->id : -1;
    if (placed) {
        Layer_AddInstance(room, instance);
        // The copy may have brought another depth than the one the instance was placed with, so
        // its position in the depth-ordered list is worked out again.
        InstanceList* active = &room->instances.active;
        InstanceList_Remove(active, instance);
        InstanceList_AddByDepth(active, instance);
    } else {
        room->AddInstance(instance);
    }
}

void RunCreationEvents(CRoom* room) {
    std::vector<int32_t> ids;
    // Taking the ids out first keeps the loop steady when a creation event makes further
    // instances. Each id is looked up anew because an earlier event may have removed its instance.
    ids.swap(room->createdIds);
    for (int32_t id : ids) {
        CInstance* instance = Instance_FindById(id);
        if (!instance) continue;
        if (instance->instanceFlags & INSTANCE_CARRIED_PERSISTENT) {
            instance->instanceFlags &= ~INSTANCE_CARRIED_PERSISTENT;
            continue;
        }
        if (instance->instanceFlags & INSTANCE_MARKED) continue;
        Instance_PerformEvent(instance, instance, EVENT_PRECREATE, 0);
        RunCode(instance->preCreateCode, instance);
        Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
        RunCode(instance->creationCode, instance);
        instance->instanceFlags |= INSTANCE_CREATED;
    }
}

}  // namespace

CRoom* Room_Current() { return g_current; }

int32_t Room_CurrentIndex() { return g_currentIndex; }

// Sets the room and everything derived from it together. A null room forces the index to -1; a
// room may also be current with index -1, as it is while being freed.
void Room_SetCurrent(CRoom* room, int32_t index) {
    if (!g_standInViews) g_standInViews = RoomViews_Current;
    g_current = room;
    g_currentIndex = room ? index : -1;
    g_ErrorLocation.roomIndex = g_currentIndex;  // error reports name the room
    g_CurrentRoomInstances = room ? &room->instances : nullptr;
    g_CurrentRoomPersistent = room && room->persistent;
    RoomViews_Current = room ? CurrentViews : g_standInViews;
}

CRoom* Room_Running(int32_t index) {
    auto& rooms = RunningRooms();
    return index >= 0 && index < static_cast<int32_t>(rooms.size()) ? rooms[index].get() : nullptr;
}

void Room_StartFirst() {
    int32_t first = Room_First();
    g_RunState.pendingRoom = first;
    Room_Start(first, true);
    // Room_Start cleared the pending room, so a value here was set by code that ran during the
    // start, and the game moves on at once.
    if (g_RunState.pendingRoom >= 0) Room_Switch(g_RunState.pendingRoom);
}

void Room_Start(int32_t index, bool gameStart) {
    g_RunState.pendingRoom = -1;
    if (gameStart) IO_Clear();
    CRoom* source = Room_Data(index);
    auto& rooms = RunningRooms();
    // Without room data a start still works if a running copy exists. When it gives up here, the
    // pending room has already been cleared.
    if (index < 0 || (!source && !Room_Running(index))) return;
    // Slots are filled by index, so starting room 5 with three slots grows the table to six, with
    // the skipped ones null.
    if (index >= static_cast<int32_t>(rooms.size())) rooms.resize(static_cast<size_t>(index) + 1);

    bool fresh = rooms[index] == nullptr;
    if (fresh) {
        rooms[index] = std::make_unique<CRoom>();
        Room_SetCurrent(rooms[index].get(), index);
        rooms[index]->Assign(source, false, true);
    } else {
        Room_SetCurrent(rooms[index].get(), index);
        ResumeRoom(rooms[index].get());
    }
    CRoom* room = g_current;
    // Read again because Room_SetCurrent ran on a new room before Assign had filled it.
    g_CurrentRoomPersistent = room->persistent;

    if (g_InstanceNewerModel) g_CameraManager.PrepareForRoom();
    Layer_PrepareRoom(room);
    if (g_RoomParticleHooks.roomStart) g_RoomParticleHooks.roomStart();

    // Carried instances enter before the creation events, so the code of newly placed instances
    // already finds them.
    for (CarriedInstance& carried : Carried()) BringIn(room, carried);
    DropCarried();

    if (fresh) RunCreationEvents(room);
    RemoveMarked();
    if (gameStart) {
        Instance_PerformEventAll(EVENT_OTHER, 2);
        RemoveMarked();
    }
    // A kept room that is taken up again runs neither creation events nor creation code, only the
    // event after this block.
    if (fresh && room->creationCode >= 0) {
        RunRoomCreationCode(room);
        if (g_RoomAfterCreationCode) g_RoomAfterCreationCode();
    }
    Instance_PerformEventAll(EVENT_OTHER, 4);
    RemoveMarked();
}

void Room_End(bool gameEnding) {
    CRoom* room = g_current;
    if (!room) return;
    int32_t index = g_currentIndex;

    for (const CRoomView& view : room->views) {
        if (view.cameraId == -1) continue;
        // Must be set before ClearRoomCameras below, so that the cameras of a persistent room are
        // marked to be kept.
        if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->keep = room->persistent ? 1 : 0;
    }
    if (g_InstanceNewerModel) g_CameraManager.ClearRoomCameras();

    RemoveMarked();
    // The pending room is set aside so that a request made by the closing events can be told
    // apart. With 3 pending, an event that asks for 5 leaves 5; if none asks, 3 is put back.
    int32_t held = g_RunState.pendingRoom;
    g_RunState.pendingRoom = -1;
    Instance_PerformEventAll(EVENT_OTHER, 5);
    RemoveMarked();
    if (gameEnding) {
        room->CleanUpPersistent();
        Instance_PerformEventAll(EVENT_OTHER, 3);
        RemoveMarked();
    }
    if (g_RunState.pendingRoom == -1) g_RunState.pendingRoom = held;
    if (g_RoomParticleHooks.roomEnd) g_RoomParticleHooks.roomEnd();
    IO_VirtualKeyClearAll();

    // Persistent instances travel as copies; the originals leave with the room.
    DropCarried();
    InstanceList_Walk(room->instances.active, [&](CInstance* at) {
        if ((at->instanceFlags & INSTANCE_PERSISTENT) == 0 || !at->IsLive()) return;
        auto* copy = new CInstance(at->x, at->y, at->id, at->objectIndex, false);
        copy->Assign(at, false);
        std::optional<std::string> layerName;
        if (at->instanceFlags & INSTANCE_ON_LAYER) {
            CLayer* layer = Layer_FindById(room, at->layerId);
            if (layer && layer->name) layerName = layer->name;
        }
        Carried().push_back({copy, layerName});
        // The original is marked, and removed by the RemoveMarked below, so that only the copy
        // lives on.
        at->instanceFlags |= INSTANCE_MARKED;
        ++g_InstancesMarkedDestroyed;
    });
    RemoveMarked();

    if (room->persistent && !gameEnding) {
        // The room keeps its instances while the game is elsewhere; they leave every runner-wide
        // table (the id map included, deactivated ones too, so nothing reaches them from outside).
        for (CInstance* at = room->instances.active.first; at; at = at->nextInRoom) {
            if (at->listedUnder) {
                at->listedUnder->RemoveInstance(at);
                at->listedUnder = nullptr;
            }
            // The layer id is restored after the removal, so the parked instance still names its
            // layer when the room is taken up again.
            int32_t layerId = at->layerId;
            Layer_RemoveInstance(room, at);
            at->layerId = layerId;
            Instance_RemoveFromIdMap(at);
        }
        for (CInstance* at = room->instances.inactive.first; at; at = at->nextInRoom) Instance_RemoveFromIdMap(at);
        Layer_RoomEnd(room);
        CollisionTree_Reset();
        Room_SetCurrent(nullptr, -1);
    } else {
        Layer_RoomEnd(room);
        // Moving the room out empties its slot, so the next start builds it afresh. It stays
        // current while it is destroyed, and g_current must be cleared right after.
        std::unique_ptr<CRoom> doomed = std::move(RunningRooms()[index]);
        doomed.reset();
        Room_SetCurrent(nullptr, -1);
    }
    // The queued entries belong to the room just left.
    Instance_PendingActivation.Clear();
}

// Switching to the current index restarts a room that is not persistent, but resumes a persistent
// one as it was.
void Room_Switch(int32_t index) {
    Room_End(false);
    Room_Start(index, false);
}

void Room_EndGame() {
    // With gameEnding set even a persistent current room is destroyed, so the loop below meets
    // only rooms parked earlier.
    Room_End(true);
    auto& rooms = RunningRooms();
    for (auto& room : rooms) {
        if (!room) continue;
        // A kept room's instances are no longer in any table; freeing the room deletes them.
        CRoom* doomed = room.get();
        Room_SetCurrent(doomed, -1);
        room.reset();
    }
    rooms.clear();
    DropCarried();
    Room_SetCurrent(nullptr, -1);
}

// Counts slots, not live rooms: if only room 4 has been started, the result is 5.
int32_t Room_RunningCount() { return static_cast<int32_t>(RunningRooms().size()); }

// Frees every old room before the new table takes over. If currentIndex has no room in it, no room
// is current afterwards.
void Room_ReplaceRunning(std::vector<std::unique_ptr<CRoom>> rooms, int32_t currentIndex) {
    Room_SetCurrent(nullptr, -1);
    DropCarried();
    for (auto& room : RunningRooms()) {
        if (!room) continue;
        // The cameras of the saved game are in place already: the old rooms must not free them.
        if (g_InstanceNewerModel) {
            for (CRoomView& view : room->views) view.cameraId = -1;
        }
        Room_SetCurrent(room.get(), -1);
        room.reset();
    }
    Room_SetCurrent(nullptr, -1);
    RunningRooms() = std::move(rooms);
    CRoom* current = Room_Running(currentIndex);
    if (!current) return;
    Room_SetCurrent(current, currentIndex);
    // Layers get their active instances back first; ResumeRoom then restores the object lists, id
    // map and collision tree.
    for (CInstance* at = current->instances.active.first; at; at = at->nextInRoom) Layer_AddInstance(current, at);
    ResumeRoom(current);
}

void Room_FlushDeferredLists() {
    CRoom* room = g_current;
    if (Instance_PendingActivation.count > 0) {
        if (room) room->ApplyActivationChanges();
        Instance_PendingActivation.Clear();
    }
    if (Instance_PendingObjectChange.count > 0) {
        // The queue is exchanged for an empty one, so anything queued during RelinkLists waits for
        // the next flush. The buffer taken over is freed here.
        InstanceArray changed = Instance_PendingObjectChange;
        Instance_PendingObjectChange = InstanceArray();
        for (int32_t i = 0; i < changed.count; ++i) changed.items[i]->RelinkLists();
        changed.Clear();
        Mem_Free(changed.items);
    }
    if (Instance_PendingDepthChange.count > 0 && room) {
        std::vector<CInstance*> moved(Instance_PendingDepthChange.items,
                                      Instance_PendingDepthChange.items + Instance_PendingDepthChange.count);
        Instance_PendingDepthChange.Clear();
        for (CInstance* instance : moved) {
            // The newer model sorts through layers; the older one takes the instance out and
            // inserts it again by depth. Deactivated instances are skipped there because they are
            // not in the active list.
            if (g_InstanceNewerModel) {
                Layer_UpdateInstanceDepth(room, instance);
            } else if ((instance->instanceFlags & INSTANCE_DEACTIVATED) == 0) {
                InstanceList_Remove(&room->instances.active, instance);
                InstanceList_AddByDepth(&room->instances.active, instance);
            }
        }
    }
    // Also drops depth changes that were queued while no room was current.
    Instance_PendingDepthChange.Clear();
    if (g_RoomParticleHooks.flushDepths) g_RoomParticleHooks.flushDepths();
    RemoveMarked();
}

// Above zero only between a Room_End that copied persistent instances and the start that brings
// them in.
int32_t Room_CarriedInstanceCount() { return static_cast<int32_t>(Carried().size()); }
