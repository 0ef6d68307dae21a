#pragma once
// Where a frame's processor time went, read from the timing bars the frame keeps for the debug
// overlay (it keeps them whether or not the overlay shows): the bars run on this thread's processor
// time while a benchmark reads them, so other programs on the machine do not lengthen them.

#include <cstdint>
#include <ctime>

#include "Files/Debug/DebugOverlay.h"

namespace bench {

inline int64_t ThreadProcessorMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The bars of the frames from now on take this thread's processor time (a reset of the runner
// restores its clock: call it before each frame).
inline void FrameBars_UseProcessorTime() { DebugOverlay_SetClock(ThreadProcessorMicros); }

// The last frame's phases in milliseconds of processor time: from the end of the garbage
// collector's bar (the step phases begin there) to the start of the drawing, and the drawing.
struct FramePhases {
    bool drew = false;  // the frame drew its room
    double stepMs = 0, drawMs = 0;
};
inline FramePhases FrameBars_LastFrame() {
    int32_t count = 0;
    const OverlayBar* bars = DebugOverlay_Bars(&count);
    const OverlayBar *collector = nullptr, *draw = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (bars[i].colour == kBarGarbageCollector && !collector) collector = &bars[i];
        if (bars[i].colour == kBarDraw && !draw) draw = &bars[i];
    }
    FramePhases phases;
    if (!draw || draw->end < draw->start) return phases;
    phases.drew = true;
    phases.drawMs = static_cast<double>(draw->end - draw->start) / 1000.0;
    if (collector) phases.stepMs = static_cast<double>(draw->start - collector->end) / 1000.0;
    return phases;
}

}  // namespace bench
