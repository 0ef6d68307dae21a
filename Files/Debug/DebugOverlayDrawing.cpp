/*
 * Adapts the diagnostic views' calls to the overlay font and the draw primitives. Text passes its
 * colour word on unchanged, while a rectangle splits it into a byte-swapped colour and an alpha
 * from 0 to 1. A negative character limit stands for 2048.
 */
#include "Files/Debug/DebugOverlayDrawing.h"

#include <cstdarg>
#include <cstdio>

#include "Files/Debug/OverlayDraw.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Primitives.h"

namespace {

constexpr int kTriangleStrip = 5;
constexpr int kPrintBytes = 2048;

// The draw calls take 0xBBGGRR with a separate alpha.
uint32_t Rgb(uint32_t colour) { return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF); }
float Alpha(uint32_t colour) { return static_cast<float>(colour >> 24) / 255.0f; }

}  // namespace

// Text goes through the overlay's own font, whose table holds every character the views print.

int DebugViews_LineHeight() { return static_cast<int>(DebugOverlay_LineHeight()); }

int DebugViews_TextWidth(const char* text, int maxCharacters) {
    return DebugOverlay_TextWidth(text, maxCharacters < 0 ? kPrintBytes : maxCharacters);
}

void DebugViews_DrawRect(float x, float y, float width, float height, uint32_t colour) {
    // For 0xFF112233 the colour becomes 0x332211 and the alpha 1.
    const uint32_t rgb = Rgb(colour);
    const float alpha = Alpha(colour);
    Draw_PrimitiveBegin(kTriangleStrip, -1);
    // A strip needs its corners row by row, left then right, for its two triangles to fill the
    // rectangle.
    Draw_VertexColour(x, y, rgb, alpha);
    Draw_VertexColour(x + width, y, rgb, alpha);
    Draw_VertexColour(x, y + height, rgb, alpha);
    Draw_VertexColour(x + width, y + height, rgb, alpha);
    Draw_PrimitiveEnd();
}

float DebugViews_DrawText(float x, float y, uint32_t colour, const char* text, int maxCharacters) {
    return DebugOverlay_DrawText(x, y, 1, 1, colour, text, maxCharacters < 0 ? kPrintBytes : maxCharacters);
}

int DebugViews_PrintOutlined(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...) {
    char text[kPrintBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign in it is not read as a format again.
    const float end =
        DebugOverlay_PrintOutlined(static_cast<float>(x), static_cast<float>(y), outline, colour, "%s", text);
    return static_cast<int>(end);
}
