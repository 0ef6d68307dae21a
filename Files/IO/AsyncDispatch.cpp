// The asynchronous events reach the instances: the request list declares the dispatch, and it
// stands here beside the list, on the floor above the objects it runs events on.
#include "Files/IO/AsyncEvents.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"

namespace {

bool Accepted(int32_t eventNumber) {
    return (eventNumber >= 60 && eventNumber <= 64) || eventNumber == 67 || (eventNumber >= 69 && eventNumber <= 75);
}

}  // namespace

void Async_DispatchEvent(int32_t eventNumber) {
    if (!Accepted(eventNumber)) return;
    const int64_t old = g_EventStamp++;
    for (int32_t objectIndex : Object_EventList(EVENT_OTHER, eventNumber)) {
        CObject* object = Object_Data(objectIndex);
        if (!object) continue;
        InstanceNode* next = nullptr;
        for (InstanceNode* node = object->instances; node && node->instance; node = next) {
            next = node->next;
            CInstance* instance = node->instance;
            if (!instance->IsLive() || instance->creationStamp > old) continue;
            PerformEvent(instance, instance, instance->objectIndex, EVENT_OTHER, eventNumber);
        }
    }
}
