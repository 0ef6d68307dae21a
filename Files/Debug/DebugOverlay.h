#pragma once
// The debug overlay's model: the flag word that says which views are shown (shared with the audio
// debug views), the frame's timing bars, and fps_real, which it alone computes every frame from
// the "Total" bar whether or not any view is shown.

#include <cstdint>

// The flag word's bits.
constexpr int32_t kOverlayHeader = 1;      // the overlay is open: header bar
constexpr int32_t kOverlayFrameRate = 2;   // the frame-rate line and the timing bars
constexpr int32_t kOverlayMenu = 8;        // the FPS and AUDIO toggles
constexpr int32_t kOverlayAudio = 16;      // the audio debug view
constexpr int32_t kOverlayAudioSync = 32;  // the audio sync-group view

// Set from the command line and the options at game start; audio_debug replaces it as a whole.
extern int32_t g_DebugOverlayFlags;

constexpr int32_t kOverlayMaxBars = 1024;
// Bar colours (vertex colour format).
constexpr uint32_t kBarTotal = 0xFF000080u;
constexpr uint32_t kBarGarbageCollector = 0xFF808080u;
constexpr uint32_t kBarIO = 0xFF00FF00u;
constexpr uint32_t kBarUpdate = 0xFF0000FFu;
constexpr uint32_t kBarDraw = 0xFF00FFFFu;
constexpr uint32_t kBarScroll = 0xFF008080u;
constexpr uint32_t kBarTimingWait = 0xFF804040u;
constexpr uint32_t kBarText = 0x00FFFF00u;

struct OverlayBar {
    int64_t start = 0;
    int64_t end = 0;
    uint32_t colour = 0;
    const char* name = nullptr;
};

// show_debug_overlay: the frame-rate bit on or off, the other bits unchanged.
void DebugOverlay_SetFrameRateShown(bool on);

// The device's frame begin: the bars start over and "Total" opens. After a marked wait the frame
// also shows that wait as a closed "TimingWait" bar, drawn ahead of "Total" (which, like
// fps_real, keeps measuring the frame without its wait).
void DebugOverlay_BeginFrame();
// The frame's wait for its period starts now (frame-rate limiting on).
void DebugOverlay_BeginWait();
void DebugOverlay_PushTiming(uint32_t colour, const char* name);
void DebugOverlay_PopTiming();
// The device's frame end, before presenting: closes "Total", computes fps_real, handles the
// overlay's mouse toggles and draws what the flag word shows (only while a scene is open).
void DebugOverlay_Draw(bool sceneOpen);

// 1,000,000 ÷ the microseconds of the last closed "Total" bar.
float DebugOverlay_FpsReal();
// The bars of the current frame, for drawing and tests.
const OverlayBar* DebugOverlay_Bars(int32_t* count);

// A bar for a scope.
class OverlayBarScope {
public:
    OverlayBarScope(uint32_t colour, const char* name) { DebugOverlay_PushTiming(colour, name); }
    ~OverlayBarScope() { DebugOverlay_PopTiming(); }
    OverlayBarScope(const OverlayBarScope&) = delete;
    OverlayBarScope& operator=(const OverlayBarScope&) = delete;
};

// The clock the bars read (the runner's clock unless a test sets another; null restores it).
void DebugOverlay_SetClock(int64_t (*clock)());
void DebugOverlay_Reset();
