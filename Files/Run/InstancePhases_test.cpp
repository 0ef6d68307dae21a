/*
 * Runs the frame phases over small worlds of a few instances and compares the events that ran, and
 * their order, with a written list. Event bodies leave their traces in the shared Log(), in local
 * counters or in global run state. Objects and their events are declared first, Complete() then
 * closes the declarations, and only after that are instances placed. Most tests call one phase
 * directly, so a single call stands for one frame of that phase; the first two run a whole frame
 * body. The view tests need no instances and check the geometry functions by themselves.
 */
#include "Files/Run/InstancePhases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Collision/CollisionPass.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Object/Function_Object.h"
#include "Files/Run/FrameLoopTestWorld.h"
#include "Files/Sprite/SpriteInstanceHooks.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"

namespace {

using Phases = FrameWorld;
using Strings = std::vector<std::string>;
// A negative number that no count of tests can reach, so finding it gone proves that the collision
// pass has reset its counts.
constexpr int32_t kMarked = -7;

// The asynchronous body plants kMarked and the end step looks for it. The mark has to be gone by
// then, which places the collision pass between the two events, and cursorFrame still at 0 places
// the views step after the end step.
TEST_F(Phases, OneFrameRunsItsEventPhasesInOrder) {
    CObject* logger = Declare(0, "obj_logger");
    LogEvent(logger, EVENT_STEP, 1, 0, "begin step");
    LogEvent(logger, EVENT_ALARM, 0, 1, "alarm 0");
    LogEvent(logger, EVENT_KEYBOARD, 0, 2, "keyboard no key");
    LogEvent(logger, EVENT_STEP, 0, 3, "step");
    LogEvent(logger, EVENT_OTHER, 0, 4, "outside room");
    logger->AddEvent(EVENT_STEP, 2, 5);
    BodyOf(5) = [](CInstance*, CInstance*) {
        // The collision pass starts its counts over; the views step has not run yet.
        const bool collided = g_CollisionPassStats.candidateTests != kMarked;
        Log().push_back(collided && g_RoomDraw.cursorFrame == 0 ? "end step" : "end step out of order");
    };
    logger->AddEvent(EVENT_OTHER, kAsyncSystem, 6);
    BodyOf(6) = [](CInstance*, CInstance*) {
        Log().push_back("asynchronous");
        g_CollisionPassStats.candidateTests = kMarked;
    };
    Complete();
    g_RoomDraw.cursorFrame = 0;
    CInstance* instance = Place(0);
    instance->x = -50;  // no sprite: outside by its position
    // One frame away from firing: the alarm phase counts 1 down to 0 and runs the event in this
    // same frame.
    instance->alarms[0] = 1;
    Async_PostEvent(static_cast<int32_t>(DsMap_Create()), kAsyncSystem);

    Run_FrameBody();

    EXPECT_EQ(Log(), (Strings{"begin step", "alarm 0", "keyboard no key", "step", "outside room", "asynchronous",
                              "end step"}));
    EXPECT_EQ(g_RoomDraw.cursorFrame, 1) << "the views step closes the frame";
    EXPECT_EQ(g_RunState.roomFrameCounter, 1);
}

// A pending room set in the first event phase ends the frame body early. The step and end step
// stay silent, the cursor frame does not advance and the frame is not counted.
TEST_F(Phases, RoomChangeInBeginStepSkipsTheRestOfTheFrame) {
    CObject* object = Declare(0, "obj_mover");
    object->AddEvent(EVENT_STEP, 1, 0);
    BodyOf(0) = [](CInstance*, CInstance*) {
        Log().push_back("begin step");
        g_RunState.pendingRoom = 2;
    };
    LogEvent(object, EVENT_STEP, 0, 1, "step");
    LogEvent(object, EVENT_STEP, 2, 2, "end step");
    Complete();
    g_RoomDraw.cursorFrame = 0;
    Place(0);

    Run_FrameBody();

    EXPECT_EQ(Log(), (Strings{"begin step"}));
    EXPECT_EQ(g_RoomDraw.cursorFrame, 0) << "no views step";
    EXPECT_EQ(g_RunState.roomFrameCounter, 0);
}

// The phases look an object's event up once for all its instances; a parent that a script sets
// meanwhile must still decide the event of the instances after it.
TEST_F(Phases, AParentSetDuringAPhaseGivesTheLaterInstancesTheNewParentsEvent) {
    CObject* first = Declare(0, "obj_first_parent");
    CObject* second = Declare(1, "obj_second_parent");
    Declare(2, "obj_child", 0);
    first->AddEvent(EVENT_STEP, 0, 0);
    LogEvent(second, EVENT_STEP, 0, 1, "second parent");
    // The first instance to step changes the parent of object 2 from object 0 to object 1 while
    // the phase is still walking the instances of object 2. The first entry therefore comes from
    // the old parent and the other two from the new one.
    BodyOf(0) = [](CInstance*, CInstance*) {
        Log().push_back("first parent");
        // Should this body run again, it only logs, so a phase that kept the old parent's event
        // would show as repeated "first parent" entries.
        if (Log().size() > 1) return;
        // The built-in is found by name in its table and called directly, as a script call would
        // reach it: child object 2 gets parent object 1.
        for (const BuiltinRow& row : Object_EditBuiltins) {
            if (std::string(row.name) != "object_set_parent") continue;
            ScriptValue result, args[2] = {ScriptValue::Real(2), ScriptValue::Real(1)};
            row.function(result, nullptr, nullptr, 2, args);
        }
    };
    Complete();
    Place(2);
    Place(2);
    Place(2);

    Run_StepEvent(0);
    EXPECT_EQ(Log(), (Strings{"first parent", "second parent", "second parent"}));
    Log().clear();
    // A second pass starts with the new parent already in place, so all three instances take its
    // event.
    Run_StepEvent(0);
    EXPECT_EQ(Log(), (Strings{"second parent", "second parent", "second parent"}));
}

// An alarm fires when its count goes from 1 to 0. Alarm 1 does so in the first call, while alarm 0
// starts at 0, drops to -1 and misses the firing value. In the second call alarm 1 is the one that
// starts at 0, so nothing more is logged.
TEST_F(Phases, AlarmSetInCreateFiresNextFrameAndAlarmZeroNever) {
    CObject* object = Declare(0, "obj_timer");
    LogEvent(object, EVENT_ALARM, 0, 0, "alarm 0");
    LogEvent(object, EVENT_ALARM, 1, 1, "alarm 1");
    Complete();
    CInstance* instance = Place(0);
    instance->alarms[0] = 0;  // as a create event would set them
    instance->alarms[1] = 1;

    Run_Alarms();
    EXPECT_EQ(Log(), (Strings{"alarm 1"}));
    EXPECT_EQ(instance->alarms[1], 0);
    EXPECT_EQ(instance->alarms[0], -1);
    Run_Alarms();
    EXPECT_EQ(Log(), (Strings{"alarm 1"})) << "an alarm at 0 counts past 0 without firing";
}

TEST_F(Phases, InstanceCreatedDuringStepMissesStepButGetsEndStep) {
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_STEP, 0, 0);
    LogEvent(object, EVENT_STEP, 2, 1, "end step");
    Complete();
    CInstance* first = Place(0);
    int steps = 0;
    BodyOf(0) = [&](CInstance* self, CInstance*) {
        ++steps;
        // Only the placed instance creates another one. If the phase wrongly ran the new instance
        // too, steps would become 2 without an endless chain of creations.
        if (self == first) {
            // Created during the phase, as the room creates instances: in the room's list at once,
            // in its object's lists after the flush.
            auto* made = new CInstance(0, 0, m_nextId++, 0, false);
            Instance_AddToIdMap(made);
            InstanceList_AddByDepth(&Lists().active, made);
            // Queued for the flush, which enters it in its object's lists. The end step below
            // finds instances by object, so the flush has to come between the two phases.
            Instance_PendingObjectChange.Add(made);
        }
    };

