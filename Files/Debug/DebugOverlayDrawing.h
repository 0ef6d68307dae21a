#pragma once
// The diagnostic views' drawing calls: text in the debug overlay's font and filled rectangles, in
// the pixels of the frame being drawn from its top-left corner, with colours as 32-bit words
// 0xAARRGGBB. The diagnostic views (the audio views among them) draw through these.

#include <cstdint>

// The font height + 2.
int DebugViews_LineHeight();
// The width in pixels of the first maxCharacters characters of the text.
int DebugViews_TextWidth(const char* text, int maxCharacters);
void DebugViews_DrawRect(float x, float y, float width, float height, uint32_t colour);
// Draws up to maxCharacters characters; returns the distance advanced.
float DebugViews_DrawText(float x, float y, uint32_t colour, const char* text, int maxCharacters);
// Four copies at (x ± 1, y ± 1) in the outline colour, then the text at (x, y); returns the end
// x + 2. The format is the caller's own, never a script's text.
int DebugViews_PrintOutlined(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
