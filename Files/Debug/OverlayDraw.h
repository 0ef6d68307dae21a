#pragma once
// Drawing the debug overlay over the presented frame, in window pixels: the timing bars, the
// frame-rate line, the header and its menu, and the text and rectangle operations that the audio
// debug views share. Everything goes through the vertex batch between DebugOverlay_BeginRender
// and DebugOverlay_EndRender.

#include <cstdint>

struct OverlayBar;

// The full window width stands for this many microseconds (a fifteenth of a second).
constexpr float kOverlayTimeScale = 66666.664f;

// The frame's texture-binding and draw-submission counters start over.
void OverlayDraw_ResetCounters();
// The overlay's mouse toggles for this frame (the header's CLOSE and the menu's FPS and AUDIO).
void OverlayDraw_HandleInput();
// Draws what the flag word shows: bars and the frame-rate line, the header and menu.
void OverlayDraw_Frame(const OverlayBar* bars, int32_t count, int64_t frameStart, float previousFps);

// Window-space drawing: an orthographic projection over the back buffer with the origin at its
// top-left corner, culling, depth test, lighting and fog off, blending on. End restores it all.
void DebugOverlay_BeginRender();
void DebugOverlay_EndRender();

// A filled rectangle.
void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour);
// Draws up to maxChars bytes of the text with the overlay font; returns the distance advanced.
// A tab moves x to the next multiple of 64; a code outside the font advances like a space.
float DebugOverlay_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                            int maxChars);
// Pixel width of up to maxChars bytes of the text (no tab rule).
int DebugOverlay_TextWidth(const char* text, int maxChars);
// Font height + 2.
float DebugOverlay_LineHeight();

// Formatted texts (at most 2047 bytes). Pass a script's text through "%s", never as the format.
void DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Four copies at (x ± 1, y ± 1) in the outline colour, then the text; returns the end x + 2.
float DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// The virtual keys' triangles (window coordinates) drawn in the overlay's window space.
struct VirtualKeyVertex;
void OverlayDraw_VirtualKeys(const VirtualKeyVertex* vertices, int count);
// Start-up: the virtual keys draw through the overlay.
void OverlayDraw_InstallServices();

// Frees the font texture (it is made again on the next draw).
void OverlayDraw_Reset();
