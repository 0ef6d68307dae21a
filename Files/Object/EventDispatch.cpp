/*
 * Finds the code an object has for an event and runs it with the current event set to match. The
 * entry points differ in how they find the event and whether they filter it, but all end in
 * RunEvent, which counts the nesting, saves the current event, sets the new one and executes the
 * code. Since event code can itself perform events, each level puts back what it changed before
 * returning.
 */
#include "Files/Object/EventDispatch.h"

#include "Files/Base/ErrorHooks.h"
#include "Files/Base/ErrorLocation.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/CodeRun.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceOrder.h"
#include "Files/Object/Object.h"
#include "Files/Base/RunHooks.h"

EventState g_CurrentEvent;
bool g_CurrentRoomPersistent = false;
bool g_ArgumentRelative = false;
int32_t g_EventDataMap = -1;

namespace {

// Clean-up ignores a waiting room change and is refused only once an execution error is set. For
// other types, a waiting change lets through just the five listed, and only for a persistent
// instance or in a persistent room.
bool Passes(CInstance* self, int32_t type) {
    if (type == EVENT_CLEANUP) return !g_ExecutionError;
    if (g_RunState.pendingRoom == -1) return true;
    bool persistent = (self && (self->instanceFlags & INSTANCE_PERSISTENT)) || g_CurrentRoomPersistent;
    if (!persistent) return false;
    return type == EVENT_CREATE || type == EVENT_DESTROY || type == EVENT_ALARM || type == EVENT_OTHER ||
           type == EVENT_PRECREATE;
}

}  // namespace

void Event_SetCurrent(int32_t type, int32_t object, int32_t subtype) {
    g_CurrentEvent.type = type;
    g_CurrentEvent.object = object;
    g_CurrentEvent.subtype = subtype;
    // The error location has no "outside events" type (-1 there means a shader is compiling):
    // outside events it goes back to its resting values.
    bool none = type == EVENT_TYPE_NONE;
    g_ErrorLocation.eventType = none ? 0 : type;
    g_ErrorLocation.objectIndex = none ? -1 : object;
    g_ErrorLocation.eventNumber = none ? 0 : subtype;
}

bool CEvent::Execute(CInstance* self, CInstance* other) {
    bool savedRelative = g_ArgumentRelative;
    g_ArgumentRelative = false;
    ScriptValue scratch;
    bool ok = Code_ExecuteChecked(self, other, code, &scratch, 0);
    ScriptValue_Free(&scratch);
    g_ArgumentRelative = savedRelative;
    return ok;
}

namespace {

bool RunEvent(CInstance* self, CInstance* other, CEvent* event, int32_t type, int32_t subtype) {
    // Counted before the test, so 32 nested events run and the 33rd is refused; the refusal also
    // takes its count back, or the depth would stay too high.
    if (++g_CurrentEvent.depth > EVENT_DEPTH_LIMIT) {
        Error_Report("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting",
                     true);
        --g_CurrentEvent.depth;
        return false;
    }
    bool ok;
    {
        SavedEvent saved;
        // The owner, not the object the event was looked up on, is recorded because
        // event_inherited starts from it. If C inherits B's event and B's code calls
        // event_inherited, the search must go on at B's parent; from C it would find B's event
        // again.
        Event_SetCurrent(type, event->owner, subtype);
        ok = event->Execute(self, other);
    }
    --g_CurrentEvent.depth;
    return ok;
}

}  // namespace

bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    CObject* object = Object_Data(objectIndex);
    if (!object) return false;
    CEvent* event = object->FindEvent(type, subtype);
    if (!event) return false;
    return RunEvent(self, other, event, type, subtype);
}

bool Object_PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    if (!Passes(self, type)) return false;
    return PerformEvent(self, other, objectIndex, type, subtype);
}

bool Object_PerformFoundEvent(CInstance* self, CInstance* other, CEvent* event, int32_t type, int32_t subtype) {
    if (!event || !Passes(self, type)) return false;
    return RunEvent(self, other, event, type, subtype);
}

bool Instance_PerformEvent(CInstance* instance, CInstance* other, int32_t type, int32_t subtype) {
    if (!instance) return false;
    return Object_PerformEvent(instance, other, instance->objectIndex, type, subtype);
}

void Instance_PerformEventAll(int32_t type, int32_t subtype) {
    if (g_RunState.pendingRoom != -1 || !g_CurrentRoomInstances) return;
    InstanceList_Walk(g_CurrentRoomInstances->active, [&](CInstance* at) {
        // Tested per instance because an event run earlier in this walk may have asked for a room
        // change.
        if (!at->IsLive() || !Passes(at, type)) return;
        PerformEvent(at, at, at->objectIndex, type, subtype);
    });
}

void ZSL_event_inherited(CInstance* self, CInstance* other) {
    CObject* running = Object_Data(g_CurrentEvent.object);
    if (!running || !Object_Exists(running->parentIndex)) return;
    // Filtered again, so the parent's event may be refused if the running code has just requested
    // a room change.
    Object_PerformEvent(self, other, running->parentIndex, g_CurrentEvent.type, g_CurrentEvent.subtype);
}

void EventDispatch_Init() { g_ErrorHooks.objectName = Object_Name; }

void EventDispatch_Reset() {
    g_CurrentEvent = EventState();
    // The assignment above also clears the depth; this call brings the error location along.
    Event_SetCurrent(EVENT_TYPE_NONE, -1, 0);
    g_RunState.pendingRoom = -1;
    g_CurrentRoomPersistent = false;
    g_ArgumentRelative = false;
}
