/*
 * Runs the game frame by frame. Run_EnterMainLoop resets the clock; each Run_Frame then works out
 * how long to wait, sleeps, runs the events and drawing through Run_FrameBody, and ends the frame.
 * The times live in g_FrameClock between calls. A phase asks for a room change, restart or end by
 * leaving a code in g_RunState.pendingRoom: the body stops at its next check, and Run_Frame acts
 * on the code once the frame has ended.
 */
#include "Files/Run/FrameLoop.h"

#include <cmath>
#include <ctime>
#include <optional>

#include "Files/Code/GarbageCollector.h"
#include "Files/Collision/CollisionPass.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Dialog/Dialog.h"
#include "Files/Graphics_API/Device/RenderStates.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/IO/Joystick.h"
#include "Files/Networking/NetTable.h"
#include "Files/OS/Achievement.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Steam/SteamCore.h"
#include "Files/IO/Gamepad.h"
#include "Files/Code/ScratchText.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Object.h"
#include "Files/Option/Options.h"
#include "Files/Run/GameLoad.h"
#include "Files/Run/InstancePhases.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/Base/CommandLineSettings.h"
#include "Files/Base/RunHooks.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int32_t kWindowResizeEvent = 65;

bool g_windowResized = false;  // a resize was applied since the last frame body

// Runs one phase of the body inside its profiler section.
template <typename F>
auto ProfiledPhase(ProfileSection id, F&& phase) {
    // The scope lasts until the phase has returned, and the phase's result is passed on, which
    // Run_Motion needs.
    ProfileScope scope(kProfileSection, id);
    return phase();
}

// Any value but -1 counts, so the negative restart and end codes stop the body as well as a room
// number.
bool RoomCodePending() { return g_RunState.pendingRoom != -1; }

// Every phase of the body ends the same way: the deferred lists are flushed, and a pending room
// code stops the rest of the frame.
bool FlushAndStop() {
    Run_FlushDeferredLists();
    return RoomCodePending();
}

// The newer model without a set speed reports 60 but marks the rate as unknown, which makes the
// pacing skip both the sleep and the matching to the display.
int32_t TargetRate(bool* rateKnown) {
    if (Game_IsNewerModel()) {
        g_GameSpeed.Tick();
        if (g_GameSpeed.rate > 0) {
            *rateKnown = true;
            return static_cast<int32_t>(g_GameSpeed.GetFPS());
        }
        *rateKnown = false;
        return 60;
    }
    *rateKnown = true;
    return Room_SpeedOrDefault();
}

// The game has been resized: every instance hears the draw event of a resize.
void WindowResizeEvent() {
    // Instances already marked must not hear the event, and those its handlers mark must be gone
    // before the step begins.
    Run_RemoveMarkedInstances();
    Instance_PerformEventAll(EVENT_DRAW, kWindowResizeEvent);
    Run_RemoveMarkedInstances();
}

}  // namespace

FramePacingDecision FrameLoop_DecidePacing(const FramePacingInput& in) {
    // A swap interval of -1 tells Run_Frame to keep the one in use.
    FramePacingDecision out{0, -1};
    // Keeps the divisions below away from zero and negative rates.
    int32_t target = in.targetRate >= 1 ? in.targetRate : 1;
    // In microseconds: at 60 frames a second with 10000 already spent, 16666.7 - 10000 leaves a
    // wait of 6666.
    float wait = 1000000.0f / static_cast<float>(target) - static_cast<float>(in.elapsed);
    if (wait < 0) wait = 0;
    if (wait > 1000000.0f) wait = 1000000.0f;
    out.wait = static_cast<int64_t>(wait);
    if (in.newerModel && !in.rateKnown) out.wait = 0;
    if (!in.timingWait) {
        out.wait = 0;
        return out;
    }
    if (!in.swapChoice) return out;
    int32_t floor = in.vsync ? 1 : 0;
    out.swapInterval = floor;
    if (!in.rateKnown) return out;
    float ratio = in.refreshRate / static_cast<float>(target);
    // The nearest whole number, the lower one exactly halfway.
    float n = std::ceil(ratio - 0.5f);
    float distance = std::fabs(ratio - n);
    // When the display rate is close to a small multiple of the target, the swap does the pacing
    // in place of the sleep. 60 Hz at 30 frames gives a ratio of 2, so no wait and interval 2; 144
    // Hz at 60 gives 2.4, which is 0.4 off, so the sleep stays.
    if (distance < 0.1f && n < 5) {
        out.wait = 0;
        int32_t interval = static_cast<int32_t>(n);
        // The multiple can be 0: 60 Hz against 1000 frames gives 0.06, and the floor then decides.
        out.swapInterval = interval > floor ? interval : floor;
    }
    return out;
}

