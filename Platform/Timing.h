#pragma once
// The runner's clock: microseconds on the monotonic clock, and a precise sleep.

#include <cstdint>

// Sets the timer base once per process; later calls keep it (a game restart keeps the base).
void Timing_Init();
// Microseconds since the timer base. Any thread may call it.
int64_t Timing_Time();
// The timer base itself (microseconds of the monotonic clock); randomize mixes it into its seed.
int64_t Timing_Base();

// Waits that long (cut to 3 s; 0 or less returns at once). Sleeps coarsely until the sleep margin
// before the end, then polls the clock, pumping window messages each round, so that it wakes
// with sub-millisecond precision and the window keeps answering.
void Timing_Sleep(int64_t microseconds);

// Milliseconds by which the coarse sleep ends early; 10 at program load.
extern int Timing_SleepMargin;

// The window message pump that Timing_Sleep runs while it polls; none until the shell sets it.
// The pump itself does nothing on threads other than the main thread.
using TimingMessagePump = void (*)();
void Timing_SetMessagePump(TimingMessagePump pump);
