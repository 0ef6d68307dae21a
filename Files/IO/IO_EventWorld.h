#pragma once
// What the keyboard, mouse and gesture events need of the instance side: the per-event object
// lists, the instances of an object, their dispatch stamps and hover state, the point test, and a
// way to perform an event. The event dispatcher implements this once; tests use a small fake.

#include <cstdint>
#include <vector>

class CInstance;

class IO_EventWorld {
public:
    virtual ~IO_EventWorld() = default;

    // The objects that have event (kind, sub-number), in list order.
    virtual int EventObjectCount(int kind, int sub) const = 0;
    virtual int EventObject(int kind, int sub, int index) const = 0;
    // The live instances of an object and its descendants, in list order.
    virtual void ObjectInstances(int object, std::vector<CInstance*>& out) const = 0;
    virtual bool ObjectHasEvent(int object, int kind, int sub) const = 0;

    virtual int InstanceId(CInstance* instance) const = 0;
    virtual int InstanceObject(CInstance* instance) const = 0;
    virtual CInstance* FindInstance(int id) const = 0;  // null when gone
    // Deactivated, or destroyed and awaiting removal.
    virtual bool IsMarked(CInstance* instance) const = 0;
    // The per-instance dispatch stamp and the runner-wide counter: a pass takes the counter's value
    // and increments it; an instance whose stamp is greater was created during the pass.
    virtual int64_t Stamp(CInstance* instance) const = 0;
    virtual void SetStamp(CInstance* instance, int64_t stamp) = 0;
    virtual int64_t TakePassStamp() = 0;
    // The hover state word (low four bits, see the mouse enter and leave pass).
    virtual int HoverState(CInstance* instance) const = 0;
    virtual void SetHoverState(CInstance* instance, int state) = 0;
    // Precise point test against the instance's mask, in room coordinates.
    virtual bool CollisionPoint(CInstance* instance, int x, int y) = 0;
    // Instance_PerformEvent with the instance as self and other.
    virtual void PerformEvent(CInstance* instance, int kind, int sub) = 0;

    // Event maps for gesture events (ds maps) and event_data.
    virtual int MapCreate() = 0;
    virtual void MapAddReal(int map, const char* key, double value) = 0;
    virtual void MapDestroy(int map) = 0;
    virtual void SetEventData(int map) = 0;
};

// The world the input events run in; null runs nothing.
void IO_SetEventWorld(IO_EventWorld* world);
IO_EventWorld* IO_GetEventWorld();
