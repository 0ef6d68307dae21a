/*
 * Checks the pacing arithmetic on plain inputs, then the frame timer and the game speed, and last
 * whole frames in a room world. The frame tests call Timing_Init and Run_EnterMainLoop before the
 * first Run_Frame, and they pass their requests through global state such as g_RunState,
 * g_FrameSettings and g_FrameClock. They set the room speed to 1000, so that a frame's time slot
 * is only 1000 microseconds and the tests stay quick.
 */
#include "Files/Run/FrameLoop.h"

#include <gtest/gtest.h>

#include "Files/Interpreter/VM_Debug.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/Debug_Module.h"
#include "Files/Networking/NetHandshake.h"
#include "Files/Networking/vlServer.h"
#include "Files/Run/FrameLoopTestWorld.h"
#include "Files/Run/GameLoad.h"
#include "Platform/Timing.h"
#include "tests/net/NetPeers.h"

namespace {

// Starts from the older model with a known rate and both the timer wait and the choice of swap
// interval allowed, so a test that switches one field off sees the effect of that field alone.
FramePacingInput Pacing(int32_t target, float refresh, bool vsync, int64_t elapsed = 0) {
    FramePacingInput in{};
    in.targetRate = target;
    in.rateKnown = true;
    in.elapsed = elapsed;
    in.newerModel = false;
    in.timingWait = true;
    in.swapChoice = true;
    in.vsync = vsync;
    in.refreshRate = refresh;
    return in;
}

TEST(FramePacing, SwapIntervalWhenTheRefreshRateIsAWholeMultipleElseATimerWait) {
    struct Case {
        int32_t target;
        float refresh;
        bool vsync;
        int64_t elapsed;
        int64_t wait;
        int32_t swapInterval;
    } cases[] = {
        {60, 60, true, 0, 0, 1},         // ratio 1: the blank paces the frame
        {30, 60, true, 0, 0, 2},         // ratio 2: every second blank
        {30, 60, false, 0, 0, 2},        // the multiple holds without vsync too
        {50, 60, true, 0, 20000, 1},     // ratio 1.2: the timer waits a whole period
        {50, 60, true, 5000, 15000, 1},  // less what the frame took already
        {50, 60, false, 30000, 0, 0},    // a slow frame does not wait
        {15, 60, true, 0, 0, 4},         // ratio 4: the largest multiple the blank paces
        {12, 60, true, 0, 83333, 1},     // ratio 5: no multiple of 5 or more
        {0, 60, true, 0, 1000000, 1},    // a speed of 0 counts as 1 frame a second
        {61, 60, true, 0, 0, 1},         // within 0.1 of 1
    };
    for (const Case& c : cases) {
        FramePacingDecision out = FrameLoop_DecidePacing(Pacing(c.target, c.refresh, c.vsync, c.elapsed));
        // The margin of 1 microsecond allows for periods that are not whole: 1000000 / 12 is
        // 83333.33.
        EXPECT_NEAR(static_cast<double>(out.wait), static_cast<double>(c.wait), 1.0) << c.target << " on " << c.refresh;
        EXPECT_EQ(out.swapInterval, c.swapInterval) << c.target << " on " << c.refresh;
    }
}

TEST(FramePacing, NoChoiceOfSwapIntervalWhenTheTimingMethodOrTheBackEndPaces) {
    FramePacingInput in = Pacing(30, 60, true);
    in.swapChoice = false;
    FramePacingDecision out = FrameLoop_DecidePacing(in);
    EXPECT_EQ(out.swapInterval, -1);
    // 60 / 30 is a whole multiple, yet without the choice of interval the blank can't be counted
    // on, so the timer waits the full period of 1000000 / 30 microseconds.
    EXPECT_NEAR(static_cast<double>(out.wait), 33333, 1);
    in = Pacing(60, 60, true);
    in.timingWait = false;
    EXPECT_EQ(FrameLoop_DecidePacing(in).wait, 0);
    in = Pacing(60, 60, true);
    in.newerModel = true;
    in.rateKnown = false;
    out = FrameLoop_DecidePacing(in);
    EXPECT_EQ(out.wait, 0) << "a measured game speed never waits";
    EXPECT_EQ(out.swapInterval, 1);
}

TEST(FrameTimer, FixedStepsMeasuredStepsAndTheFallbackRate) {
    Timing_Init();
    FrameTimer timer;
    // With a fixed rate each tick adds 1000000 / 50 = 20000 microseconds to the stamp and the
    // total, whatever time has really passed, which is why exact values can be compared.
    timer.SetFPS(50);
    int64_t start = timer.lastStamp;
    timer.Tick();
    timer.Tick();
    EXPECT_EQ(timer.lastDelta, 20000);
    EXPECT_EQ(timer.total, 40000);
    EXPECT_EQ(timer.lastStamp, start + 40000);
    timer.paused = true;
    timer.Tick();
    EXPECT_EQ(timer.total, 40000) << "a paused timer does not add up";
    EXPECT_EQ(timer.GetFPS(), 50);

    // A rate of 0 changes to measured steps. The stamp of 0 means that there is no earlier tick to
    // measure from, so GetFPS falls back to 30.
    timer.SetFPS(0);
    EXPECT_EQ(timer.lastStamp, 0);
    EXPECT_EQ(timer.GetFPS(), 30) << "nothing measured yet";
    timer.lastStamp = Timing_Time() - 25000;
    timer.Tick();
    // The step is at least the 25000 microseconds set above, so 1000000 / 25000 = 40 is an upper
    // bound; a slow machine can only measure a lower rate.
    EXPECT_GT(timer.GetFPS(), 0);
    EXPECT_LE(timer.GetFPS(), 40.01);
}

TEST(GameSpeed, SetAndGetInFramesPerSecondAndMicrosecondsPerFrame) {
    Timing_Init();
    EXPECT_TRUE(Game_SetSpeed(30, 0));
    EXPECT_EQ(Game_GetSpeed(0), 30);
    EXPECT_TRUE(Game_SetSpeed(16666, 1));
    // 1000000 / 16666 is 60.0024, hence the tolerance.
    EXPECT_NEAR(Game_GetSpeed(0), 60, 0.01);
    EXPECT_TRUE(Game_SetSpeed(50, 0));
    EXPECT_EQ(Game_GetSpeed(1), 20000);
    EXPECT_TRUE(Game_SetSpeed(50, 7));
    EXPECT_EQ(Game_GetSpeed(0), 50) << "an unknown type changes nothing";
    EXPECT_TRUE(Game_SetSpeed(0, 0));
    EXPECT_EQ(Game_GetSpeed(0), 0) << "rate 0: no timer wait";
}

using FrameLoop = FrameWorld;

TEST_F(FrameLoop, NegativeGameSpeedIsAnErrorAndChangesNothing) {
    Game_SetSpeed(40, 0);
    EXPECT_FALSE(Game_SetSpeed(-1, 0));
    EXPECT_NE(g_LastError.find("game_set_speed() - game time can't run backwards"), std::string::npos);
    // The speed set before the refused call is still in force.
    EXPECT_EQ(Game_GetSpeed(0), 40);
}

TEST_F(FrameLoop, RoomSpeedBelowOneIsRaisedToOneInTheRoom) {
    CurrentRoom().speed = 0;
    // Asking for the rate also writes the raised speed back into the room, so the getter has a
    // side effect that the next line checks.
    EXPECT_EQ(Run_CurrentFrameRate(), 1);
    EXPECT_EQ(CurrentRoom().speed, 1);
    CurrentRoom().speed = -5;
    EXPECT_EQ(Room_SpeedOrDefault(), 1);
    EXPECT_EQ(CurrentRoom().speed, 1);
    CurrentRoom().index = -1;
    EXPECT_EQ(Room_SpeedOrDefault(), 60) << "between rooms the loop runs at 60";
}

TEST_F(FrameLoop, EndCodeStopsTheLoopAfterTheFrameAndARoomIndexSwitchesRooms) {
    Timing_Init();
    Run_EnterMainLoop();
    CurrentRoom().speed = 1000;
    CObject* object = Declare(0, "obj");
    object->flags |= OBJECT_PERSISTENT;  // goes along to the next room
    object->AddEvent(EVENT_STEP, 0, 0);
    Complete();
    Place(0);
    // The body holds this local by reference, so changing it steers the next frame. TearDown
    // clears the bodies before it ends the game, so no event uses the reference after the test has
    // returned.
    int32_t requested = 2;
    BodyOf(0) = [&](CInstance*, CInstance*) { g_RunState.pendingRoom = requested; };

    // The rate is still 1000 in room 2 because the speed comes from the test's own entry, not from
    // the room record.
    EXPECT_EQ(Run_Frame(), 1000);
    EXPECT_EQ(Room_CurrentIndex(), 2);
    EXPECT_EQ(g_RunState.pendingRoom, -1);
    EXPECT_TRUE(g_RunState.running);

    requested = -100;
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_FALSE(g_RunState.running);
}

TEST_F(FrameLoop, AFrameTheDebuggerHoldsRunsNoEventsButServesTheDebugger) {
    Timing_Init();
    Run_EnterMainLoop();
    CurrentRoom().speed = 1000;
    CObject* object = Declare(0, "obj");
    LogEvent(object, EVENT_STEP, 0, 0, "step");
    Complete();
    Place(0);
    Debug_InstallServices();
    const int port = Debug_StartServer(0);
    // The client connects to the port returned here, not to the 0 passed in.
    ASSERT_GT(port, 0);
    TestTcpClient debugger;
    ASSERT_TRUE(debugger.Connect(port));

    // Only held frames run while the debugger waits: they take its connection and greet it.
    g_FrameSettings.debuggerPaused = true;
    // The client runs a frame through the callback while it waits, since server and client share
    // this thread.
    EXPECT_TRUE(debugger.ReadAtLeast(kHandshakeGreetingSize, [] { Run_Frame(); }));
    EXPECT_TRUE(Log().empty());

    g_FrameSettings.debuggerPaused = false;
    Run_Frame();
    EXPECT_EQ(Log(), std::vector<std::string>{"step"});
    debugger.Close();
    // The debugger's state is global, so it is reset for the tests that follow.
    Debug_Reset();
    DebugLinkHooks_Reset();
    VMDebug_Reset();
}

TEST_F(FrameLoop, FramesPerSecondCountsTheFramesOfTheLastWholeSecond) {
    Timing_Init();
    Run_EnterMainLoop();
    CurrentRoom().speed = 1000;
    // Set after Run_EnterMainLoop, which would start the clock and the counters afresh. The next
    // frame finds the second over, publishes the 41 and counts itself as the first of the new
    // second.
    g_FrameClock.secondStart = Timing_Time() - 2000000;  // the second before the last one
    g_FrameClock.framesThisSecond = 41;
    Run_Frame();
    EXPECT_EQ(g_FrameClock.framesPerSecond, 41);
    EXPECT_EQ(g_FrameClock.framesThisSecond, 1);
}

}  // namespace
