// The instance workers: creation in the current room, object changes, the destroy paths, counts and
// searches. The built-ins, the action library and the instance-layer built-ins share them.

#include <cfloat>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomInstances.h"

int32_t g_InstancesMarkedDestroyed = 0;
bool g_InstancesAsReferences = false;

namespace {

void ReportWithNumber(const char* text, int32_t number) {
    std::string message = text + std::to_string(number);
    Error_Report(message.c_str(), false);
}

// Tells the creating functions to give up: it returns true after the report, so they return null
// before they look at the room.
bool ObjectMissing(int32_t objectIndex) {
    if (Object_Exists(objectIndex)) return false;
    ReportWithNumber("Creating instance for non-existing object: ", objectIndex);
    return true;
}

// Null passes straight through, so a creation the room refused reaches the caller as null.
// INSTANCE_CREATED is set only once both events have run, so code inside them can still tell that
// creation is not finished. An instance that destroys itself in its create event is still
// returned, already marked.
CInstance* FinishCreation(CInstance* instance) {
    if (!instance) return nullptr;
    Instance_PerformEvent(instance, instance, EVENT_PRECREATE, 0);
    Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
    instance->instanceFlags |= INSTANCE_CREATED;
    return instance;
}

// Only flags and counts. The instance stays linked in its lists until the removal pass, so a walk
// that is under way keeps valid pointers.
void MarkDestroyed(CInstance* instance) {
    instance->instanceFlags |= INSTANCE_MARKED;
    ++g_InstancesMarkedDestroyed;
}

// Walks the active list reading each successor first, for workers that act on instances at a point.
template <typename Action>
void ForEachActiveAt(float x, float y, Action action) {
    if (!g_CurrentRoomInstances) return;
    CInstance* next = nullptr;
    for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = next) {
        // The action may run events or change the object, so the link is read before the instance
        // is handed over.
        next = at->nextInRoom;
        if (at->IsLive() && Instance_CollisionPoint(at, x, y, true)) action(at);
    }
}

// Compares squared distances between the point and each instance's x and y, which gives the same
// order as true distances without a square root. From (0, 0), instances at (3, 4) and (6, 8) score
// 25 and 100. Both callers pass a strict comparison, so on a tie the instance met first stays.
// Instance ids and negative targets other than TARGET_ALL find nothing.
template <typename Better>
CInstance* Search(float x, float y, int32_t target, float start, Better better) {
    InstanceNode* node = nullptr;
    CInstance* roomInstance = nullptr;
    if (target == TARGET_ALL) {
        roomInstance = g_CurrentRoomInstances ? g_CurrentRoomInstances->active.first : nullptr;
    } else if (target >= 0 && target < INSTANCE_ID_BASE) {
        CObject* object = Object_Data(target);
        if (!object) return nullptr;
        node = object->allInstances;
    } else {
        return nullptr;
    }
    CInstance* found = nullptr;
    float best = start;
    auto consider = [&](CInstance* instance) {
        if (!instance->IsLive()) return;
        float dx = instance->x - x, dy = instance->y - y;
        float distance = dx * dx + dy * dy;
        if (better(distance, best)) {
            best = distance;
            found = instance;
        }
    };
    // Just one of the two loops has work: the branch taken above sets either roomInstance or node
    // and leaves the other null.
    for (; roomInstance; roomInstance = roomInstance->nextInRoom) consider(roomInstance);
    for (; node && node->instance; node = node->next) consider(node->instance);
    return found;
}

}  // namespace

// Returns null when the object does not exist, when there is no current room, or when the room
// makes no instance.
CInstance* Instance_Create(int32_t objectIndex, float x, float y) {
    if (ObjectMissing(objectIndex)) return nullptr;
    CRoom* room = Room_Current();
    return room ? FinishCreation(room->CreateInstance(x, y, objectIndex)) : nullptr;
}

CInstance* Instance_CreateDepth(int32_t objectIndex, float x, float y, int32_t depth) {
    if (ObjectMissing(objectIndex)) return nullptr;
    CRoom* room = Room_Current();
    return room ? FinishCreation(room->CreateInstanceAtDepth(x, y, depth, objectIndex)) : nullptr;
}

CInstance* Instance_CreateLayer(int32_t objectIndex, float x, float y, int32_t layerId) {
    if (ObjectMissing(objectIndex)) return nullptr;
    CRoom* room = Room_Current();
    CLayer* layer = Layer_FindById(room, layerId);
    if (!layer) {
        // An unknown id is only a console message and a null result, while the lookup by name
        // below reports through Error_Fatal.
        ReleaseConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    return FinishCreation(room->CreateInstanceOnLayer(x, y, layer, objectIndex));
}

CInstance* Instance_CreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName) {
    if (ObjectMissing(objectIndex)) return nullptr;
    CRoom* room = Room_Current();
    CLayer* layer = Layer_FindByName(room, layerName);
    if (!layer) {
        // A null name is replaced by an empty string, because formatting null with %s is
        // undefined.
        Error_Fatal("instance_create_layer :: specified layer \"%s\" does not exist", layerName ? layerName : "");
        return nullptr;
    }
    return FinishCreation(room->CreateInstanceOnLayer(x, y, layer, objectIndex));
}

