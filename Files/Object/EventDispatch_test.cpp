/*
 * Checks event dispatch by installing lambdas as event code and recording what runs. Each test
 * declares objects, adds events, calls Complete and only then places instances. The third argument
 * of AddEvent is the number under which BodyOf holds that event's code, so a performed event ends
 * in the matching lambda. The lambdas read the global current event, and the tests steer dispatch
 * through other globals such as the pending room, the persistent-room flag and the error flag.
 * Most expectations therefore depend on the order in which a test sets those globals.
 */
#include "Files/Object/EventDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueConvert.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/IO_EventWorld.h"
#include "Files/IO/IO_Gestures.h"
#include "Files/IO/InputTestSupport.h"
#include "Files/Object/Function_Object.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Base/RunHooks.h"
#include "Files/Run/InstancePhases.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"

namespace {

using Dispatch = ObjectWorld;

// The body performs its own event again, so only the depth limit ends the recursion. Depth is 0 at
// rest and 1 in the first body; the 32nd body sees 32, and its own nested call is refused, which
// leaves runs at 32.
TEST_F(Dispatch, SelfRecursiveEventRunsThirtyTwoDeepThenFailsFatally) {
    CObject* looping = Declare(0, "obj_loop");
    looping->AddEvent(EVENT_OTHER, 10, 0);
    Complete();
    CInstance* self = Place(0);
    int runs = 0, deepest = 0;
    BodyOf(0) = [&](CInstance* s, CInstance* o) {
        ++runs;
        deepest = std::max(deepest, g_CurrentEvent.depth);
        Instance_PerformEvent(s, o, EVENT_OTHER, 10);
    };
    // The outermost call still returns true, because its own event did run; the failure happened
    // 32 levels further down.
    EXPECT_TRUE(Instance_PerformEvent(self, self, EVENT_OTHER, 10));
    EXPECT_EQ(runs, 32);
    EXPECT_EQ(deepest, 32);
    // Each level puts back the event it interrupted, so after unwinding the state is at rest again
    // even though an error was raised on the way.
    EXPECT_EQ(g_CurrentEvent.depth, 0);
    EXPECT_EQ(g_CurrentEvent.type, EVENT_TYPE_NONE);
    EXPECT_NE(g_LastError.find("FATAL ERROR in"), std::string::npos);
    EXPECT_NE(g_LastError.find("PerformEvent recursion depth failure - check for infinite loops, check objects for "
                               "parenting"),
              std::string::npos)
        << g_LastError;
    EXPECT_NE(g_LastError.find("for object obj_loop"), std::string::npos) << g_LastError;
    EXPECT_TRUE(g_ErrorAborting);
}

// A pending room change filters events by kind and by the instance's persistent flag. Step and
// draw are held back for both instances, clean-up runs for both, and the other kinds run only for
// the persistent one.
TEST_F(Dispatch, PendingRoomChangeHoldsBackEventsOfNonPersistentInstances) {
    CObject* object = Declare(0, "obj");
    const int32_t kinds[] = {EVENT_CREATE, EVENT_DESTROY, EVENT_ALARM,     EVENT_STEP,
                             EVENT_OTHER,  EVENT_DRAW,    EVENT_PRECREATE, EVENT_CLEANUP};
    // All eight kinds share body 0, so one counter serves for whichever kind is performed.
    for (int32_t kind : kinds) object->AddEvent(kind, 0, 0);
    Complete();
    CInstance* plain = Place(0);
    CInstance* kept = Place(0);
    kept->instanceFlags |= INSTANCE_PERSISTENT;
    int runs = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++runs; };
    g_RunState.pendingRoom = 3;
    struct Case {
        int32_t kind;
        bool plainRuns, persistentRuns;
    } cases[] = {
        {EVENT_CREATE, false, true},    {EVENT_DESTROY, false, true}, {EVENT_ALARM, false, true},
        {EVENT_STEP, false, false},     {EVENT_OTHER, false, true},   {EVENT_DRAW, false, false},
        {EVENT_PRECREATE, false, true}, {EVENT_CLEANUP, true, true},
    };
    for (const Case& c : cases) {
        // Reset before each call, so that the count is exactly 0 or 1 for this instance and kind.
        runs = 0;
        Instance_PerformEvent(plain, plain, c.kind, 0);
        EXPECT_EQ(runs, c.plainRuns ? 1 : 0) << "kind " << c.kind;
        runs = 0;
        Instance_PerformEvent(kept, kept, c.kind, 0);
        EXPECT_EQ(runs, c.persistentRuns ? 1 : 0) << "kind " << c.kind;
    }
    // A persistent room lets every instance through the filter.
    g_CurrentRoomPersistent = true;
    // The room change is still pending here. The same alarm on the same instance gave 0 in the
    // table above, so the persistent room alone makes the difference.
    runs = 0;
    Instance_PerformEvent(plain, plain, EVENT_ALARM, 0);
    EXPECT_EQ(runs, 1);
    // Clean-up waits while a script error is pending.
    g_RunState.pendingRoom = -1;
    // Clean-up was the one kind that passed the filter for both instances, and the pending room is
    // now cleared, so only the error flag can stop it.
    g_ExecutionError = true;
    runs = 0;
    Instance_PerformEvent(plain, plain, EVENT_CLEANUP, 0);
    EXPECT_EQ(runs, 0);
}

