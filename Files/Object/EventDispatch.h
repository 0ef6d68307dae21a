#pragma once
// Event dispatch: runs the compiled code bound to an event of an object for a self and an other
// instance. Every event passes through PerformEvent, which keeps the current event state (read by
// event_type, event_number, event_object and the error reporter), limits the nesting of events
// and, through the filters of Object_PerformEvent, holds events back while a room change waits.

#include <cstdint>

class CInstance;
class CEvent;

constexpr int32_t EVENT_DEPTH_LIMIT = 32;
constexpr int32_t EVENT_TYPE_NONE = -1;
constexpr int32_t EVENT_TYPE_TIMELINE = 100000;

// The running event: its type (-1 outside events, -2 in room creation code, 100000 in a timeline
// moment), the object that declares the running code (or the timeline), its subtype (or the
// moment's time), and how many PerformEvent calls are in progress. The error location mirrors it.
struct EventState {
    int32_t type = EVENT_TYPE_NONE;
    int32_t object = -1;
    int32_t subtype = 0;
    int32_t depth = 0;
};
extern EventState g_CurrentEvent;

// Whether the current room is persistent; the room subsystem keeps it current. The pending room
// change the filters read is the run state's (g_RunState.pendingRoom, -1: none).
extern bool g_CurrentRoomPersistent;
// argument_relative: the relative flag of the action being run; cleared while event code runs.
extern bool g_ArgumentRelative;
// event_data: the index of the map an event hands its code (the skeleton animation event), -1
// outside such events.
extern int32_t g_EventDataMap;

// Sets the three current-event fields (and the error location).
void Event_SetCurrent(int32_t type, int32_t object, int32_t subtype);

// Restores the current-event fields on every way out of a scope.
class SavedEvent {
public:
    SavedEvent() : m_saved(g_CurrentEvent) {}
    ~SavedEvent() { Event_SetCurrent(m_saved.type, m_saved.object, m_saved.subtype); }
    SavedEvent(const SavedEvent&) = delete;
    SavedEvent& operator=(const SavedEvent&) = delete;

private:
    EventState m_saved;
};

// Runs the object's event (own, inherited or expanded); false when it has none or it was refused.
bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// The room-change and clean-up filters, then PerformEvent.
bool Object_PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// Object_PerformEvent with the event already found (null: nothing runs), for the phases that look
// an object's event up once for all its instances.
bool Object_PerformFoundEvent(CInstance* self, CInstance* other, CEvent* event, int32_t type, int32_t subtype);
// The event as the instance's own object sees it; nothing for a null instance.
bool Instance_PerformEvent(CInstance* instance, CInstance* other, int32_t type, int32_t subtype);
// The event for every live instance of the current room, each as its own self and other.
void Instance_PerformEventAll(int32_t type, int32_t subtype);
// event_inherited as compiled event code calls it: the running event on the parent of the object
// that declares the running code.
void ZSL_event_inherited(CInstance* self, CInstance* other);

// Installs the object-name hook of the error reporter.
void EventDispatch_Init();
// Back to the state before any event (tests and game restart).
void EventDispatch_Reset();
