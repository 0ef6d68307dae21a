/*
 * Times nested scopes of a frame into a fixed array of bars and derives the frame rate from the
 * first one. A frame begins explicitly or at the first push, which opens bar 0; later pushes
 * append a bar and stack its index, and a pop closes the innermost. Draw closes the bar on top of
 * that stack, computes the rate, hands the bars on for drawing and lets the next push begin a new
 * frame. The state is one global without a lock, so the calls belong on one thread.
 */
#include "Files/Debug/DebugOverlay.h"

#include "Files/Debug/OverlayDraw.h"
#include "Platform/Timing.h"

int32_t g_DebugOverlayFlags = kOverlayFrameRate;

namespace {

constexpr float kMicrosPerSecond = 1000000.0f;

struct OverlayState {
    OverlayBar bars[kOverlayMaxBars];
    int32_t barCount = 0;
    int32_t open[kOverlayMaxBars];
    int32_t depth = 0;
    bool frameStarted = false;
    int64_t frameStart = 0;  // where the drawn bars start: the wait's start after a wait
    bool waitMarked = false;
    int64_t waitStart = 0;
    float fpsReal = 0;
    float previousFps = 0;
};
OverlayState g_overlay;
int64_t (*g_clock)() = Timing_Time;

}  // namespace

void DebugOverlay_SetFrameRateShown(bool on) {
    if (on) {
        g_DebugOverlayFlags |= kOverlayFrameRate;
    } else {
        g_DebugOverlayFlags &= ~kOverlayFrameRate;
    }
}

void DebugOverlay_BeginFrame() {
    OverlayState& s = g_overlay;
    s.depth = 0;
    // Set before the push below, which would otherwise begin the frame again without end.
    s.frameStarted = true;
    s.frameStart = g_clock();
    s.barCount = 0;
    OverlayDraw_ResetCounters();
    DebugOverlay_PushTiming(kBarTotal, "Total");
    if (s.waitMarked) {
        s.waitMarked = false;
        // Added after "Total", so bar 0 stays the one the frame rate is read from.
        s.bars[s.barCount++] = OverlayBar{s.waitStart, s.frameStart, kBarTimingWait, "TimingWait"};
        s.frameStart = s.waitStart;
    }
}

void DebugOverlay_BeginWait() {
    g_overlay.waitMarked = true;
    g_overlay.waitStart = g_clock();
}

void DebugOverlay_PushTiming(uint32_t colour, const char* name) {
    OverlayState& s = g_overlay;
    if (!s.frameStarted) DebugOverlay_BeginFrame();
    if (s.barCount >= kOverlayMaxBars) return;
    s.bars[s.barCount] = OverlayBar{g_clock(), 0, colour, name};
    s.open[s.depth++] = s.barCount++;
}

void DebugOverlay_PopTiming() {
    OverlayState& s = g_overlay;
    if (s.depth == 0) return;
    s.bars[s.open[--s.depth]].end = g_clock();
}

void DebugOverlay_Draw(bool sceneOpen) {
    OverlayState& s = g_overlay;
    if (!s.frameStarted) DebugOverlay_BeginFrame();
    if (s.depth > 0) DebugOverlay_PopTiming();
    const int64_t frameTime = s.bars[0].end - s.bars[0].start;
    s.previousFps = s.fpsReal;
    // A frame of 20000 microseconds gives 50; one of zero length keeps the last rate instead of
    // dividing by zero.
    if (frameTime > 0) s.fpsReal = kMicrosPerSecond / static_cast<float>(frameTime);
    OverlayDraw_HandleInput();
    if (sceneOpen) OverlayDraw_Frame(s.bars, s.barCount, s.frameStart, s.previousFps);
    s.frameStarted = false;
}

float DebugOverlay_FpsReal() { return g_overlay.fpsReal; }

const OverlayBar* DebugOverlay_Bars(int32_t* count) {
    *count = g_overlay.barCount;
    return g_overlay.bars;
}

void DebugOverlay_SetClock(int64_t (*clock)()) { g_clock = clock ? clock : Timing_Time; }

void DebugOverlay_Reset() {
    OverlayDraw_Reset();
    g_overlay = OverlayState{};
    g_clock = Timing_Time;
    g_DebugOverlayFlags = kOverlayFrameRate;
}
