#pragma once
// The frame loop: each turn of the main loop waits for its time slot (or lets the display's vertical
// blank pace it), counts frames per second, runs the frame body's fixed series of phases inside a
// graphics frame, and finally acts on the pending room code (switch rooms, restart, end, quit).
//
// The frame rate is the current room's speed in the older engine model and the game-speed timer in
// the newer one. Subsystems that land separately (drawing, audio, networking, the collision pass,
// particles ...) plug their per-frame steps in through g_FrameServices; a null step is skipped.

#include <cstdint>

// The game speed of the newer model: a fixed-step timer, or a measured one when its rate is 0.
struct FrameTimer {
    int64_t total = 0;      // microseconds accumulated while not paused
    int64_t lastStamp = 0;  // microseconds
    bool paused = false;
    double rate = 0;        // frames per second; 0 or less: measured from the last delta
    int64_t lastDelta = 0;  // microseconds

    void SetFPS(double framesPerSecond);
    void Reset() { SetFPS(rate); }
    void Tick();
    double GetFPS() const;
};
extern FrameTimer g_GameSpeed;

// The frame clock (microseconds of Timing_Time).
struct FrameClock {
    int64_t frameStart = 0;
    int64_t now = 0;
    int64_t elapsed = 0;
    int64_t wait = 0;
    int64_t secondStart = 0;
    int32_t framesThisSecond = 0;
    int32_t framesPerSecond = 0;  // fps
    int64_t bodyClock = 0;
    int64_t bodyDelta = 0;  // delta_time
    int32_t targetRate = 60;
    int32_t swapInterval = 0;
    int64_t wallTime = 0;    // seconds since 1970 at the frame start
    float measuredRate = 0;  // fps_real: 1000000 / the last frame's duration
};
extern FrameClock g_FrameClock;

// What the pacing reads besides the display (its refresh rate and vsync come from the back end).
struct FrameSettings {
    bool timingWait = true;       // off while a debugger asks for it
    bool ownPacing = false;       // the back end paces frames itself
    bool debuggerPaused = false;  // a debugger holds the game: frames run no body
};
extern FrameSettings g_FrameSettings;

// The pacing decision of one frame: how long to wait and which swap interval to use.
struct FramePacingInput {
    int32_t targetRate;
    bool rateKnown;
    int64_t elapsed;  // since the previous frame's start
    bool newerModel;
    bool timingWait;
    bool swapChoice;  // neither timing method 0 nor the back end's own pacing
    bool vsync;
    float refreshRate;
};
struct FramePacingDecision {
    int64_t wait;          // microseconds
    int32_t swapInterval;  // -1: left as it was
};
FramePacingDecision FrameLoop_DecidePacing(const FramePacingInput& in);

// The steps of other subsystems that the frame calls.
struct FrameServices {
    void (*audioTick)();
    void (*applyRenderStates)();
    void (*pauseTick)();
    bool (*windowInactiveFreeze)();  // true: the game freezes while its window is not active
    void (*networkPoll)();
    void (*steamTick)();
    void (*joystickEvents)();
    void (*asyncResults)();
    void (*collisionEvents)();
    void (*particlesUpdate)();
    void (*drawRoom)();
    void (*updateViews)();
    void (*advanceLayers)();
    // Steps the room's physics world; true when it moved the instances.
    bool (*physicsStep)(void* world, int32_t frameRate, bool anyPath);
    void (*debugTick)();
    void (*dialogOverlay)();  // draws the dialog shown while the game runs over the frame
};
extern FrameServices g_FrameServices;
void FrameServices_Reset();
// The game stands still while its window is not active, when the options ask for it.
bool Run_FreezeWhileInactive();

// The main loop's frame: returns the target rate of the next frame (60 when the loop is to stop).
int32_t Run_Frame();
// The frame body's phases; returns after the first phase that leaves a room code pending.
void Run_FrameBody();
// The main loop is entered: the clocks start now and the counters at 0.
void Run_EnterMainLoop();
// The target rate of the current room or game speed (at least 1).
int32_t Run_CurrentFrameRate();
