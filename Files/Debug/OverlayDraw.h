#pragma once
// Drawing the debug overlay over the presented frame, in window pixels.

#include <cstdint>

struct OverlayBar;

// The frame's texture-binding and draw-submission counters start over.
void OverlayDraw_ResetCounters();
// Draws what the flag word shows: bars and the frame-rate line, the header and menu.
void OverlayDraw_Frame(const OverlayBar* bars, int32_t count, int64_t frameStart, float previousFps);
