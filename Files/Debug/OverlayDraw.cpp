#include "Files/Debug/OverlayDraw.h"

#include "Files/Debug/DebugOverlay.h"

void OverlayDraw_ResetCounters() {}

void OverlayDraw_Frame(const OverlayBar*, int32_t, int64_t, float) {}