// C has no step event of its own and runs B's, whose code calls up to A. The record is 1, 0, 1: B
// before the call, A inside it, and B again once the call has restored the current event.
TEST_F(Dispatch, InheritedEventsRunOneAncestorUpPerLevel) {
    CObject* a = Declare(0, "A");
    CObject* b = Declare(1, "B", 0);
    Declare(2, "C", 1);
    a->AddEvent(EVENT_STEP, 0, 0);
    b->AddEvent(EVENT_STEP, 0, 1);
    Complete();
    CInstance* c = Place(2);
    std::vector<int32_t> seen;
    BodyOf(0) = [&](CInstance*, CInstance*) { seen.push_back(g_CurrentEvent.object); };
    BodyOf(1) = [&](CInstance* s, CInstance* o) {
        seen.push_back(g_CurrentEvent.object);
        ZSL_event_inherited(s, o);
        seen.push_back(g_CurrentEvent.object);
        // The error location is restored along with the current event, so an error raised after
        // the inherited call is still reported against B.
        EXPECT_EQ(g_ErrorLocation.objectIndex, 1);
    };
    Instance_PerformEvent(c, c, EVENT_STEP, 0);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 0, 1}));
    // Outside events the error location is at rest, not at the shader heading's -1.
    EXPECT_EQ(g_ErrorLocation.eventType, 0);
    EXPECT_EQ(g_ErrorLocation.objectIndex, -1);
    // From A there is no parent: nothing more runs.
    seen.clear();
    // Sets the current event by hand as though A's step were running, because event_inherited
    // starts its search from the current event's object and not from the instance's object.
    Event_SetCurrent(EVENT_STEP, 0, 0);
    ZSL_event_inherited(c, c);
    EXPECT_TRUE(seen.empty());
}

// The first instance's code requests another room, and the walk ends there: neither the ordinary
// nor the persistent instance after it gets its step.
TEST_F(Dispatch, PerformEventAllWalksTheRoomAndStopsAtARoomChange) {
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_STEP, 0, 0);
    Complete();
    CInstance* first = Place(0, 0);
    CInstance* gone = Place(0, 1);
    CInstance* asleep = Place(0, 2);
    CInstance* last = Place(0, 3);
    CInstance* persistentLast = Place(0, 4);
    gone->instanceFlags |= INSTANCE_MARKED;
    asleep->instanceFlags |= INSTANCE_DEACTIVATED;
    persistentLast->instanceFlags |= INSTANCE_PERSISTENT;
    std::vector<CInstance*> ran;
    BodyOf(0) = [&](CInstance* s, CInstance* o) {
        EXPECT_EQ(s, o);
        ran.push_back(s);
        g_RunState.pendingRoom = 2;  // the first one asks for another room
    };
    Instance_PerformEventAll(EVENT_STEP, 0);
    EXPECT_EQ(ran, (std::vector<CInstance*>{first}));
    (void)last;
    // With a change pending on entry nothing runs at all.
    ran.clear();
    // The pending room is still 2 from the walk above, which is what this second call meets on
    // entry.
    Instance_PerformEventAll(EVENT_STEP, 0);
    EXPECT_TRUE(ran.empty());
}

