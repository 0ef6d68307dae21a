#pragma once
// The frame loop's plain state: the game-speed timer, the frame clock and the pacing settings.
// The loop itself is the run area's (Files/Run/FrameLoop.h),
// which fills and reads these records; they are defined here, so that any floor may use them.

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

// The target rate of the frame (at least 1) under the engine model the caller names: the game speed
// in the newer model, the current room's speed in the older one (60 without a room).
int32_t Frame_TargetRate(bool newerModel);

// What the pacing reads besides the display (its refresh rate and vsync come from the back end).
struct FrameSettings {
    bool timingWait = true;       // off while a debugger asks for it
    bool ownPacing = false;       // the back end paces frames itself
    bool debuggerPaused = false;  // a debugger holds the game: frames run no body
};
extern FrameSettings g_FrameSettings;