    Run_StepEvent(0);
    Run_FlushDeferredLists();
    Run_StepEvent(2);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Log(), (Strings{"end step", "end step"}));
    EXPECT_EQ(Lists().active.count, 2);
}

// At speed 1 from position 0, call n starts at position n - 1. Moment 0 thus runs in call 1,
// moment 5 in call 6 and moment 10 in call 11, and call 12 has gone past the end and begins again
// with moment 0.
TEST_F(Phases, TimelineMomentsRunOnTheirFramesAndLoop) {
    TimeLine_Init();
    int32_t index = TimeLine_Add();
    // The first number of each pair is the moment's step, which the event subtype reports back;
    // all three moments run body 0.
    TimeLine_Data(index)->Load({{0, 0}, {5, 0}, {10, 0}});
    Declare(0, "obj");
    Complete();
    CInstance* instance = Place(0);
    InstancePath* record = instance->Path();
    record->timelineIndex = index;
    record->timelinePosition = 0;
    record->timelineSpeed = 1;
    instance->instanceFlags |= INSTANCE_TIMELINE_RUNNING | INSTANCE_TIMELINE_LOOPS;
    int frame = 0;
    std::vector<int> framesRun;
    std::vector<int> momentSteps;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        framesRun.push_back(frame);
        momentSteps.push_back(g_CurrentEvent.subtype);
    };
    // The loop uses the outer variable frame, which the body captured by reference, so each entry
    // records the call that ran it.
    for (frame = 1; frame <= 12; ++frame) Run_Timelines();
    EXPECT_EQ(framesRun, (std::vector<int>{1, 6, 11, 12}));
    EXPECT_EQ(momentSteps, (std::vector<int>{0, 5, 10, 0})) << "past the last moment a looping timeline restarts";
    TimeLine_Shutdown();
}