bool Run_FreezeWhileInactive() { return g_Options.freezeWhenInactive && !g_Window.focus; }

void Run_EnterMainLoop() {
    // One reading serves all three marks, so the first frame does not count the time spent before
    // the loop as elapsed.
    int64_t now = Timing_Time();
    g_FrameClock = FrameClock{};
    g_FrameClock.frameStart = now;
    g_FrameClock.secondStart = now;
    g_FrameClock.bodyClock = now;
}

int32_t Run_CurrentFrameRate() { return Frame_TargetRate(Game_IsNewerModel()); }

// Returns the frame rate for the caller, or a plain 60 when the game is no longer running.
int32_t Run_Frame() {
    FrameClock& clock = g_FrameClock;
    ScratchText_Reset();
    MemoryManager::OnFrame();
    g_Profiler.BeginFrame();

    clock.now = Timing_Time();
    // If the clock has gone backwards, elapsed becomes 0 and not a negative number that would
    // lengthen the wait.
    if (clock.now < clock.frameStart) clock.frameStart = clock.now;
    bool rateKnown = true;
    clock.targetRate = TargetRate(&rateKnown);
    clock.wallTime = static_cast<int64_t>(std::time(nullptr));
    clock.elapsed = clock.now - clock.frameStart;

    FramePacingInput in{};
    in.targetRate = clock.targetRate;
    in.rateKnown = rateKnown;
    in.elapsed = clock.elapsed;
    in.newerModel = Game_IsNewerModel();
    in.timingWait = g_FrameSettings.timingWait;
    // Sleep-based timing, chosen by the game or fallen back to when the display's blank cannot be
    // timed, leaves the pacing to the wait.
    in.swapChoice = !Timing_SleepBased && !g_FramePacing.sleepFallback && !g_FrameSettings.ownPacing;
    in.vsync = g_D3DDisplay.vsync;
    in.refreshRate = g_FramePacing.refreshRate;
    FramePacingDecision pacing = FrameLoop_DecidePacing(in);
    clock.wait = pacing.wait;
    if (pacing.swapInterval >= 0) clock.swapInterval = pacing.swapInterval;
    Timing_VSyncInterval = clock.swapInterval;
    Timing_FrameRate = clock.targetRate;
    // The sleep comes before the body, so input is read after the wait and not before it.
    if (g_FrameSettings.timingWait) {
        DebugOverlay_BeginWait();
        if (clock.wait > 0) Timing_Sleep(clock.wait);
    }

    if (!g_RunState.running) {
        g_Profiler.EndFrame();
        return 60;
    }

    // Taken after the sleep, so the next frame's elapsed time covers this frame's work but not its
    // wait.
    clock.frameStart = Timing_Time();
    DebugOverlay_BeginFrame();
    if (clock.secondStart > clock.frameStart) clock.secondStart = clock.frameStart;
    // Compares whole seconds of the clock, not a span of one second: going from 1999999 to 2000000
    // already publishes the count and starts a new one.
    if (clock.frameStart / kMicrosPerSecond > clock.secondStart / kMicrosPerSecond) {
        clock.framesPerSecond = clock.framesThisSecond;
        clock.secondStart = clock.frameStart;
        clock.framesThisSecond = 0;
    }
    ++clock.framesThisSecond;

    if (!g_CommandLine.noAudio) SoundTick();

    // While the debugger holds the game, no events run and no frame is started or ended; only the
    // overlay is called.
    if (!g_RunState.waitingForDebugger && !g_FrameSettings.debuggerPaused) {
        if (Window_TickResizeCountdown()) g_windowResized = true;
        bool sceneOpen = false;
        {
            ProfileScope section(kProfileSection, kSectionStartFrame);
            sceneOpen = Start_Frame();
        }
        g_Profiler.BeginStep();
        Run_FrameBody();
        g_Profiler.EndStep();
        IO_DrawVirtualKeys();
        if (sceneOpen) Dialog_DrawOverFrame();
        // The overlay draws over the GUI layer and measures the frame: fps_real is its figure.
        DebugOverlay_Draw(sceneOpen);
        clock.measuredRate = DebugOverlay_FpsReal();
        ProfileScope section(kProfileSection, kSectionEndFrame);
        End_Frame(g_RunState.pendingRoom < 0 && Run_DrawEnabled);
    } else {
        DebugOverlay_Draw(false);
        clock.measuredRate = DebugOverlay_FpsReal();
    }

    // Replaces whatever code the body left, so a game change wins over a room change.
    if (CommandLine_GameChangePending()) g_RunState.pendingRoom = -400;
    int32_t code = g_RunState.pendingRoom;
    if (code == -100 || code == -400) {
        g_RunState.running = false;
        return 60;
    }
    if (code == -200) {
        Run_EndGame();
        Run_StartGame();
        // The restarted game hears of the pads that are still there.
        Gamepad_AnnounceConnected();
    } else if (code >= 0) {
        // Switching here, after the body has returned, means no phase is still working on the old
        // room's instances.
        SwitchRoom(code);
    }

    Debug_Tick();
    g_Profiler.EndFrame();
    return Run_CurrentFrameRate();
}

