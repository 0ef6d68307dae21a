#pragma once
// Frames and their presentation: a frame is drawn between begin-scene and end-scene into the screen
// texture; presenting draws that texture over the window's back buffer and swaps, paced against the
// display's vertical blank while that timing can be trusted, and by the frame loop's own sleep
// otherwise (sleep-based timing).

#include <cstdint>

// Written by the frame loop before each frame. A positive vsync interval turns vertical-blank
// pacing on and makes the swap wait for the blank (interval 1, never the multiple itself).
extern int Timing_VSyncInterval;
extern int Timing_FrameRate;  // frames per second of the game, 60 before the first frame
// Frame timing chosen by the script: sleep-based when set, vertical-blank waits otherwise. Read by
// the frame loop and the frame pacer. (The sleep margin is Timing_SleepMargin.)
extern bool Timing_SleepBased;

constexpr int kVSyncHistory = 60;

struct FramePacing {
    int64_t lastPacingTime = -1;  // microseconds; -1 while unset
    int64_t timingError = 0;      // accumulated frame period minus measured interval, ± one refresh period
    int64_t waits[kVSyncHistory] = {};
    int writeIndex = 0, oldestIndex = 0;
    int longWaits = 0;           // waits in the ring longer than 1.1 refresh periods
    bool sleepFallback = false;  // vertical-blank timing failed: sleep-based timing from now on
    float refreshRate = 60.0f;
    float compositorRefreshRate = 60.0f;
    int64_t lastWaitTime = 0;  // microseconds spent in the pacer during the last present
    int sceneOpen = 0;
    bool windowShown = false;
};
extern FramePacing g_FramePacing;

// The wait for the vertical blank of the output that holds the window: blocks until the next blank
// and returns true, or returns false at once when the window's output cannot be timed. This
// platform's answer: the host offers no output whose vertical blank can be waited on, so the pacer
// reports it once and paces by sleeping (the swap interval still syncs real displays).
bool GR_D3D_WaitForOutputBlank();
// Records one vertical-blank wait of `wait` microseconds in the pacer's ring and counts the long
// ones still inside it (longer than 1.1 refresh periods); ten of them switch to sleep-based timing.
void GR_D3D_RecordOutputBlankWait(int64_t wait, float refreshPeriod);

// What presenting asks of the window, which stands above the back end; the graphics area installs
// these at start-up. Unset, no display change is pending and the window is neither raised nor
// pumped.
struct PresentWindowServices {
    bool (*displayChangePending)() = nullptr;  // the frame loop rebuilds the display this frame
    void (*bringToFront)() = nullptr;
    bool (*pumpMessages)() = nullptr;  // true when a quit was seen
};
extern PresentWindowServices g_PresentWindowServices;

void GR_D3D_BeginScene();
void GR_D3D_EndScene();
// The whole presentation of a frame: show the window the first time, draw the screen texture over
// the back buffer, pace and swap, then refresh the refresh rate.
bool GR_D3D_Present();
// The pacer. True when it did not wait.
bool GR_D3D_WaitForVSync();
void GR_D3D_PresentSwapChain();
void GR_D3D_ShowWindowIfPending();
void GR_D3D_BlitScreenToBackBuffer();
// A display change: vertical-blank timing is tried again, with an empty wait history.
void GR_D3D_ResetPacing();
// The pacer's sleep.
void GR_WaitMicroseconds(int64_t microseconds);