// The mirror of the forward case: from position 10 at speed -1, calls 1, 6 and 11 run moments 10,
// 5 and 0, and call 12 wraps to the last moment.
TEST_F(Phases, TimelineRunningBackwardsRunsTheMomentsItPasses) {
    TimeLine_Init();
    int32_t index = TimeLine_Add();
    TimeLine_Data(index)->Load({{0, 0}, {5, 0}, {10, 0}});
    Declare(0, "obj");
    Complete();
    CInstance* instance = Place(0);
    InstancePath* record = instance->Path();
    record->timelineIndex = index;
    record->timelinePosition = 10;
    record->timelineSpeed = -1;
    instance->instanceFlags |= INSTANCE_TIMELINE_RUNNING | INSTANCE_TIMELINE_LOOPS;
    std::vector<int> momentSteps;
    BodyOf(0) = [&](CInstance*, CInstance*) { momentSteps.push_back(g_CurrentEvent.subtype); };
    for (int frame = 0; frame < 12; ++frame) Run_Timelines();
    EXPECT_EQ(momentSteps, (std::vector<int>{10, 5, 0, 10}));
    // After the wrap the previous position is the restart point 10, not the place below 0 that the
    // timeline had run to.
    EXPECT_EQ(record->timelinePositionPrevious, 10);
    TimeLine_Shutdown();
}

// With 4 frames at speed 1 the index goes 1, 2, 3 and then 4, which wraps to 0 and raises the
// event. Eight steps therefore give two events, and one step back from 0 gives -1, which wraps to
// 3 and counts as a third.
TEST_F(Phases, AnimationWrapsOncePerLoopWithOneAnimationEndEvent) {
    Sprite_InstallInstanceHooks();
    int sprite = Sprite_CreateEmpty();
    Sprite_Data(sprite)->frameCount = 4;
    CObject* object = Declare(0, "obj_anim");
    LogEvent(object, EVENT_OTHER, 7, 0, "animation end");
    Complete();
    CInstance* instance = Place(0);
    instance->spriteIndex = sprite;
    instance->imageSpeed = 1;
    for (int i = 0; i < 4; ++i) Instance_StepAnimation(instance);
    EXPECT_EQ(instance->imageIndex, 0);
    EXPECT_EQ(Log().size(), 1u);
    for (int i = 0; i < 4; ++i) Instance_StepAnimation(instance);
    EXPECT_EQ(Log().size(), 2u);
    instance->imageSpeed = -1;
    instance->imageIndex = 0;
    Instance_StepAnimation(instance);
    EXPECT_EQ(instance->imageIndex, 3) << "running backwards wraps to the last frame";
    EXPECT_EQ(Log().size(), 3u);
    Sprite_Free();
}

// The outside event needs a change from inside to outside: -10 fires it, -20 is still the same
// excursion, 100 brings the instance back in, and so 700 fires it again. The boundary event keeps
// no such memory and repeats at -20.
TEST_F(Phases, OutsideRoomFiresOncePerExcursionAndBoundaryEveryFrame) {
    CObject* object = Declare(0, "obj_wanderer");
    LogEvent(object, EVENT_OTHER, 0, 0, "outside");
    LogEvent(object, EVENT_OTHER, 1, 1, "boundary");
    Complete();
    CInstance* instance = Place(0);
    auto positions = {-10.0f, -20.0f, 100.0f, 700.0f};
    Strings expected[] = {{"outside", "boundary"}, {"boundary"}, {}, {"outside", "boundary"}};
    int step = 0;
    for (float x : positions) {
        Log().clear();
        instance->x = x;
        Run_OtherEvents();
        EXPECT_EQ(Log(), expected[step]) << "x " << x;
        ++step;
    }
}