TEST_F(Dispatch, EventBuiltinsAndTimelineMoments) {
    Function_AddTable(Event_Builtins);
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_OTHER, 13, 0);
    Complete();
    CInstance* self = Place(0);
    TimeLine_Init();
    int32_t timeline = TimeLine_Add();
    // The single moment has 45 as its first value, which comes back as the event's subtype, and 1
    // as the number of its code. PerformMoment takes the position in the list, here 0, not 45.
    TimeLine_Data(timeline)->Load({{45, 1}});
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("event_user", &index));
    std::vector<std::string> log;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        log.push_back("user " + std::to_string(g_CurrentEvent.type) + "/" + std::to_string(g_CurrentEvent.subtype));
    };
    BodyOf(1) = [&](CInstance*, CInstance*) {
        log.push_back("moment " + std::to_string(g_CurrentEvent.type) + "/" + std::to_string(g_CurrentEvent.subtype) +
                      " of " + std::to_string(g_CurrentEvent.object));
    };
    // event_user adds its base of 10 to the argument, so 3 performs subtype 13, the event added
    // above.
    ScriptValue result, three = ScriptValue::Real(3);
    Function_Record(index)->function(result, self, self, 1, &three);
    TimeLine_PerformMoment(self, self, timeline, 0);
    TimeLine_PerformMoment(self, self, timeline, 1);      // no such moment
    TimeLine_PerformMoment(self, self, timeline + 1, 0);  // no such timeline
    // Timeline moments obey the same room-change filter, so this last call adds nothing and the
    // log keeps a single moment entry.
    g_RunState.pendingRoom = 1;
    TimeLine_PerformMoment(self, self, timeline, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"user 7/13", "moment 100000/45 of " + std::to_string(timeline)}));
    EXPECT_EQ(g_CurrentEvent.type, EVENT_TYPE_NONE);
    // The result was never written by event_user, so it still holds the undefined value it was
    // constructed with.
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    TimeLine_Free();
    Function_FreeAll();
}

// The child only inherits the key event, yet it is listed as an event object beside its parent.
// Each listed object must yield its own instances only; if the parent also yielded the child's, c
// would be reached twice.
TEST_F(Dispatch, InputEventsReachEachInstanceOnceThroughItsOwnObject) {
    CObject* parent = Declare(0, "parent");
    Declare(1, "child", 0);
    parent->AddEvent(EVENT_KEYPRESS, 65, 0);
    Complete();
    CInstance* p = Place(0);
    CInstance* c = Place(1);
    EXPECT_EQ(p->hoverState, INSTANCE_HOVER_OUTSIDE);
    IO_EventWorld* world = IO_GetEventWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->EventObjectCount(EVENT_KEYPRESS, 65), 2);
    std::vector<CInstance*> reached;
    // Both calls append to the same vector, so the order of the result is the order of the event
    // objects.
    for (int i = 0; i < 2; ++i) world->ObjectInstances(world->EventObject(EVENT_KEYPRESS, 65, i), reached);
    EXPECT_EQ(reached, (std::vector<CInstance*>{p, c}));
    EXPECT_STREQ(g_ErrorHooks.objectName(1), "child");
}

// A click becomes a tap whose code reads the gesture's details through event_data; the map is
// gone once the events have run.
TEST_F(Dispatch, GestureEventsHandTheirCodeAMapThroughEventData) {
    CObject* watcher = Declare(0, "watcher");
    watcher->AddEvent(EVENT_GESTURE, kGestureGlobalOffset + kGestureTap, 0);
    Complete();
    Place(0);
    // The values start at -1, so a body that never ran or a key that was not found can't pass for
    // a real reading.
    int32_t seenMap = -1;
    double tapCount = -1, rawX = -1;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        seenMap = g_EventDataMap;
        // Held through the lookup and the reads, since the entries found belong to the shared map.
        DsMutexHold hold;
        CDS_Map* map = DsMap_Find(g_EventDataMap);
        if (!map) return;
        auto number = [&](const char* key) {
            ScriptValue k;
            ScriptValue_InitString(&k, key);
            DsMapEntry* entry = map->FindEntry(k);
            ScriptValue_Free(&k);
            return entry ? ScriptValue_ToReal(entry->value) : -1.0;
        };
        tapCount = number("tapcount");
        rawX = number("rawposX");
    };

    ResetInput();
    Gestures_Shutdown();
    g_GestureSettings = GestureSettings{};
    g_InputServices.newerModel = true;
    int64_t now = 1000000;
    // Plays one frame at a fixed position. The second flag decides whether a button message is
    // sent at all, and the first then picks down or up; time advances by hand, 16000 per frame.
    auto step = [&](bool down, bool press) {
        Mouse(HostMessageKind::MouseMove, 0, 70, 40);
        if (press) Mouse(down ? HostMessageKind::MouseDown : HostMessageKind::MouseUp, 1, 70, 40);
        Frame();
        Gestures_UpdateAt(now);
        now += 16000;
    };
    // Press, hold and release come at 1000000, 1016000 and 1032000, and the tap has run by the end
    // of the third frame.
    step(true, true);
    step(true, false);
    step(false, true);

    EXPECT_GE(seenMap, 0) << "the tap ran with a map";
    EXPECT_EQ(tapCount, 1);
    EXPECT_EQ(rawX, 70);
    EXPECT_EQ(g_EventDataMap, -1) << "event_data goes back to -1 after the events";
    // One more frame without a button is what lets the map go; it is looked up only after that.
    step(false, false);
    {
        DsMutexHold hold;
        EXPECT_EQ(DsMap_Find(seenMap), nullptr) << "the map lives one frame";
    }
    Gestures_Shutdown();
    ResetInput();
}

}  // namespace