// With events, the order is destroy and clean-up as the old object, the change itself, then
// pre-create and create as the new one. Changing to the object the instance already has does
// nothing and runs no events.
void Instance_Change(CInstance* instance, int32_t objectIndex, bool performEvents) {
    if (!instance) return;
    if (!Object_Exists(objectIndex)) {
        ReportWithNumber("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    if (instance->objectIndex == objectIndex) return;
    // An instance that changes object inside its own destroy event is already running these two
    // events, so they are not started again. The creation events of the new object still run
    // below.
    if (performEvents && (instance->instanceFlags & INSTANCE_DESTROYING) == 0) {
        Instance_PerformEvent(instance, instance, EVENT_DESTROY, 0);
        Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
    }
    instance->ChangeObject(objectIndex);
    if (performEvents) {
        Instance_PerformEvent(instance, instance, EVENT_PRECREATE, 0);
        Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
    }
}

void Instance_ChangeAtPosition(float x, float y, int32_t objectIndex, bool performEvents) {
    // Checked once here, so a bad index gives one report rather than one for each instance at the
    // point.
    if (!Object_Exists(objectIndex)) {
        ReportWithNumber("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    ForEachActiveAt(x, y, [&](CInstance* instance) { Instance_Change(instance, objectIndex, performEvents); });
}

void Instance_Destroy(CInstance* instance) {
    if (!instance || (instance->instanceFlags & INSTANCE_DESTROYING)) return;
    // Set before the events run, so a destroy event that destroys its own instance returns at the
    // test above instead of recursing.
    instance->instanceFlags |= INSTANCE_DESTROYING;
    Instance_PerformEvent(instance, instance, EVENT_DESTROY, 0);
    Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
    MarkDestroyed(instance);
    // Raises the change flag of the list that holds the instance. The test comes after the events,
    // so it sees a deactivation made by them.
    if (instance->instanceFlags & INSTANCE_DEACTIVATED)
        g_DeactivatedListChanged = true;
    else
        g_ActiveListChanged = true;
}

void Instance_DestroyAtPosition(float x, float y) { ForEachActiveAt(x, y, Instance_Destroy); }

void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool performEvents) {
    InstanceIterator iterator;
    iterator.Init(target, self, other);
    for (CInstance* instance = iterator.Current(); instance; iterator.Next(), instance = iterator.Current()) {
        if (!instance->IsLive()) continue;
        if (performEvents) {
            Instance_Destroy(instance);
        } else {
            // Without events only the destroy event is left out; the clean-up event still runs.
            Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
            MarkDestroyed(instance);
        }
    }
}

// TARGET_ALL counts the live instances of the active list, an instance id gives 1 or 0, and other
// targets are taken as object indices.
int32_t Instance_Number(int32_t target) {
    if (target == TARGET_ALL) {
        int32_t count = 0;
        if (g_CurrentRoomInstances) {
            for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) count += at->IsLive();
        }
        return count;
    }
    if (target >= INSTANCE_ID_BASE) {
        CInstance* instance = Instance_FindById(target);
        return instance && instance->IsLive() ? 1 : 0;
    }
    CObject* object = Object_Data(target);
    if (!object) return 0;
    int32_t count = 0;
    for (InstanceNode* node = object->allInstances; node && node->instance; node = node->next) {
        count += node->instance->IsLive();
    }
    // Adds live instances waiting in the two pending arrays, matched by their own object index.
    // Three live nodes and one pending match give 4.
    for (const InstanceArray* pending : {&Instance_PendingObjectChange, &Instance_PendingActivation}) {
        for (int32_t i = 0; i < pending->count; ++i) {
            CInstance* instance = pending->items[i];
            count += instance->objectIndex == target && instance->IsLive();
        }
    }
    return count;
}

CInstance* Instance_Nearest(float x, float y, int32_t target) {
    return Search(x, y, target, FLT_MAX, [](float d, float best) { return d < best; });
}

// Starts at -1, below the smallest squared distance of 0, so an instance exactly on the point can
// still be found.
CInstance* Instance_Furthest(float x, float y, int32_t target) {
    return Search(x, y, target, -1.0f, [](float d, float best) { return d > best; });
}

// With no arguments the calling instance is destroyed with its events. The second argument matters
// only when given and can switch the destroy event off.
void ZSL_instance_destroy(CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    int32_t target = argc > 0 ? ScriptValue_ToInt32(args[0]) : TARGET_SELF;
    bool performEvents = argc < 2 || ScriptValue_ToBool(args[1]);
    Instance_DestroyTarget(self, other, target, performEvents);
}

bool ZSL_instance_exists(CInstance* self, CInstance* other, int32_t target) {
    InstanceIterator iterator;
    iterator.Init(target, self, other);
    for (CInstance* instance = iterator.Current(); instance; iterator.Next(), instance = iterator.Current()) {
        if (instance->IsLive()) return true;
    }
    return false;
}

// Walks from the head, so n = 2 follows two links; the cost grows with n.
int32_t Instance_IdAt(int32_t n) {
    if (!g_CurrentRoomInstances || n < 0 || n >= g_CurrentRoomInstances->active.count) return TARGET_NOONE;
    CInstance* at = g_CurrentRoomInstances->active.first;
    for (int32_t i = 0; i < n && at; ++i) at = at->nextInRoom;
    return at ? at->id : TARGET_NOONE;
}