// Without a physics world an instance moves by its own speed, from (0, 0) to (3, -4), and the
// result is false. With a world the same speed is left unused and the result is true.
TEST_F(Phases, MotionAppliesSpeedAndDefersCollisionsToPhysics) {
    Declare(0, "obj");
    Complete();
    CInstance* instance = Place(0);
    instance->SetHspeed(3);
    instance->SetVspeed(-4);
    EXPECT_FALSE(Run_Motion(false));
    EXPECT_FLOAT_EQ(instance->x, 3);
    EXPECT_FLOAT_EQ(instance->y, -4);

    // A world updated 60 times a second takes two library steps in a frame at the room speed of 30.
    static CPhysicsWorld* world = nullptr;
    // Static, because a lambda stored in a plain function pointer cannot capture locals. Both
    // statics are assigned again below, as their initialisers run only once in a process.
    static int stepped = 0;
    world = new CPhysicsWorld(0.1f, 60);
    stepped = 0;
    g_CurrentRoomServices.physicsWorld = [] { return static_cast<void*>(world); };
    const PhysicsStepFunction libraryStep = g_PhysicsStep;
    // The library's step is swapped for a counter, so nothing is really simulated, and is put back
    // before the world is deleted.
    g_PhysicsStep = [](b2World*, float, int32_t) { ++stepped; };
    EXPECT_TRUE(Run_Motion(false));
    g_PhysicsStep = libraryStep;
    delete world;
    EXPECT_EQ(stepped, 2) << "the older model steps the world at the room speed";
    EXPECT_FLOAT_EQ(instance->x, 3) << "the world moves the instances";
}

// Turning the 100 by 100 view by 45 degrees about (50, 50) puts its corners about 70.7 from the
// centre along the axes. Its bounding box then runs from about -20.7 to 120.7. A box near (-15,
// -15) lies within those bounds yet beyond the slanted edge, and the box around (50, -20) contains
// the top corner.
TEST_F(Phases, ViewEventTestsForStraightAndRotatedViews) {
    ViewGeometry straight = View_GeometryFromRect(0, 0, 100, 100, 0);
    ViewGeometry turned = View_GeometryFromRect(0, 0, 100, 100, 45);
    EXPECT_FALSE(straight.rotated);
    EXPECT_TRUE(turned.rotated);
    struct Case {
        const char* what;
        const ViewGeometry& view;
        ViewTestBox box;
        bool outside, boundary;
    } cases[] = {
        {"inside", straight, {true, 10, 10, 20, 20, 0, 0}, false, false},
        {"across the left edge", straight, {true, -5, 10, 5, 20, 0, 0}, false, true},
        {"beyond the right edge", straight, {true, 120, 10, 130, 20, 0, 0}, true, false},
        {"a point without a shape", straight, {false, 0, 0, 0, 0, 150, 50}, true, false},
        {"corner of the bounding box, outside the turned view", turned, {true, -18, -18, -12, -12, 0, 0}, true, false},
        {"centre of the turned view", turned, {true, 45, 45, 55, 55, 0, 0}, false, false},
        {"across a turned edge", turned, {true, 40, -25, 60, -15, 0, 0}, false, true},
    };
    // Each case checks both tests, since a box wholly inside must fail both and a box across an
    // edge must pass only the boundary test.
    for (const Case& c : cases) {
        EXPECT_EQ(View_IsOutside(c.view, c.box), c.outside) << c.what;
        EXPECT_EQ(View_IntersectsBoundary(c.view, c.box), c.boundary) << c.what;
    }
}

// One flush handles two kinds of change: a leaves the active list for the inactive one, and b
// stays active with its new depth. The depth list has to be empty afterwards, or the next flush
// would handle b again.
TEST_F(Phases, FlushMovesDeactivatedInstancesAndReordersChangedDepths) {
    Declare(0, "obj");
    Complete();
    CInstance* a = Place(0, 10);
    CInstance* b = Place(0, 20);
    b->SetDepth(0);
    a->SetDeactivated(true);
    // The test queues a by hand, because the flush works from its pending lists.
    Instance_PendingActivation.Add(a);
    Run_FlushDeferredLists();
    EXPECT_EQ(Lists().active.first, b);
    EXPECT_EQ(Lists().active.count, 1);
    EXPECT_EQ(Lists().inactive.first, a);
    EXPECT_EQ(Instance_PendingDepthChange.count, 0);
}

}  // namespace
