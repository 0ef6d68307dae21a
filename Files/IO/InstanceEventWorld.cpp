/*
 * Connects the input events to the real objects and instances. The input side sees only the
 * IO_EventWorld interface; this class answers it from the per-event object lists, the object
 * records and the instance fields, and passes events on to the dispatcher. It keeps no state of
 * its own: stamps and hover states live in the instances, the pass counter and the current event
 * map in globals. InstanceEventWorld_Register has to run before input events can reach instances
 * through it.
 */
#include "Files/IO/InstanceEventWorld.h"

#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/IO_EventWorld.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Object.h"

namespace {

class InstanceEventWorld : public IO_EventWorld {
public:
    int EventObjectCount(int kind, int sub) const override {
        return static_cast<int>(Object_EventList(kind, sub).size());
    }
    int EventObject(int kind, int sub, int index) const override {
        const auto& list = Object_EventList(kind, sub);
        // The sign is tested before the cast, since a negative index would become a huge unsigned
        // one. Anything outside the list gives -1.
        return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : -1;
    }
    // Each listed object contributes the instances whose object is exactly it: the lists are built
    // from the completed event maps, so an instance of a child that inherits the event is reached
    // through its own object, once.
    void ObjectInstances(int object, std::vector<CInstance*>& out) const override {
        // An index without an object record adds nothing. Results are appended and out is not
        // cleared, so a caller can gather several objects in one vector.
        CObject* record = Object_Data(object);
        if (!record) return;
        for (InstanceNode* node = record->instances; node; node = node->next) {
            if (node->instance && node->instance->IsLive()) out.push_back(node->instance);
        }
    }
    bool ObjectHasEvent(int object, int kind, int sub) const override {
        CObject* record = Object_Data(object);
        return record && record->HasEvent(kind, sub);
    }
    int InstanceId(CInstance* instance) const override { return instance->id; }
    int InstanceObject(CInstance* instance) const override { return instance->objectIndex; }
    CInstance* FindInstance(int id) const override { return Instance_FindById(id); }
    // The exact opposite of the test in ObjectInstances: an instance collected there can become
    // marked later, when an earlier event ends its life.
    bool IsMarked(CInstance* instance) const override { return !instance->IsLive(); }
    int64_t Stamp(CInstance* instance) const override { return instance->creationStamp; }
    void SetStamp(CInstance* instance, int64_t stamp) override { instance->creationStamp = stamp; }
    // Returns the current stamp and then advances it, so successive passes get different, rising
    // numbers.
    int64_t TakePassStamp() override { return g_EventStamp++; }
    int HoverState(CInstance* instance) const override { return instance->hoverState; }
    void SetHoverState(CInstance* instance, int state) override { instance->hoverState = static_cast<int16_t>(state); }
    bool CollisionPoint(CInstance* instance, int x, int y) override {
        return Instance_CollisionPoint(instance, static_cast<float>(x), static_cast<float>(y), true);
    }
    void PerformEvent(CInstance* instance, int kind, int sub) override {
        Instance_PerformEvent(instance, instance, kind, sub);
    }
    // A gesture event's details travel in a ds map that its code reads through event_data.
    int MapCreate() override { return DsMap_CreateWithBuckets(CDS_Map::kDefaultBuckets); }
    void MapAddReal(int map, const char* key, double value) override { DsMap_TryAddReal(map, key, value); }
    void MapDestroy(int map) override {
        // The hold lasts until the function returns and so spans the destroy call.
        DsMutexHold hold;
        DsMap_Destroy(map);
    }
    // Stores just the map's id; destroying the map remains a separate call to MapDestroy.
    void SetEventData(int map) override { g_EventDataMap = map; }
};

}  // namespace

void InstanceEventWorld_Register() {
    // Built on the first call and kept until the program ends, so the registered pointer stays
    // valid. Further calls register the same object again.
    static InstanceEventWorld world;
    IO_SetEventWorld(&world);
}