void Run_FrameBody() {
    FrameClock& clock = g_FrameClock;
    int64_t now = Timing_Time();
    // Measured before the freeze check, so time spent inactive does not pile up into one large
    // delta.
    clock.bodyDelta = now - clock.bodyClock;
    clock.bodyClock = now;

    {
        OverlayBarScope bar(kBarGarbageCollector, "Garbage Collector");
        GC_Step();
    }
    StateManager_ApplyChanges();
    GameState_ProcessQueued();

    {
        OverlayBarScope bar(kBarIO, "IO&Velunor");
        IO_Update();
    }
    Pause_Update();
    // A frozen game still collects garbage and polls input, but runs no events, motion or drawing.
    if (Run_FreezeWhileInactive()) return;
    // Optional so that the bar can be closed by hand before the draw bar opens; on an early return
    // its destructor closes it.
    std::optional<OverlayBarScope> update;
    update.emplace(kBarUpdate, "Update");

    // The flag is cleared only here, so a resize made while the game is frozen is announced by the
    // first body that runs on.
    if (g_windowResized) {
        g_windowResized = false;
        WindowResizeEvent();
    }

    bool anyPath = false, anyTimeline = false;
    Run_PrepareInstances(&anyPath, &anyTimeline);
    if (Game_IsNewerModel()) Run_AdvanceLayers();

    // The three step events frame the rest: 1 runs before alarms and input, 0 between input and
    // motion, 2 after collisions.
    ProfiledPhase(kSectionHandleStep, [] { Run_StepEvent(1); });
    if (FlushAndStop()) return;
    Network_Tick();
    Steam_Tick();
    if (FlushAndStop()) return;
    if (anyTimeline) {
        Run_Timelines();
        if (FlushAndStop()) return;
    }
    ProfiledPhase(kSectionHandleAlarm, Run_Alarms);
    if (FlushAndStop()) return;
    IO_KeyboardEvents();
    if (FlushAndStop()) return;
    Joystick_Events();
    if (FlushAndStop()) return;
    ProfiledPhase(kSectionHandleMouse, IO_MouseEvents);
    if (FlushAndStop()) return;
    ProfiledPhase(kSectionHandleStep, [] { Run_StepEvent(0); });
    if (FlushAndStop()) return;
    bool physicsMoved = ProfiledPhase(kSectionHandleInstanceMovement, [anyPath] { return Run_Motion(anyPath); });
    if (FlushAndStop()) return;
    ProfiledPhase(kSectionHandleOther, Run_OtherEvents);
    if (FlushAndStop()) return;
    Async_ProcessRequests();
    if (FlushAndStop()) return;
    // When Run_Motion reports that physics moved the instances, the separate collision pass is
    // skipped.
    if (!physicsMoved) {
        ProfiledPhase(kSectionHandleCollision, HandleCollision);
        if (FlushAndStop()) return;
    }
    ProfiledPhase(kSectionHandleStep, [] { Run_StepEvent(2); });
    if (FlushAndStop()) return;
    ProfiledPhase(kSectionParticleSystemUpdateAll, ParticleSystem_UpdateAll);

    // Instances marked during the last phases are removed before the draw, so they are not drawn
    // once more.
    Run_RemoveMarkedInstances();
    update.reset();
    if (Run_DrawEnabled) {
        OverlayBarScope bar(kBarDraw, "Draw");
        ProfileScope section(kProfileSection, kSectionDrawRoom);
        DrawRoom();
        if (FlushAndStop()) return;
    }

    // Runs even when drawing is disabled.
    Run_UpdateViews();
    if (FlushAndStop()) return;
    // Counts only bodies that reach the end; a frozen frame or one cut short by a pending code is
    // left out.
    ++g_RunState.roomFrameCounter;
}
