#pragma once
// The frame loop: each turn of the main loop waits for its time slot (or lets the display's vertical
// blank pace it), counts frames per second, runs the frame body's fixed series of phases inside a
// graphics frame, and finally acts on the pending room code (switch rooms, restart, end, quit).
//
// The frame rate is the current room's speed in the older engine model and the game-speed timer in
// the newer one. The body calls each area's per-frame step (drawing, audio, networking, the collision
// pass, particles ...) directly.

#include <cstdint>

#include "Files/Base/FrameState.h"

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

// The game stands still while its window is not active, when the options ask for it.
bool Run_FreezeWhileInactive();

// The main loop's frame: returns the target rate of the next frame (60 when the loop is to stop).
int32_t Run_Frame();
// The frame body's phases; returns after the first phase that leaves a room code pending.
void Run_FrameBody();
// The main loop is entered: the clocks start now and the counters at 0.
void Run_EnterMainLoop();
// The target rate of the frame under the loaded game's model (Frame_TargetRate, Files/Base/FrameState.h).
int32_t Run_CurrentFrameRate();
